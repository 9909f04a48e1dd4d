// Questions about the configuration tree of a backup, answered the way the folder it holds would
// answer them: links followed inside the tree only, listings in byte order of names, walks that
// never enter a link. What a scan source needs, with no path text of the platform involved.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/backup.h"
#include "base/dir_walk.h"

namespace corvanto {

// A chain of links longer than this is a loop, or as good as one.
inline constexpr int kMaxBackupLinkHops = 40;

// The entry at `rel` ('/' separated, "" for the configuration folder itself) with every link on
// the way followed; nullptr when something on the way is missing, a link points outside the tree
// (an absolute target, or one that climbs above the folder) or the chain is too long. `resolved`
// receives the path the entry was found at.
const BackupEntry* ResolveBackupPath(const BackupTree& tree, std::string_view rel,
                                     std::string* resolved = nullptr);

// The entries directly inside the folder at `rel` (a link given as `rel` itself is followed), in
// ascending byte order of their names, with their own kinds (a link is a Link). Nothing when
// `rel` is not a folder.
std::optional<std::vector<DirEntry>> ListBackupDir(const BackupTree& tree, std::string_view rel);

// Walks the tree below `rel` as WalkTree walks a folder: depth first, names in byte order, a
// folder visited before its contents, links never entered. Entry paths are `startPath` joined with
// the relative path using `separator`. A start that is a link contributes nothing unless
// `options.EnterStartLink`; a start that does not exist is told to `trouble` (when given); a start
// that is not a folder contributes nothing. Folders `options.MaxDepth` levels below the start are
// visited but not entered, and told to `trouble`.
void WalkBackupTree(const BackupTree& tree, std::string_view rel, const std::string& startPath,
                    char separator, const WalkVisitor& visit, const WalkTrouble& trouble,
                    const WalkOptions& options);

} // namespace corvanto
