// A listing compared with an ancestor's: the names and kinds first (free, from the listings the
// walk holds), then the stamps of each entry, only when the names and kinds already match.
#include "base/folder_repeat.h"

#include <filesystem>

#include "base/entry_stamp.h"

namespace corvanto {

namespace {

std::string joinPath(const std::string& dir, const std::string& name) {
  constexpr char sep = static_cast<char>(std::filesystem::path::preferred_separator);
  std::string p = dir;
  if (!p.empty() && p.back() != sep && p.back() != '/') p += sep;
  return p + name;
}

bool sameStamp(const std::string& a, const std::string& b) {
  const std::optional<EntryStamp> sa = StampOf(a);
  if (!sa) return false;
  const std::optional<EntryStamp> sb = StampOf(b);
  return sb && *sa == *sb;
}

} // namespace

std::uint64_t ListingPrint(const std::vector<DirEntry>& entries) {
  // FNV-1a over each name and kind, with a separator no name contains.
  std::uint64_t h = 14695981039346656037ULL;
  const auto mix = [&h](unsigned char c) {
    h ^= c;
    h *= 1099511628211ULL;
  };
  for (const DirEntry& e : entries) {
    for (const char c : e.Name)
      mix(static_cast<unsigned char>(c));
    mix(0);
    mix(static_cast<unsigned char>(e.Kind));
  }
  return h;
}

bool ShowsSameFolder(const std::string& ancestor, const std::string& candidate,
                     const std::vector<DirEntry>& entries) {
  // The folders' own stamps are left out: a share may show its top folder with made-up ones.
  for (const DirEntry& e : entries) {
    if (!sameStamp(joinPath(ancestor, e.Name), joinPath(candidate, e.Name))) return false;
  }
  return true;
}

} // namespace corvanto
