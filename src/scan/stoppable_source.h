// A configuration source the user can stop: until asked to stop it answers as the source it wraps;
// from then on as an empty place, so every scanner still to come, and every file or folder still
// to read, ends at once and a stopped scan returns in moments however large the folder.
#pragma once

#include "scan/config_source.h"
#include "scan/scan.h"

namespace corvanto {

// `inner` as long as `stopAsked` says no: afterwards nothing exists, no folder lists, a walk
// visits nothing more, nothing opens, no hint is passed on and a file already open reads as failed
// (bytes it holds in memory already stay readable: they cost nothing). `inner` must outlive the
// returned source. What a stopped scan returns is incomplete and is to be discarded.
ConfigSource StoppableSource(const ConfigSource& inner, StopAsked stopAsked);

} // namespace corvanto
