// The process's file-system call counters.
#include "base/fs_stats.h"

namespace corvanto {

// Each field is loaded on its own, so a copy taken while other threads are counting is not one
// instant across all seven fields; two fields may differ by calls made between their loads.
FsCallCounters::operator FsCallCounts() const {
  return FsCallCounts{PathStats.load(), EntryStats.load(), HandleStats.load(), FolderOpens.load(),
                      FileOpens.load(), FileReads.load(),  BytesRead.load()};
}

// A function-local static, built once on the first call and shared by every caller for the rest of
// the process.
FsCallCounters& FsCalls() {
  static FsCallCounters counts;
  return counts;
}

// Subtracts field by field: FileReads of 12 in `before` and 20 now gives 8.
FsCallCounts FsCallsSince(const FsCallCounts& before) {
  const FsCallCounts now = FsCalls();
  return FsCallCounts{now.PathStats - before.PathStats,     now.EntryStats - before.EntryStats,
                      now.HandleStats - before.HandleStats, now.FolderOpens - before.FolderOpens,
                      now.FileOpens - before.FileOpens,     now.FileReads - before.FileReads,
                      now.BytesRead - before.BytesRead};
}

std::string FsCallCountsText(const FsCallCounts& c) {
  return "path_stats=" + std::to_string(c.PathStats) +
         " entry_stats=" + std::to_string(c.EntryStats) +
         " handle_stats=" + std::to_string(c.HandleStats) +
         " folder_opens=" + std::to_string(c.FolderOpens) +
         " file_opens=" + std::to_string(c.FileOpens) +
         " file_reads=" + std::to_string(c.FileReads) +
         " bytes_read=" + std::to_string(c.BytesRead);
}

} // namespace corvanto
