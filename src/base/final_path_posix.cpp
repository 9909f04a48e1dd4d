// The final form of a path on POSIX systems.
// Only the system call lives here.
#include "base/final_path.h"

#include <cstdlib>
#include <memory>

namespace corvanto {

std::optional<std::string> FinalPathOf(const std::string& path) {
  if (path.find('\0') != std::string::npos) return std::nullopt;
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                             &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

} // namespace corvanto
