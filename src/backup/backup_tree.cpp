// Link resolution, listings and walks over a backup's configuration tree.
#include "backup/backup_tree.h"

#include "base/dir_list.h"

namespace corvanto {
namespace {

const BackupEntry kFolderItself = [] {
  BackupEntry e;
  e.Kind = EntryKind::Directory;
  return e;
}();

std::vector<std::string> splitPath(std::string_view path) {
  std::vector<std::string> parts;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (!part.empty()) parts.emplace_back(part);
  }
  return parts;
}

std::string joinPath(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) {
    if (!out.empty()) out += '/';
    out += p;
  }
  return out;
}

// A link's target as a tree path: relative to the link's folder; nothing when absolute (it names
// the machine the backup was made on, not this tree) or climbing above the configuration folder.
std::optional<std::vector<std::string>> linkTarget(const std::vector<std::string>& linkFolder,
                                                   std::string_view target) {
  if (target.empty() || target.front() == '/') return std::nullopt;
  std::vector<std::string> parts = linkFolder;
  for (auto& part : splitPath(target)) {
    if (part == ".") continue;
    if (part == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
      continue;
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

const BackupEntry* find(const BackupTree& tree, const std::string& rel) {
  const auto it = tree.Entries.find(rel);
  return it == tree.Entries.end() ? nullptr : &it->second;
}

std::vector<DirEntry> children(const BackupTree& tree, const std::string& dir) {
  std::vector<DirEntry> out;
  const std::string prefix = dir.empty() ? std::string() : dir + "/";
  // Keys below the folder are contiguous in the map, and their order is the order of the names.
  for (auto it = tree.Entries.lower_bound(prefix); it != tree.Entries.end(); ++it) {
    const std::string_view key = it->first;
    if (key.substr(0, prefix.size()) != prefix) break;
    const std::string_view name = key.substr(prefix.size());
    if (name.empty() || name.find('/') != std::string_view::npos) continue;
    out.push_back(DirEntry{std::string(name), it->second.Kind});
  }
  return out;
}

// What every level of one walk shares.
struct Walk {
  const BackupTree& Tree;
  char Separator;
  const WalkVisitor& Visit;
  const WalkTrouble& Trouble;
  std::size_t MaxDepth;
};

// Returns false when the visitor stopped the walk. `depth` is the level of the entries of `dir`.
bool walkBelow(const Walk& walk, const std::string& dir, const std::string& path,
               const std::string& rel, std::size_t depth) {
  const BackupTree& tree = walk.Tree;
  const char separator = walk.Separator;
  for (const DirEntry& child : children(tree, dir)) {
    WalkEntry e;
    e.Path = path + separator + child.Name;
    e.Rel = rel.empty() ? child.Name : rel + "/" + child.Name;
    if (e.Rel.size() > kMaxWalkRelBytes || !PathWithinLimit(e.Path)) {
      if (walk.Trouble) walk.Trouble(path); // as a folder walk: cut off, and said so
      continue;
    }
    e.Name = std::string_view(e.Path).substr(e.Path.size() - child.Name.size());
    e.Kind = child.Kind;
    const WalkStep step = walk.Visit(e);
    if (step == WalkStep::Stop) return false;
    if (step != WalkStep::Continue || child.Kind != EntryKind::Directory) continue;
    // Bounded like a folder walk, so that a damaged archive's deep nesting ends here.
    if (depth >= walk.MaxDepth) {
      if (walk.Trouble) walk.Trouble(e.Path);
      continue;
    }
    const std::string childDir = dir.empty() ? child.Name : dir + "/" + child.Name;
    if (!walkBelow(walk, childDir, e.Path, e.Rel, depth + 1)) return false;
  }
  return true;
}

} // namespace

const BackupEntry* ResolveBackupPath(const BackupTree& tree, std::string_view rel,
                                     std::string* resolved) {
  std::vector<std::string> pending = splitPath(rel);
  std::vector<std::string> walked;
  const BackupEntry* entry = &kFolderItself;
  int hops = 0;
  for (std::size_t i = 0; i < pending.size(); ++i) {
    if (entry->Kind != EntryKind::Directory) return nullptr;
    walked.push_back(pending[i]);
    entry = find(tree, joinPath(walked));
    if (entry == nullptr) return nullptr;
    if (entry->Kind != EntryKind::Link) continue;
    if (++hops > kMaxBackupLinkHops) return nullptr;
    walked.pop_back();
    auto target = linkTarget(walked, entry->LinkTarget);
    if (!target) return nullptr;
    // Start again from the top with the target in place of the link and the rest after it.
    target->insert(target->end(), pending.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                   pending.end());
    pending = std::move(*target);
    walked.clear();
    entry = &kFolderItself;
    i = static_cast<std::size_t>(-1);
  }
  if (resolved) *resolved = joinPath(walked);
  return entry;
}

std::optional<std::vector<DirEntry>> ListBackupDir(const BackupTree& tree, std::string_view rel) {
  std::string resolved;
  const BackupEntry* entry = ResolveBackupPath(tree, rel, &resolved);
  if (entry == nullptr || entry->Kind != EntryKind::Directory) return std::nullopt;
  return children(tree, resolved);
}

void WalkBackupTree(const BackupTree& tree, std::string_view rel, const std::string& startPath,
                    char separator, const WalkVisitor& visit, const WalkTrouble& trouble,
                    const WalkOptions& options) {
  if (!rel.empty()) {
    const BackupEntry* own = find(tree, joinPath(splitPath(rel)));
    if (own != nullptr && own->Kind == EntryKind::Link && !options.EnterStartLink) return;
  }
  std::string resolved;
  const BackupEntry* entry = ResolveBackupPath(tree, rel, &resolved);
  if (entry == nullptr) {
    if (trouble) trouble(startPath);
    return;
  }
  if (entry->Kind != EntryKind::Directory) return;
  walkBelow(Walk{tree, separator, visit, trouble, options.MaxDepth}, resolved, startPath, "", 1);
}

} // namespace corvanto
