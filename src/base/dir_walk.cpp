// Folder listing and link-safe tree walks on the per-platform listing of base/dir_list.h, and the
// lexical path clean.
#include "base/dir_walk.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <utility>

#include "base/ascii.h"
#include "base/folder_repeat.h"
#include "base/path_join.h"
#include "base/windows_path.h"

namespace corvanto {

namespace {

// Entries a memo keeps over all its folders: far above any real configuration.
constexpr std::size_t kMaxMemoEntries = 500000;

// Folders of the walk kept open at once, to open their children relative to them; deeper ones
// are reached by their path (bounded by the platform's path limit anyway), so a deep tree never
// runs out of descriptors.
constexpr std::size_t kMaxHeldFolders = 128;

// One directory whose entries are being visited.
struct Frame {
  OpenFolder Folder; // closed beyond kMaxHeldFolders
  FolderId Id;
  std::string Path;
  std::string Rel;
  std::vector<DirEntry> Entries;
  std::size_t Next = 0;
  std::uint64_t Print = 0; // ListingPrint of Entries
};

// Whether the folder at `path`, listed as `entries`, shows one of the folders on the stack again
// (the nearest one whose listing has the same names and kinds decides).
bool repeatsAncestor(const std::vector<Frame>& stack, const std::string& path,
                     const std::vector<DirEntry>& entries, std::uint64_t print) {
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    if (it->Print == print) return corvanto::ShowsSameFolder(it->Path, path, entries);
  }
  return false;
}

// Length of a leading Windows volume: "C:" or "\\host\share". Separators are already '\'.
} // namespace

const WalkMemo::Folder* WalkMemo::find(const std::string& path) const {
  const auto found = folders_.find(path);
  return found == folders_.end() ? nullptr : &found->second;
}

bool WalkMemo::keep(const std::string& path, Folder folder) {
  const std::size_t count = folder.Entries ? folder.Entries->size() : 0;
  if (entries_ + count > kMaxMemoEntries || folders_.contains(path)) return false;
  entries_ += count;
  folders_.emplace(path, std::move(folder));
  return true;
}

std::optional<std::vector<DirEntry>> ListDir(const std::string& dir) {
  Result<OpenFolder> folder = OpenFolderAt(dir, /*followLink=*/true);
  if (Failed(folder.Err)) return std::nullopt;
  return folder.Value.list();
}

