// The scan's memory of the folders it has listed.
#include "scan/scan_memory.h"

#include <algorithm>
#include <cstring>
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
// Files kept whole: the configuration's own YAML files, up to the largest either of their readers
// reads whole (automations.yaml reaches megabytes in a busy installation).
constexpr std::uint64_t kMaxKeptFileBytes = 5'000'000;
constexpr std::uint64_t kMaxKeptBytes = 8 * 1024 * 1024;

// Where a path's last element begins: after '/' everywhere, after '\\' too on Windows.
constexpr const char* kSeparators =
    std::filesystem::path::preferred_separator == '\\' ? "/\\" : "/";

// The folder part of `path` and its last element; nothing for a path of one element.
struct Split {
  std::string Dir;
  std::string_view Name;
};
std::optional<Split> splitLast(const std::string& path) {
  const std::size_t cut = path.find_last_of(kSeparators);
  if (cut == std::string::npos) return std::nullopt;
  return Split{path.substr(0, cut), std::string_view(path).substr(cut + 1)};
}

bool among(const std::vector<std::string>& folders, const std::string& folder) {
  return std::find(folders.begin(), folders.end(), folder) != folders.end();
}

bool isAsciiText(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

struct Kept {
  const ConfigSource* Inner = nullptr;
  std::vector<std::string> ListedAnyway;
  std::vector<std::string> ReadTwice;
  bool YamlReadTwice = false;
  // A folder that could not be listed is kept as nothing, so it is not asked again.
  std::map<std::string, std::optional<std::vector<DirEntry>>, std::less<>> Listings;
  std::size_t Entries = 0;
  // A listing past the bound, handed out without being kept.
  std::optional<std::vector<DirEntry>> Uncached;

  // The walks' listings: a folder a walk listed is the folder a listing would show.
  WalkMemo Walked;

  // Whether `dir` has been listed, by a listing or a walk.
  bool known(const std::string& dir) const {
    return Listings.contains(dir) || Walked.find(dir) != nullptr;
  }

  const std::optional<std::vector<DirEntry>>& list(const std::string& dir) {
    if (const auto found = Listings.find(dir); found != Listings.end()) return found->second;
    if (const WalkMemo::Folder* walked = Walked.find(dir)) return walked->Entries;
    // Listed the way a walk lists it, so that a later walk takes the listing too.
    bool unreadable = false;
    WalkOptions options;
    options.Memo = &Walked;
    Inner->Walk(
        dir, [](const WalkEntry&) { return WalkStep::SkipDir; },
        [&unreadable](const std::string&) { unreadable = true; }, options);
    if (const WalkMemo::Folder* walked = Walked.find(dir)) return walked->Entries;
    // A link, which a walk never enters (a listing follows it), or a source that keeps no memo;
    // a folder that is missing or unreadable lists as nothing either way.
    std::optional<std::vector<DirEntry>> listing = unreadable ? std::nullopt : Inner->List(dir);
    const std::size_t count = listing ? listing->size() : 0;
    if (Entries + count > kMaxKeptEntries) {
      Uncached = std::move(listing);
      return Uncached;
    }
    Entries += count;
    return Listings.emplace(dir, std::move(listing)).first->second;
  }

  PathKind examine(const std::string& path) {
    const std::optional<Split> split = splitLast(path);
    // A name with letters beyond ASCII may match an entry in another letter case that only the
    // file system knows how to fold.
    if (!split || split->Name.empty() || !isAsciiText(split->Name)) return Inner->Examine(path);
    const std::string_view name = split->Name;
    if (!known(split->Dir) && !among(ListedAnyway, split->Dir)) return Inner->Examine(path);
    const std::optional<std::vector<DirEntry>>& listing = list(split->Dir);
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

  // Files of the folders read twice, as read whole by the first reader.
  std::map<std::string, std::shared_ptr<const std::string>, std::less<>> Files;
  std::uint64_t FileBytes = 0;

  bool inReadTwiceFolder(const std::string& path) const {
    if (YamlReadTwice && (EndsWithFoldAscii(path, ".yaml") || EndsWithFoldAscii(path, ".yml")))
      return true;
    const std::optional<Split> split = splitLast(path);
    return split && among(ReadTwice, split->Dir);
  }

  bool kept(const std::string& path) const { return Files.contains(path); }

  Result<SourceFile> open(const std::string& path, const std::shared_ptr<Kept>& self) {
    if (const auto found = Files.find(path); found != Files.end()) return fromMemory(found->second);
    Result<SourceFile> opened = Inner->Open(path);
    if (Failed(opened.Err) || !inReadTwiceFolder(path) || opened.Value.Size > kMaxKeptFileBytes ||
        FileBytes + opened.Value.Size > kMaxKeptBytes)
      return opened;
    if (opened.Value.Held) {
      // Already whole in memory: kept as it is, whether its reader takes it or reads it.
      keepFile(path, std::string(*opened.Value.Held));
      return opened;
    }
    // Kept once it has been read from its start to its end without a jump.
    struct Recording {
      std::string Bytes;
      bool Whole = true;
    };
    auto recording = std::make_shared<Recording>();
    SourceFile& f = opened.Value;
    f.Read = [self, path, recording, read = f.Read](char* buf, std::size_t n) {
      Result<std::size_t> got = read(buf, n);
      if (Failed(got.Err)) {
        recording->Whole = false;
      } else if (recording->Whole && got.Value > 0) {
        if (recording->Bytes.size() + got.Value > kMaxKeptFileBytes)
          recording->Whole = false;
        else
          recording->Bytes.append(buf, got.Value);
      } else if (recording->Whole && n > 0) {
        self->keepFile(path, std::move(recording->Bytes));
        recording->Whole = false;
      }
      return got;
    };
    f.Seek = [recording, seek = f.Seek](std::uint64_t offset) {
      recording->Whole = false;
      return seek(offset);
    };
    return opened;
  }

  void keepFile(const std::string& path, std::string bytes) {
    if (FileBytes + bytes.size() > kMaxKeptBytes) return;
    FileBytes += bytes.size();
    Files.emplace(path, std::make_shared<const std::string>(std::move(bytes)));
  }

  static Result<SourceFile> fromMemory(std::shared_ptr<const std::string> bytes) {
    auto at = std::make_shared<std::uint64_t>(0);
    SourceFile f;
    f.Size = bytes->size();
    f.Held = std::string_view(*bytes);
    f.Read = [bytes, at](char* buf, std::size_t n) -> Result<std::size_t> {
      if (*at >= bytes->size()) return {0, {}};
      const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(n, bytes->size() - *at));
      std::memcpy(buf, bytes->data() + *at, count);
      *at += count;
      return {count, {}};
    };
    f.Seek = [at](std::uint64_t offset) {
      *at = offset;
      return Error{};
    };
    return {std::move(f), {}};
  }
};

} // namespace

