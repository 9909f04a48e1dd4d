// Joining path texts.
#include "base/path_join.h"

#include <filesystem>

#include "base/utf8.h"

namespace corvanto {

std::string JoinPath(std::string_view dir, std::string_view name) {
  constexpr char sep = static_cast<char>(std::filesystem::path::preferred_separator);
  std::string p(dir);
  // An empty `dir` takes no separator, so ("", "x") gives "x"; ("a/", "b") gives "a/b" on every
  // platform.
  if (!p.empty() && p.back() != sep && p.back() != '/') p += sep;
  p.append(name);
  return p;
}

std::string JoinClean(std::string_view base, std::string_view name) {
  // An absolute `name` replaces `base` under std::filesystem's operator/, and lexically_normal
  // works on the text alone, never on the disk.
  return PathToUtf8((PathFromUtf8(base) / PathFromUtf8(name)).lexically_normal());
}

} // namespace corvanto
