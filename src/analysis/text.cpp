// Small text helpers of the analysis stages: numbers, joining and where a resource's file is.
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

std::string resourceFileOf(const Resource& r) {
  return (r.Via == "local" ? "www/" : "www/community/") + r.Path;
}

} // namespace corvanto
