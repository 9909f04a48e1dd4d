// A small streaming tar reader: ustar headers, PAX extended headers and GNU long names. Links and
// special entries are reported as such and never followed; every header is bounded.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "backup/byte_stream.h"
#include "base/dir_walk.h"

namespace corvanto {

// One member of a tar archive, with the long forms of its names already applied.
struct TarEntry {
  std::string Name;                  // as stored (may start with "./"), never empty
  EntryKind Kind = EntryKind::Other; // File, Directory, Link (symbolic or hard) or Other
  bool HardLink = false;             // a Link that names an earlier member instead of a path
  std::string LinkTarget;            // the target of a Link
  std::uint64_t Size = 0;            // bytes of data of a File; 0 for every other kind
};

// Told each member in archive order with a reader of its data (bounded to its size). The visitor
// may read all, part or none of it; the rest is skipped. A failed Error ends the walk and is
// returned by ReadTar.
using TarVisitor = std::function<Error(const TarEntry& entry, const ByteReader& data)>;

// Extended header and long-name data above this size is refused: a damaged header must not make
// us hold an arbitrary amount of memory.
inline constexpr std::uint64_t kMaxTarMetaBytes = 1024 * 1024;

// Walks the archive read from `source` until its end-of-archive block. A stream that ends before
// that block, a header whose checksum does not match, an unreadable size field or oversized
// extended data is a damaged archive (DamagedBackup).
Error ReadTar(const ByteReader& source, const TarVisitor& visit);

} // namespace corvanto