ConfigSource WithScanMemory(const ConfigSource& inner, ScanMemoryPlan plan) {
  auto kept = std::make_shared<Kept>();
  kept->Inner = &inner;
  kept->ListedAnyway = std::move(plan.ListedAnyway);
  kept->ReadTwice = std::move(plan.ReadTwice);
  kept->YamlReadTwice = plan.YamlReadTwice;
  ConfigSource s;
  s.Examine = [kept](const std::string& path) { return kept->examine(path); };
  s.List = [kept](const std::string& dir) { return kept->list(dir); };
  s.Walk = [kept](const std::string& start, const WalkVisitor& visit, const WalkTrouble& trouble,
                  const WalkOptions& options) {
    WalkOptions shared = options;
    if (shared.Memo == nullptr) shared.Memo = &kept->Walked;
    // The files kept here are not to be read ahead: they are read from here.
    if (shared.Intent.Reads && !kept->Files.empty())
      shared.Intent.Reads = [kept, reads = options.Intent.Reads](const WalkEntry& e) {
        return !kept->kept(e.Path) && reads(e);
      };
    kept->Inner->Walk(start, visit, trouble, shared);
  };
  s.Open = [kept](const std::string& path) { return kept->open(path, kept); };
  s.FinalPath = inner.FinalPath;
  if (inner.Expect)
    s.Expect = [kept](const ReadHint& hint) {
      ReadHint rest = hint;
      std::erase_if(rest.Files, [&kept](const std::string& path) { return kept->kept(path); });
      kept->Inner->Expect(rest);
    };
  return s;
}

} // namespace corvanto
