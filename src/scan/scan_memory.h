// A scan's memory of the folders it has listed and the small files it has read. On a network
// share every listing, every question about a file and every open is a round trip; a scan asks
// about many names in a few folders (the storage files, the configuration root), walks some
// folders twice and reads the root's YAML files twice. Wrapped around a source for one scan, this
// lists each folder once, answers what its listings already say and reads those files once.
#pragma once

#include <string>
#include <vector>

#include "scan/config_source.h"

namespace corvanto {

// `inner` with what it has shown kept for the life of the returned source:
// - List of a folder already listed or walked gives the kept listing; a folder is listed the way
//   a walk lists it, so a later walk takes the listing too (a folder named through a link is
//   listed as its target, and that listing is never handed to a walk);
// - Examine of a name in a kept folder is answered from the listing when the entry there is a
//   plain file or folder, or absent (no entry of that name, not even one differing only in ASCII
//   letter case, which a case-blind file system would open); a link, a name beyond ASCII, and
//   every name elsewhere are asked of `inner`;
// - Examine of a name in one of `plan.ListedAnyway` lists that folder first: folders the scan lists
//   anyway, so the listing costs nothing more than the questions it answers;
// - Walk shares one memo (WalkMemo) among the scan's walks, so a folder walked twice is listed
//   once;
// - Open of a file in one of `plan.ReadTwice` that an earlier reader read whole from its start
// gives
//   those bytes again (the root's YAML files are read by two scanners), and so does a YAML file
//   anywhere when `plan.YamlReadTwice` (the files the configuration includes are read by the YAML
//   search and again by the dashboard reader); every other file opens from `inner`.
// Everything kept is bounded (listings by their number of entries, files at 1 MiB each and 8 MiB
// in all), so a huge folder cannot exhaust memory; past a bound things are asked again.
// `inner` must outlive the returned source.
struct ScanMemoryPlan {
  std::vector<std::string> ListedAnyway; // folders the scan lists anyway
  std::vector<std::string> ReadTwice;    // folders whose files two scanners read whole
  bool YamlReadTwice = false;            // YAML files anywhere are read whole twice
};
ConfigSource WithScanMemory(const ConfigSource& inner, ScanMemoryPlan plan);

} // namespace corvanto