void WalkTree(const std::string& start, const WalkVisitor& visit, const WalkTrouble& trouble,
              const WalkOptions& options) {
  const auto report = [&trouble](const std::string& path) {
    if (trouble) trouble(path);
  };
  // A kept folder was reached without a link, so any walk may start from its listing.
  const WalkMemo::Folder* kept = options.Memo ? options.Memo->find(start) : nullptr;
  Result<OpenFolder> first;
  std::optional<std::vector<DirEntry>> firstEntries;
  FolderId startId;
  if (kept != nullptr) {
    startId = kept->Id;
    firstEntries = kept->Entries;
  } else {
    first = OpenFolderAt(start, options.EnterStartLink);
    if (Failed(first.Err)) {
      // A start folder that is a link or not a folder contributes nothing; one that cannot be
      // examined is a trouble.
      if (first.Err.Kind != ErrKind::Refused) report(start);
      return;
    }
    startId = first.Value.id();
    firstEntries = first.Value.list();
    // Kept only when it cannot be a link: a walk that refuses a link as its start opened it.
    if (options.Memo && !options.EnterStartLink) options.Memo->keep(start, {startId, firstEntries});
  }
  if (!firstEntries) return report(start);

  // The folders on the way down from the start: a folder met again among them is a loop (a link
  // a share shows as a plain folder), never entered.
  std::set<FolderId> ancestors{startId};
  // An explicit stack instead of recursion: a deeply nested tree cannot exhaust the call stack.
  std::vector<Frame> stack;
  const std::uint64_t firstPrint = ListingPrint(*firstEntries);
  stack.push_back(
      Frame{std::move(first.Value), startId, start, "", std::move(*firstEntries), 0, firstPrint});
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.Next == top.Entries.size()) {
      ancestors.erase(top.Id);
      stack.pop_back();
      continue;
    }
    DirEntry& entry = top.Entries[top.Next++];
    WalkEntry w;
    w.Path = JoinPath(top.Path, entry.Name);
    const std::size_t relBytes =
        top.Rel.empty() ? entry.Name.size() : top.Rel.size() + 1 + entry.Name.size();
    if (relBytes > kMaxWalkRelBytes || !PathWithinLimit(w.Path)) {
      report(top.Path); // deeper than the platform can name: cut off, and said so
      continue;
    }
    w.Rel = top.Rel.empty() ? entry.Name : top.Rel + "/" + entry.Name;
    w.Kind = entry.Kind;
    w.Name = std::string_view(w.Path).substr(w.Path.size() - entry.Name.size());
    const WalkStep step = visit(w);
    if (step == WalkStep::Stop) return;
    if (step == WalkStep::SkipDir || w.Kind != EntryKind::Directory) continue;
    const WalkMemo::Folder* keptChild = options.Memo ? options.Memo->find(w.Path) : nullptr;
    Result<OpenFolder> child;
    FolderId id;
    std::optional<std::vector<DirEntry>> children;
    if (keptChild != nullptr) {
      id = keptChild->Id;
      if (ancestors.count(id) > 0) continue;
      children = keptChild->Entries;
    } else {
      child = top.Folder.isOpen() ? top.Folder.openChild(entry.Name)
                                  : OpenFolderAt(w.Path, /*followLink=*/false);
      if (Failed(child.Err)) {
        // Replaced by a link or a file since it was listed: not entered, like any link.
        if (child.Err.Kind != ErrKind::Refused) report(w.Path);
        continue;
      }
      id = child.Value.id();
      if (ancestors.count(id) > 0) continue;
      children = child.Value.list();
      if (options.Memo) options.Memo->keep(w.Path, {id, children});
    }
    if (!children) {
      report(w.Path); // unreadable: skipped, the walk goes on
      continue;
    }
    // A folder too deep, or showing an ancestor again (a loop a share serves as plain folders),
    // is not entered; it is told to `trouble` since what it holds was not examined.
    const std::uint64_t print = ListingPrint(*children);
    if (stack.size() >= options.MaxDepth || repeatsAncestor(stack, w.Path, *children, print)) {
      report(w.Path);
      continue;
    }
    if (stack.size() >= kMaxHeldFolders) child.Value.close();
    ancestors.insert(id);
    // `top` may dangle after this push; nothing uses it afterwards.
    stack.push_back(Frame{std::move(child.Value), id, std::move(w.Path), std::move(w.Rel),
                          std::move(*children), 0, print});
  }
}

std::string CleanPathText(std::string_view text, bool windows) {
  const std::string_view rest = TrimAscii(text);
  if (windows) return winpath::Clean(rest);
  const char sep = '/';
  if (rest.empty()) return ".";
  const bool rooted = rest.front() == sep;

  std::vector<std::string_view> elems;
  std::size_t pos = 0;
  while (pos <= rest.size()) {
    std::size_t end = rest.find(sep, pos);
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view e = rest.substr(pos, end - pos);
    pos = end + 1;
    if (e.empty() || e == ".") continue;
    if (e == "..") {
      if (!elems.empty() && elems.back() != "..")
        elems.pop_back();
      else if (!rooted)
        elems.push_back(e);
      continue; // ".." at the root stays at the root
    }
    elems.push_back(e);
  }

  std::string out;
  if (rooted) out += sep;
  for (std::size_t i = 0; i < elems.size(); ++i) {
    if (i > 0) out += sep;
    out.append(elems[i]);
  }
  if (!rooted && elems.empty()) out += '.';
  return out;
}

std::string CleanPath(std::string_view text) {
  return CleanPathText(text, std::filesystem::path::preferred_separator == L'\\');
}

} // namespace corvanto
