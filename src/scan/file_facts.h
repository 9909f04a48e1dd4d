// What the scan takes from a file, worked out once as the file's bytes go by, for a source that
// holds no file after it has seen it (a backup read as a stream). The largest files a scan reads
// (card scripts, the entity registry, dashboards) give it a few facts each: a digest and element
// names, a list's records, the resources named. A source that keeps those facts instead of the
// bytes holds a fraction of the memory, and the scan, given them when it opens the file, ends up
// with exactly what reading the file would have given.
//
// Example (a source fed by a stream):
//   if (ScanLearnsFacts(rel, size)) entry.Facts = LearnFileFacts(rel, size, memberReader);
//   ...
//   opened.Facts = entry.Facts; // in the source's Open
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "base/error.h"

namespace corvanto {

struct FileFacts; // scan/file_facts_internal.h

// Whether the scan reads nothing of the file at `rel` (relative to the configuration folder, '/'
// separated) of `size` bytes but what LearnFileFacts takes from it. The kind of file is told by
// its path alone, so a file the scan reaches through a link is served as well.
bool ScanLearnsFacts(std::string_view rel, std::uint64_t size);

// Reads up to `n` bytes of a file into `buf`; 0 bytes means its end. A failure is final.
using FactsReader = std::function<Result<std::size_t>(char* buf, std::size_t n)>;

// The facts the scan's own readers take from the `size` bytes of a file at `rel` for which
// ScanLearnsFacts holds, read once and in order from `read`, no further than those readers read;
// null for any other file. A failure of `read` counts as the file's, as a failed read of a file
// on disk would: the caller notices it on its own stream.
std::shared_ptr<const FileFacts> LearnFileFacts(std::string_view rel, std::uint64_t size,
                                                const FactsReader& read);

// About how many bytes of memory `facts` holds, for a source that bounds what it keeps.
std::uint64_t FileFactsBytes(const FileFacts& facts);

} // namespace corvanto
