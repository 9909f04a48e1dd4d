// Counts of the file-system calls the process has made, kept by the listing and file layers so
// that a scan's cost in round trips (what matters on a network share) can be shown and measured.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace corvanto {

struct FsCallCounts {
  std::uint64_t PathStats = 0;   // examinations of a path (stat; attributes on Windows)
  std::uint64_t EntryStats = 0;  // examinations of an entry whose kind its listing did not give
  std::uint64_t HandleStats = 0; // examinations of an open file or folder (size, identity)
  std::uint64_t FolderOpens = 0; // folders opened for listing
  std::uint64_t FileOpens = 0;   // files opened for reading
  std::uint64_t FileReads = 0;   // read calls on open files
  std::uint64_t BytesRead = 0;   // bytes read from files
};

// The live counters, the same fields counted from any thread (the scan reads ahead on a few).
// Copying them into an FsCallCounts takes their values at that moment.
struct FsCallCounters {
  std::atomic<std::uint64_t> PathStats{0};
  std::atomic<std::uint64_t> EntryStats{0};
  std::atomic<std::uint64_t> HandleStats{0};
  std::atomic<std::uint64_t> FolderOpens{0};
  std::atomic<std::uint64_t> FileOpens{0};
  std::atomic<std::uint64_t> FileReads{0};
  std::atomic<std::uint64_t> BytesRead{0};

  operator FsCallCounts() const; // NOLINT(google-explicit-constructor): taken like a plain count
};

// The counters of this process.
FsCallCounters& FsCalls();

// The calls made since `before` was taken from FsCalls().
FsCallCounts FsCallsSince(const FsCallCounts& before);

// The counters as one line of "name=value" pairs.
std::string FsCallCountsText(const FsCallCounts& c);

} // namespace corvanto
