// A digest of everything a folder holds, to prove that a run left it exactly as it was.
#pragma once

#include <string>

namespace corvanto::testing_support {

// One line per entry, sorted by relative path, links never followed: kind, mode, size,
// modification time (and change time when `withChangeTime`), the link text of a link and the
// SHA-256 of a regular file's contents. FIFOs, devices and sockets are never opened.
std::string FolderDigest(const std::string& root, bool withChangeTime = true);

} // namespace corvanto::testing_support
