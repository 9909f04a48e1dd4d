// Whether a folder lies on a network share: there every listing, open and read is a round trip,
// and reading ahead on several threads pays; on a local disk it only costs.
//
// Implemented by remote_folder_posix.cpp (the file system's type) and remote_folder_windows.cpp
// (the drive's type).
#pragma once

#include <string>

namespace corvanto {

// True when `path` (UTF-8) is on a network file system; false when it is local or cannot be told.
bool FolderIsRemote(const std::string& path);

} // namespace corvanto
