// Listing folders and walking folder trees without ever following a link, and the lexical path
// clean applied to folder texts the user gives.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/dir_list.h"

namespace corvanto {

// The entries of the folder `dir` (a UTF-8 path; a link given as `dir` itself is opened like any
// folder path), in ascending byte order of their names, kinds from the listing itself. Nothing
// when the folder cannot be listed. An entry whose kind cannot be examined is reported as Other.
std::optional<std::vector<DirEntry>> ListDir(const std::string& dir);

// One entry met by WalkTree.
struct WalkEntry {
  std::string Path;      // full UTF-8 path with the platform's separators
  std::string Rel;       // path relative to the start folder, with '/'
  std::string_view Name; // the last element of Path
  EntryKind Kind = EntryKind::Other;
};

// What the walk does after a visit.
enum class WalkStep {
  Continue, // go on; a Directory entry is descended into
  SkipDir,  // do not descend into this entry (same as Continue for a non-directory)
  Stop,     // end the walk now
};

using WalkVisitor = std::function<WalkStep(const WalkEntry&)>;

// Told the path of each folder that the walk could not examine or read (the start folder too).
using WalkTrouble = std::function<void(const std::string& path)>;

// Listings that walks of one scan share: a folder a walk has opened and listed is not opened or
// listed again by a later walk through the same path (on a network share each is a round trip).
// Bounded by the number of entries kept, so a huge tree cannot exhaust memory; past the bound
// folders are listed each time. Only folders reached without following a link are kept, so a
// walk that never enters a link never takes a listing it would not have made itself.
class WalkMemo {
public:
  struct Folder {
    FolderId Id;
    std::optional<std::vector<DirEntry>> Entries; // nothing when it could not be listed
  };
  // The kept folder at `path`, if any. A folder once kept is never changed: what find() gave
  // stays valid for the life of the memo.
  const Folder* find(const std::string& path) const;
  // Keeps `folder` for `path` while the bound allows and nothing is kept there yet; false when it
  // was not kept.
  bool keep(const std::string& path, Folder folder);

private:
  std::map<std::string, Folder, std::less<>> folders_;
  std::size_t entries_ = 0;
};

// What a walk's visitor does with the entries it meets, told ahead so that a source may list the
// folders and read the files before the visitor gets to them (on a network share each listing
// and each read is a round trip). WalkTree itself ignores it.
struct WalkIntent {
  // A folder the visitor descends into (it returns Continue for it). Empty: none is listed ahead.
  // Asked from the source's own threads too, so it looks at the entry and nothing else.
  std::function<bool(const WalkEntry&)> Enters;
  // A file the visitor opens and reads from its start. Empty: none is read ahead. Asked by the
  // thread that walks, before the walk.
  std::function<bool(const WalkEntry&)> Reads;
};

// Entries whose path below the start is longer than this are not visited, and their folder is
// told to `trouble`, as an entry beyond the platform's path limit is. Far below that limit from
// any likely start, so a folder and a copy of it elsewhere (an archive of it, a longer path) are
// cut at the same entries; longer than any real configuration's paths.
inline constexpr std::size_t kMaxWalkRelBytes = 3072;

struct WalkOptions {
  // Folders this many levels below the start are visited but not entered (and told to trouble):
  // deeper than any real configuration, where a loop that nothing else recognises ends.
  std::size_t MaxDepth = 1024;
  // Walk the start folder even when it is a link (the folder the user named).
  bool EnterStartLink = false;
  // Where the walk takes and keeps its listings; none: every folder is opened and listed.
  WalkMemo* Memo = nullptr;
  // What the visitor will do, for a source that lists and reads ahead.
  WalkIntent Intent{};
};

// Walks the tree under `start` depth first, visiting the entries of each directory in ascending
// byte order of their names; a directory is visited before its contents. The start folder itself
// is not visited. Links are never followed: a link is visited as an entry but never entered, and
// a start folder that is a link (or not a directory) contributes nothing unless the options say
// otherwise. A folder that is one of its own ancestors (the same folder reached again, as through
// a link a share shows as a plain folder) is visited but never entered. A directory that cannot
// be read is visited but contributes no entries (and is told to `trouble`, when given); the walk
// goes on. A directory that shows one of its ancestors again (same names and kinds listed, and the
// same kind, size and last write time for each entry: a link loop a share serves as plain
// folders) or lies `options.MaxDepth` levels deep is visited but not entered, and told to
// `trouble` likewise. Entries whose path would exceed the platform's path limit, or whose path
// below the start exceeds kMaxWalkRelBytes, are not visited, and their folder is told to
// `trouble`. Hidden names are not skipped. Each folder costs one open
// and one listing, opened relative to its parent where the platform allows it.
void WalkTree(const std::string& start, const WalkVisitor& visit, const WalkTrouble& trouble = {},
              const WalkOptions& options = {});

// Lexical clean of a folder text: ASCII white space trimmed at both ends, then duplicate
// separators, "." elements, resolvable ".." elements and a trailing separator removed. With
// `windows`, the Windows grammar of winpath::Clean: '/' becomes '\' and a drive letter or UNC
// volume is kept as the path's root. An empty result is ".".
std::string CleanPathText(std::string_view text, bool windows);

// CleanPathText with the rules of the platform the program runs on.
std::string CleanPath(std::string_view text);

} // namespace corvanto
