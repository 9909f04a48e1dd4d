// Small text helpers of the analysis stages: numbers and joining.
#include "analysis/internal.h"

namespace corvanto {

std::string decimal(long long n) {
  return std::to_string(n);
}

std::string joined(const std::vector<std::string>& list, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i != 0) out += sep;
    out += list[i];
  }
  return out;
}

} // namespace corvanto
