// The long-path form of a path for the Windows calls ("\\?\C:\x", "\\?\UNC\server\share\x"), so
// that folders nested beyond MAX_PATH stay reachable.
#pragma once

#include <string>

namespace corvanto {

// `path` (UTF-8) made absolute and given the long-path prefix; '/' becomes '\'. A path already in
// that form is kept as it is.
std::wstring LongPathW(const std::string& path);

} // namespace corvanto
