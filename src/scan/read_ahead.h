// Reading ahead of the scanners: a few threads of the scan's own list the folders a walk is about
// to enter and open and read the files a scanner is about to read, while the scanner works on what
// came before. On a network share every listing, open and read is a round trip and the scanners
// ask one thing at a time; with several requests in flight the waits overlap. On a local disk the
// reading moves to another core.
//
// What is read ahead is named by the scanners' hints (ConfigSource::Expect, WalkOptions::Intent);
// everything else is asked of the source as it comes. The scanners' questions are answered in the
// order they ask them, with exactly the answers the source gives: a listing made ahead is handed
// to the walk through its memo, a file read ahead gives the same bytes (and Held); nothing about
// the inventory or its order depends on what was read ahead or when.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scan/config_source.h"
#include "scan/scan.h"

namespace corvanto {

struct ReadAheadPlan {
  // Threads that list and read.
  std::size_t Threads = 8;
  // Bytes of files read ahead and not yet taken by their reader, at most: they wait in one block
  // of this size, taken from the system once. A file larger than half of it is opened ahead but
  // read by its reader.
  std::size_t BudgetBytes = 4 * 1024 * 1024;
  // Asked (from the scanning thread only) while a scanner waits for something read ahead: once it
  // says yes, nothing more is read ahead and a waiting question gets the answer of an empty place.
  StopAsked Stop{};
};

// `inner`, whose functions may be called from several threads at once (the folder on disk), with
// the hints acted on by a pool of `plan.Threads` threads. Folders are listed ahead from the disk
// itself (as the walk lists them), so `inner` is the folder on disk or reads the same folders. What
// was read ahead and never asked for is dropped when a later hint arrives and when the walk that
// named it ends. Destroying the last copy of the returned source drops what is still queued and
// waits for the threads' current calls to end. `inner` must outlive it.
ConfigSource WithReadAhead(const ConfigSource& inner, ReadAheadPlan plan);

} // namespace corvanto
