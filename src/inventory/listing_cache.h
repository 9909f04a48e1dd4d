// A scan's memory of the folders it has listed. On a network share every listing and every
// question about a file is a round trip; a scan asks about many names in a few folders (the
// storage files, the configuration root) and lists some folders twice. Wrapped around a source
// for one scan, this lists each such folder once and answers what its listing already says.
#pragma once

#include <string>
#include <vector>

#include "inventory/config_source.h"

namespace corvanto {

// `inner` with its listings kept for the life of the returned source:
// - List of a folder already listed gives the kept listing;
// - Examine of a name in a kept folder is answered from the listing when the entry there is a
//   plain file or folder, or absent (no entry of that name, not even one differing only in
//   letter case, which a case-blind file system would open); a link, anything else, and every
//   name elsewhere are asked of `inner`;
// - Examine of a name in one of `listedAnyway` lists that folder first: folders the scan lists
//   anyway, so the listing costs nothing more than the questions it answers.
// Walk and Open go to `inner` unchanged. Listings are kept up to a bound on the number of
// entries, so a huge folder cannot exhaust memory; past it folders are listed each time.
// `inner` must outlive the returned source.
ConfigSource WithListingCache(const ConfigSource& inner, std::vector<std::string> listedAnyway);

} // namespace corvanto
