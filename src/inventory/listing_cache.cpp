// The scan's memory of the folders it has listed.
#include "inventory/listing_cache.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "base/ascii.h"

namespace corvanto {

namespace {

// Entries kept over all listings: far above any real configuration's listed folders.
constexpr std::size_t kMaxKeptEntries = 200000;

// Where a path's last element begins: after '/' everywhere, after '\\' too on Windows.
constexpr const char* kSeparators =
    std::filesystem::path::preferred_separator == '\\' ? "/\\" : "/";

bool isAsciiText(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

struct Kept {
  const ConfigSource* Inner = nullptr;
  std::vector<std::string> ListedAnyway;
  // A folder that could not be listed is kept as nothing, so it is not asked again.
  std::map<std::string, std::optional<std::vector<DirEntry>>, std::less<>> Listings;
  std::size_t Entries = 0;

  const std::optional<std::vector<DirEntry>>& list(const std::string& dir) {
    if (const auto found = Listings.find(dir); found != Listings.end()) return found->second;
    std::optional<std::vector<DirEntry>> listing = Inner->List(dir);
    const std::size_t count = listing ? listing->size() : 0;
    if (Entries + count > kMaxKeptEntries) {
      Uncached = std::move(listing);
      return Uncached;
    }
    Entries += count;
    return Listings.emplace(dir, std::move(listing)).first->second;
  }

  PathKind examine(const std::string& path) {
    const std::size_t cut = path.find_last_of(kSeparators);
    if (cut == std::string::npos) return Inner->Examine(path);
    const std::string dir = path.substr(0, cut);
    const std::string_view name = std::string_view(path).substr(cut + 1);
    // A name with letters beyond ASCII may match an entry in another letter case that only the
    // file system knows how to fold.
    if (name.empty() || !isAsciiText(name)) return Inner->Examine(path);
    if (!Listings.contains(dir) &&
        std::find(ListedAnyway.begin(), ListedAnyway.end(), dir) == ListedAnyway.end())
      return Inner->Examine(path);
    const std::optional<std::vector<DirEntry>>& listing = list(dir);
    if (!listing) return Inner->Examine(path);
    const auto entry = std::lower_bound(
        listing->begin(), listing->end(), name,
        [](const DirEntry& e, std::string_view n) { return std::string_view(e.Name) < n; });
    if (entry != listing->end() && entry->Name == name) {
      if (entry->Kind == EntryKind::File) return PathKind::File;
      if (entry->Kind == EntryKind::Directory) return PathKind::Directory;
      return Inner->Examine(path); // a link is followed by the question
    }
    const bool caseVariant =
        std::any_of(listing->begin(), listing->end(),
                    [name](const DirEntry& e) { return EqualFoldAscii(e.Name, name); });
    return caseVariant ? Inner->Examine(path) : PathKind::Missing;
  }

  std::optional<std::vector<DirEntry>> Uncached;
};

} // namespace

ConfigSource WithListingCache(const ConfigSource& inner, std::vector<std::string> listedAnyway) {
  auto kept = std::make_shared<Kept>();
  kept->Inner = &inner;
  kept->ListedAnyway = std::move(listedAnyway);
  ConfigSource s;
  s.Examine = [kept](const std::string& path) { return kept->examine(path); };
  s.List = [kept](const std::string& dir) { return kept->list(dir); };
  s.Walk = [&inner](const std::string& start, const WalkVisitor& visit, const WalkTrouble& trouble,
                    const WalkOptions& options) { inner.Walk(start, visit, trouble, options); };
  s.Open = [&inner](const std::string& path) { return inner.Open(path); };
  return s;
}

} // namespace corvanto
