// Where a scan reads the configuration from: every file-system access the scanners make (kind of
// a path, folder listing, tree walk, opening and reading a file) goes through this one seam, so a
// second source (a backup archive read into memory, say) plugs in without touching the scanners.
//
// A source is a plain struct of functions. Paths are UTF-8 texts with the platform's separators,
// formed by the scanners below the root they were given; a source decides what they name. Rules
// every source keeps:
// - Examine follows links and reports Missing for anything it cannot examine.
// - List and Walk give entry kinds without following links, in ascending byte order of names,
//   exactly as ListDir and WalkTree (base/dir_walk.h) describe; Walk never enters a link or a
//   folder that is one of its own ancestors.
// - Open gives regular files only (a link to one is followed); anything else is ErrKind::System.
//   Reads are bounded by the caller.
// - FinalPath, where a source has it, gives the final form of a path (every link followed) so a
//   scanner can tell whether a link leads out of the configuration folder; a source without it
//   (empty function) never lets a link lead out: its Examine answers Missing for such links.
// - Expect, and the intent a walk is given, are hints: a source may list and read ahead what they
//   name, and answers every question afterwards exactly as it would have without them.
//
// The folder source (FolderSource) reads the folder on disk; no scanner assumes it: each is handed
// its source, so a scan of a backup can never read the disk by a forgotten argument.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/dir_list.h"
#include "base/dir_walk.h"
#include "base/error.h"

namespace corvanto {

struct FileFacts; // scan/file_facts.h

// An open regular file of a source, read from its current position.
struct SourceFile {
  std::uint64_t Size = 0; // the size when it was opened
  // Reads up to `n` bytes into `buf`; 0 bytes means the end.
  std::function<Result<std::size_t>(char* buf, std::size_t n)> Read;
  // Moves the read position to `offset` bytes from the start.
  std::function<Error(std::uint64_t offset)> Seek;
  // The whole file, when the source holds it in memory already (read ahead): exactly the bytes
  // Read gives from the start to the end, which a reader may take instead of reading them. Valid
  // while this SourceFile or a copy of it lives; nothing when the bytes are still to be read.
  std::optional<std::string_view> Held;
  // What the scan takes from the file, when the source kept that instead of its bytes
  // (file_facts.h): a reader that finds what it would take here reads nothing.
  std::shared_ptr<const FileFacts> Facts;
};

// What a scanner is about to read, told before it reads it (see ConfigSource::Expect).
struct ReadHint {
  std::vector<std::string> Files; // files it will open and read from their start, in this order
  std::vector<std::string> Trees; // folders it will walk whole, reading no file, in this order
};

struct ConfigSource {
  std::function<PathKind(const std::string& path)> Examine;
  std::function<std::optional<std::vector<DirEntry>>(const std::string& dir)> List;
  std::function<void(const std::string& start, const WalkVisitor& visit, const WalkTrouble& trouble,
                     const WalkOptions& options)>
      Walk;
  std::function<Result<SourceFile>(const std::string& path)> Open;
  std::function<std::optional<std::string>(const std::string& path)> FinalPath; // may be empty
  // Told what a scanner is about to read, so that the source may list and read it ahead (on a
  // network share every listing and every read is a round trip). A later hint replaces an earlier
  // one. Empty for a source that reads nothing ahead.
  std::function<void(const ReadHint& hint)> Expect;
};

// Tells `source` what is about to be read, when it listens for that.
void ExpectReads(const ConfigSource& source, const ReadHint& hint);

// The configuration folder on disk, through the platform's listing and file reader.
const ConfigSource& FolderSource();

// Whether `path` can be examined and is not a directory / is a directory, links followed.
bool SourceFileExists(const ConfigSource& source, const std::string& path);
bool SourceDirExists(const ConfigSource& source, const std::string& path);

// The whole file when it holds at most `limit` bytes: ErrKind::TooLarge when its size says more
// (nothing read) or when more arrives while reading; other failures ErrKind::System.
Result<std::string> ReadSourceBounded(const ConfigSource& source, const std::string& path,
                                      std::uint64_t limit);

} // namespace corvanto
