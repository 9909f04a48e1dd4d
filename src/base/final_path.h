// The final form of a path: where it leads once every link on the way is followed, spelled as the
// system spells it, so two paths can be compared for "is this inside that folder".
//
// Implemented by final_path_posix.cpp (realpath) and final_path_windows.cpp
// (GetFinalPathNameByHandleW).
#pragma once

#include <optional>
#include <string>

namespace corvanto {

// `path` (UTF-8) made absolute with every link followed; nothing when it cannot be resolved
// (missing, a broken link, a loop of links, no permission). Two results of this function for
// folders of one volume compare as plain texts: one is inside the other exactly when it starts
// with it and a separator.
std::optional<std::string> FinalPathOf(const std::string& path);

} // namespace corvanto
