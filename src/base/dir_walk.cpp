// Folder listing, link-safe tree walks and the lexical path clean, on std::filesystem.
#include "base/dir_walk.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "base/folder_repeat.h"
#include "base/utf8.h"

namespace corvanto {

namespace fs = std::filesystem;

namespace {

EntryKind kindOf(const fs::directory_entry& e) {
  std::error_code ec;
  const fs::file_status st = e.symlink_status(ec);
  if (ec) return EntryKind::Other;
  switch (st.type()) {
  case fs::file_type::directory:
    return EntryKind::Directory;
  case fs::file_type::regular:
    return EntryKind::File;
  case fs::file_type::symlink:
    return EntryKind::Link;
  default:
    return EntryKind::Other;
  }
}

// Entries of an opened directory path, sorted by name bytes; nothing when it cannot be read.
std::optional<std::vector<DirEntry>> readEntries(const fs::path& dir) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return std::nullopt;
  std::vector<DirEntry> out;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    out.push_back(DirEntry{PathToUtf8(it->path().filename()), kindOf(*it)});
  }
  // An error in the middle of a listing leaves what was read; the order is fixed below anyway.
  std::sort(out.begin(), out.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.Name < b.Name; });
  return out;
}

std::string joinNative(const std::string& dir, std::string_view name) {
  constexpr char sep = static_cast<char>(fs::path::preferred_separator);
  std::string p = dir;
  if (!p.empty() && p.back() != sep && p.back() != '/') p += sep;
  p.append(name);
  return p;
}

// One directory whose entries are being visited.
struct Frame {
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

bool isAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Length of a leading Windows volume: "C:" or "\\host\share". Separators are already '\'.
std::size_t windowsVolumeLength(std::string_view p) {
  if (p.size() >= 2 && p[1] == ':' &&
      ((p[0] >= 'a' && p[0] <= 'z') || (p[0] >= 'A' && p[0] <= 'Z')))
    return 2;
  if (p.size() >= 5 && p[0] == '\\' && p[1] == '\\' && p[2] != '\\') {
    const std::size_t hostEnd = p.find('\\', 2);
    if (hostEnd == std::string_view::npos || hostEnd + 1 >= p.size() || p[hostEnd + 1] == '\\')
      return 0;
    const std::size_t shareEnd = p.find('\\', hostEnd + 1);
    return shareEnd == std::string_view::npos ? p.size() : shareEnd;
  }
  return 0;
}

} // namespace

std::optional<std::vector<DirEntry>> ListDir(const std::string& dir) {
  return readEntries(PathFromUtf8(dir));
}

void WalkTree(const std::string& start, const WalkVisitor& visit, const WalkTrouble& trouble,
              const WalkOptions& options) {
  const auto report = [&trouble](const std::string& path) {
    if (trouble) trouble(path);
  };
  const fs::path startPath = PathFromUtf8(start);
  std::error_code ec;
  const fs::file_type startType = fs::symlink_status(startPath, ec).type();
  if (ec) return report(start);
  if (startType != fs::file_type::directory) return;
  std::optional<std::vector<DirEntry>> first = readEntries(startPath);
  if (!first) return report(start);

  // An explicit stack instead of recursion: a deeply nested tree cannot exhaust the call stack.
  std::vector<Frame> stack;
  const std::uint64_t firstPrint = corvanto::ListingPrint(*first);
  stack.push_back(Frame{start, "", std::move(*first), 0, firstPrint});
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.Next == top.Entries.size()) {
      stack.pop_back();
      continue;
    }
    DirEntry& entry = top.Entries[top.Next++];
    WalkEntry w;
    w.Path = joinNative(top.Path, entry.Name);
    w.Rel = top.Rel.empty() ? entry.Name : top.Rel + "/" + entry.Name;
    w.Kind = entry.Kind;
    w.Name = std::string_view(w.Path).substr(w.Path.size() - entry.Name.size());
    const WalkStep step = visit(w);
    if (step == WalkStep::Stop) return;
    if (step == WalkStep::SkipDir || w.Kind != EntryKind::Directory) continue;
    std::optional<std::vector<DirEntry>> children = readEntries(PathFromUtf8(w.Path));
    if (!children) {
      report(w.Path); // unreadable: skipped, the walk goes on
      continue;
    }
    // A folder too deep, or showing an ancestor again (a loop a share serves as plain folders),
    // is not entered; it is told to `trouble` since what it holds was not examined.
    const std::uint64_t print = corvanto::ListingPrint(*children);
    if (stack.size() >= options.MaxDepth || repeatsAncestor(stack, w.Path, *children, print)) {
      report(w.Path);
      continue;
    }
    // `top` may dangle after this push; nothing uses it afterwards.
    stack.push_back(Frame{std::move(w.Path), std::move(w.Rel), std::move(*children), 0, print});
  }
}

std::string CleanPathText(std::string_view text, bool windows) {
  while (!text.empty() && isAsciiSpace(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && isAsciiSpace(text.back()))
    text.remove_suffix(1);

  std::string p(text);
  const char sep = windows ? '\\' : '/';
  if (windows) std::replace(p.begin(), p.end(), '/', '\\');

  const std::size_t volLen = windows ? windowsVolumeLength(p) : 0;
  const std::string volume = p.substr(0, volLen);
  const std::string_view rest = std::string_view(p).substr(volLen);
  if (rest.empty()) {
    // A bare UNC volume stays as it is; a drive letter alone means its current folder.
    if (volLen > 2) return volume;
    return volume + ".";
  }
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

  std::string out = volume;
  if (rooted) out += sep;
  for (std::size_t i = 0; i < elems.size(); ++i) {
    if (i > 0) out += sep;
    out.append(elems[i]);
  }
  if (!rooted && elems.empty()) out += '.';
  return out;
}

std::string CleanPath(std::string_view text) {
  return CleanPathText(text, fs::path::preferred_separator == L'\\');
}

} // namespace corvanto
