// The backup tree behind the scan's source seam, and what of it the scan reads.
#include "backup/backup_source.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "backup/backup_tree.h"
#include "base/ascii.h"
#include "base/dir_walk.h"
#include "scan/file_facts.h"

namespace corvanto {

namespace {

// Bounds below are in bytes.
constexpr std::uint64_t kMiB = 1024 * 1024;
// The scan's bounds, per kind of file it reads; a file over its bound is refused by size alone.
constexpr std::uint64_t kVersionFileBytes = kMiB;    // .HA_VERSION
constexpr std::uint64_t kJsonFileBytes = 32 * kMiB;  // storage files and manifests
// A decimal count, a little under five MiB (5,242,880).
constexpr std::uint64_t kTopYamlFileBytes = 5000000; // YAML beside configuration.yaml
constexpr std::uint64_t kYamlFileBytes = 4 * kMiB;   // YAML anywhere else
constexpr std::uint64_t kScriptFileBytes = 8 * kMiB; // dashboard scripts under www/
// Unlike the others this is no refusal bound: a longer log keeps its last 12 MiB.
constexpr std::uint64_t kLogTailBytes = 12 * kMiB;   // the end of home-assistant.log

// A source path may use this separator, and walks join their paths with it.
constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);

// '/' always; the platform's own separator too where it is another ('\\' on Windows).
bool isSeparator(char c) {
  return c == '/' || (kSeparator != '/' && c == kSeparator);
}

// Storage files the scan opens: its registries, the dashboards and the stores' records.
bool isReadStorageFile(std::string_view name) {
  // Exact names, or name prefixes for the dashboard and store files.
  return name == "core.uuid" || name == "core.config_entries" || name == "core.entity_registry" ||
         name == "repairs.issue_registry" || name.starts_with("lovelace") ||
         name.starts_with("hacs.") || name.starts_with("marketplace.");
}

bool isManifest(std::string_view rel) {
  constexpr std::string_view prefix = "custom_components/";
  if (!rel.starts_with(prefix)) return false;
  const std::string_view rest = rel.substr(prefix.size());
  const auto slash = rest.find('/');
  // "custom_components/foo/manifest.json" matches, but "custom_components//manifest.json" (empty
  // folder name) and "custom_components/foo/bar/manifest.json" (one level too deep) do not.
  return slash != std::string_view::npos && slash > 0 && rest.substr(slash + 1) == "manifest.json";
}

std::uint64_t whole(std::uint64_t size, std::uint64_t bound) {
  // All or nothing: a file over its bound keeps no bytes at all.
  return size <= bound ? size : 0;
}

// `path` relative to `root`, '/' separated, "." and ".." elements resolved as the platform would
// for plain folders; nothing when it does not lie at or below `root`.
std::optional<std::string> relativeTo(const std::string& root, const std::string& path) {
  if (path.size() < root.size() || path.compare(0, root.size(), root) != 0) return std::nullopt;
  std::string_view rest = std::string_view(path).substr(root.size());
  const bool rootEndsInSeparator = !root.empty() && isSeparator(root.back());
  // This keeps root "/cfg" from matching "/cfgx", while "/cfg/" or an exact "/cfg" passes.
  if (!rest.empty() && !rootEndsInSeparator && !isSeparator(rest.front())) return std::nullopt;
  std::vector<std::string_view> parts;
  while (!rest.empty()) {
    const auto end = std::find_if(rest.begin(), rest.end(), isSeparator);
    const std::string_view part = rest.substr(0, static_cast<std::size_t>(end - rest.begin()));
    // The min covers the last element, which has no separator after it to skip.
    rest.remove_prefix(std::min(rest.size(), part.size() + 1));
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // A ".." that would climb above `root` makes the path lie outside the tree.
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string rel;
  for (const std::string_view part : parts) {
    if (!rel.empty()) rel += '/';
    rel += part;
  }
  // The root itself yields "", the top of the tree.
  return rel;
}

Error notKeptError() {
  return MakeError(ErrKind::System,
                   "no se puede leer el archivo: la copia de seguridad no se ha leído entera");
}

// An open file of the tree: its kept bytes, read from a position.
struct OpenEntry {
  // The shared tree owns the entry that `Entry` points into.
  std::shared_ptr<const BackupTree> Tree; // keeps Entry alive
  const BackupEntry* Entry = nullptr;
  std::uint64_t Pos = 0;

  Result<std::size_t> read(char* buf, std::size_t n) {
    // A read at or past the end, or of zero bytes, returns 0 bytes with no error.
    if (Pos >= Entry->Size || n == 0) return {0, {}};
    // Bytes before the kept tail were streamed past, and files kept only as facts have KeptFrom
    // equal to Size, so any read of them fails here.
    if (Pos < Entry->KeptFrom) return {0, notKeptError()};
    // For a 20 MiB log keeping 12 MiB, KeptFrom is 8 MiB, and Pos at 10 MiB reads from offset 2
    // MiB of the kept bytes.
    const std::uint64_t offset = Pos - Entry->KeptFrom;
    const auto count =
        static_cast<std::size_t>(std::min<std::uint64_t>(n, Entry->bytes().size() - offset));
    std::memcpy(buf, Entry->bytes().data() + offset, count);
    Pos += count;
    return {count, {}};
  }
};

struct TreeSource {
  std::shared_ptr<const BackupTree> Tree;
  std::string Root;

  PathKind examine(const std::string& path) const {
    const auto rel = relativeTo(Root, path);
    // Links are followed, so the answer is about their target.
    const BackupEntry* entry = rel ? ResolveBackupPath(*Tree, *rel) : nullptr;
    if (entry == nullptr) return PathKind::Missing;
    // Anything that is not a folder, links resolved, reports as a file.
    return entry->Kind == EntryKind::Directory ? PathKind::Directory : PathKind::File;
  }

  std::optional<std::vector<DirEntry>> list(const std::string& dir) const {
    const auto rel = relativeTo(Root, dir);
    if (!rel) return std::nullopt;
    return ListBackupDir(*Tree, *rel);
  }

  void walk(const std::string& start, const WalkVisitor& visit, const WalkTrouble& trouble,
            const WalkOptions& options) const {
    const auto rel = relativeTo(Root, start);
    if (!rel) {
      // A start outside `root` is reported to `trouble`, as an unreadable folder would be.
      if (trouble) trouble(start);
      return;
    }
    WalkBackupTree(*Tree, *rel, start, kSeparator, visit, trouble, options);
  }

  Result<SourceFile> open(const std::string& path) const {
    const auto rel = relativeTo(Root, path);
    const BackupEntry* entry = rel ? ResolveBackupPath(*Tree, *rel) : nullptr;
    if (entry == nullptr) {
      return {{}, MakeError(ErrKind::System, "no se puede abrir el archivo: no existe")};
    }
    // Folders and entries of other kinds, such as unresolved hard links, are refused.
    if (entry->Kind != EntryKind::File) {
      return {{},
              MakeError(ErrKind::System, "no se puede abrir el archivo: no es un archivo normal")};
    }
    // Read and Seek share this one state, so a seek moves the position the next read uses.
    auto state = std::make_shared<OpenEntry>(OpenEntry{Tree, entry, 0});
    SourceFile f;
    f.Size = entry->Size;
    f.Facts = entry->Facts;
    f.Read = [state](char* buf, std::size_t n) { return state->read(buf, n); };
    f.Seek = [state](std::uint64_t offset) {
      // Any offset is accepted, and read treats one past the end as the file's end.
      state->Pos = offset;
      return Error{};
    };
    return {std::move(f), {}};
  }
};

} // namespace

std::uint64_t ScanKeepBytes(std::string_view rel, std::uint64_t size) {
  if (rel == ".HA_VERSION") return whole(size, kVersionFileBytes);
  if (rel == "home-assistant.log") return std::min(size, kLogTailBytes);
  if (rel.starts_with(".storage/")) {
    // 9 is the length of ".storage/".
    const std::string_view name = rel.substr(9);
    // Only files directly in .storage count; deeper ones fall through to the later rules.
    if (name.find('/') == std::string_view::npos && isReadStorageFile(name))
      return whole(size, kJsonFileBytes);
  }
  if (isManifest(rel)) return whole(size, kJsonFileBytes);
  // Extensions are compared without case, so "Automations.YAML" counts as YAML.
  const std::string lower = LowerAscii(rel);
  if (lower.ends_with(".yaml") || lower.ends_with(".yml")) {
    // A YAML file with no '/' sits beside configuration.yaml and gets the larger bound.
    return whole(size,
                 rel.find('/') == std::string_view::npos ? kTopYamlFileBytes : kYamlFileBytes);
  }
  // The www/ prefix is case-sensitive, while the ".js" test is not.
  if (rel.starts_with("www/") && lower.ends_with(".js")) return whole(size, kScriptFileBytes);
  return 0;
}

ConfigSource BackupConfigSource(std::shared_ptr<const BackupTree> tree, std::string root) {
  // The four callables share one TreeSource, which holds the tree for as long as any of them
  // lives.
  auto source = std::make_shared<const TreeSource>(TreeSource{std::move(tree), std::move(root)});
  ConfigSource s;
  s.Examine = [source](const std::string& path) { return source->examine(path); };
  s.List = [source](const std::string& dir) { return source->list(dir); };
  s.Walk = [source](const std::string& start, const WalkVisitor& visit, const WalkTrouble& trouble,
                    const WalkOptions& options) { source->walk(start, visit, trouble, options); };
  s.Open = [source](const std::string& path) { return source->open(path); };
  return s;
}

Result<Snapshot> ScanBackup(const std::string& path, const BackupKeySource& key,
                            const ScanProgress& progress, const StopAsked& stop) {
  // The stage is reported only when no stop has been asked for yet.
  if (progress && !(stop && stop())) progress(kReadingBackupStage);
  BackupOptions options;
  options.Key = key;
  // Keep decides how many bytes each file holds, while files that Learns accepts are reduced to
  // facts by Learn instead.
  options.Keep = ScanKeepBytes;
  options.Learns = ScanLearnsFacts;
  options.Learn = LearnFileFacts;
  auto [tree, err] = ReadBackup(path, options);
  if (Failed(err)) return {{}, err};
  // The backup's own path stands for the folder it holds: every path the scan forms lies below it.
  const std::string root = CleanPath(path);
  const ConfigSource source =
      BackupConfigSource(std::make_shared<const BackupTree>(std::move(tree)), root);
  return Scan(source, root, progress, stop);
}

} // namespace corvanto
