// Recognising a folder that shows one of its own ancestors again, where the platform gives no
// stable id to compare: a share serving a link loop from its host shows the link as a plain folder
// with a fresh id at every level, so the loop is told by what the folders show instead.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/dir_walk.h"

namespace corvanto {

// A digest of a listing's names and kinds; equal listings give equal prints.
std::uint64_t ListingPrint(const std::vector<DirEntry>& entries);

// Whether the folder `candidate`, whose listing `entries` has the same print as the listing of its
// ancestor `ancestor`, shows the same folder again: every entry has the same kind, size and last
// write time on both sides. Costs one stamp per entry on each side.
bool ShowsSameFolder(const std::string& ancestor, const std::string& candidate,
                     const std::vector<DirEntry>& entries);

} // namespace corvanto
