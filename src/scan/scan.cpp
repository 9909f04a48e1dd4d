// The configuration scan: reads one configuration folder into an inventory, then hands over to
// the extended stage. Only two checks on the folder itself can make it fail.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/value.hpp>

#include "base/ascii.h"
#include "base/dir_walk.h"
#include "base/path_join.h"
#include "base/sha256.h"
#include "base/time_stamp.h"
#include "inventory/json_access.h"
#include "scan/config_source.h"
#include "scan/extended.h"
#include "scan/scan.h"
#include "scan/scan_internal.h"
#include "scan/scan_memory.h"
#include "scan/source_json.h"
#include "scan/storage_lists.h"

namespace corvanto {

namespace {

// .HA_VERSION holds one short line; the bound only keeps a damaged file from filling memory.
constexpr std::uint64_t kMaxVersionFileBytes = 1 << 20;
constexpr std::size_t kMaxVersionBytes = 80;
constexpr std::size_t kMaxEntryTitleBytes = 140;
constexpr std::size_t kMaxRepairDomainBytes = 80;
constexpr std::size_t kMaxRepairIdBytes = 160;
// Card folders can hold thousands of generated chunks; the list is for comparison, not a copy.
constexpr std::size_t kMaxScriptsPerCard = 500;

constexpr std::string_view kNotAvailable = "No disponible: .storage/";

const boost::json::value* member(const boost::json::object& o, std::string_view key) {
  return o.if_contains(key);
}

std::string strOf(const boost::json::object& o, std::string_view key) {
  const boost::json::value* v = member(o, key);
  return v ? str(*v) : std::string();
}

// Records the presence of one storage file for the running scan; false when it is absent.
bool storagePresent(const ConfigSource& src, const std::string& path, const std::string& name,
                    Snapshot& s) {
  const bool present = SourceFileExists(src, path);
  s.StorageFiles[name] = present;
  return present;
}

// Reads one storage file for the running scan, recording its presence and any read error.
std::optional<boost::json::value> readStorageFile(const ConfigSource& src, const std::string& root,
                                                  const std::string& name, Snapshot& s) {
  const std::string path = JoinPath(JoinPath(root, ".storage"), name);
  if (!storagePresent(src, path, name, s)) return std::nullopt;
  Result<boost::json::value> r = readObj(path, src);
  if (Failed(r.Err)) {
    s.ReadErrors.push_back(".storage/" + name + ": " + r.Err.Message);
    return std::nullopt;
  }
  return std::move(r.Value);
}

// The same for a storage file of which one list is read, `members` of each record.
std::optional<StorageList> readListFile(const ConfigSource& src, const std::string& root,
                                        const std::string& name, std::string_view listKey,
                                        const std::vector<std::string_view>& members, Snapshot& s) {
  const std::string path = JoinPath(JoinPath(root, ".storage"), name);
  if (!storagePresent(src, path, name, s)) return std::nullopt;
  Result<StorageList> r = readStorageList(path, listKey, members, src);
  if (Failed(r.Err)) {
    s.ReadErrors.push_back(".storage/" + name + ": " + r.Err.Message);
    return std::nullopt;
  }
  return std::move(r.Value);
}

void readVersion(const ConfigSource& src, const std::string& root, Snapshot& s) {
  const Result<std::string> r =
      ReadSourceBounded(src, JoinPath(root, ".HA_VERSION"), kMaxVersionFileBytes);
  if (Failed(r.Err)) return;
  s.CoreVersion = clip(std::string(TrimAscii(r.Value)), kMaxVersionBytes);
}

void readInstanceHash(const ConfigSource& src, const std::string& root, Snapshot& s) {
  const Result<boost::json::value> r =
      readObj(JoinPath(JoinPath(root, ".storage"), "core.uuid"), src);
  if (Failed(r.Err)) return;
  const std::string uuid = strOf(dataMap(r.Value), "uuid");
  if (!uuid.empty()) s.InstanceHash = fingerprint(uuid);
}

void scanComponents(const ConfigSource& src, const std::string& root, Snapshot& s) {
  const std::string base = JoinPath(root, "custom_components");
  const std::optional<std::vector<DirEntry>> list = src.List(base);
  if (!list) return;
  for (const DirEntry& e : *list) {
    if (e.Kind != EntryKind::Directory || e.Name.starts_with('.') || e.Name == "__pycache__")
      continue;
    const std::string dir = JoinPath(base, e.Name);
    Component c;
    c.Manifest = SourceFileExists(src, JoinPath(dir, "manifest.json"));
    c.Init = SourceFileExists(src, JoinPath(dir, "__init__.py"));
    if (c.Manifest) {
      const Result<boost::json::value> m = readObj(JoinPath(dir, "manifest.json"), src);
      if (Failed(m.Err)) {
        c.Error = "manifest.json no legible";
      } else if (!m.Value.is_object()) {
        c.Error = "manifest.json no es un objeto";
      } else {
        c.Domain = strOf(m.Value.get_object(), "domain");
        c.Version = strOf(m.Value.get_object(), "version");
      }
    }
    s.Components[e.Name] = std::move(c);
  }
}

void scanPlugins(const ConfigSource& src, const std::string& root, Snapshot& s) {
  const std::string base = JoinPath(JoinPath(root, "www"), "community");
  const std::optional<std::vector<DirEntry>> list = src.List(base);
  if (!list) return;
  for (const DirEntry& e : *list) {
    if (e.Kind != EntryKind::Directory || e.Name.starts_with('.')) continue;
    std::vector<std::string> scripts;
    // The walk runs to its end so that the files kept are the first met in walk order.
    src.Walk(JoinPath(base, e.Name),
             [&](const WalkEntry& w) {
               if (w.Kind != EntryKind::Directory && scripts.size() < kMaxScriptsPerCard &&
                   EndsWithFoldAscii(w.Name, ".js"))
                 scripts.push_back(w.Rel);
               return WalkStep::Continue;
             },
             {}, {});
    std::sort(scripts.begin(), scripts.end());
    s.Plugins[e.Name] = std::move(scripts);
  }
}

void scanThemes(const ConfigSource& src, const std::string& root, Snapshot& s) {
  src.Walk(JoinPath(root, "themes"),
           [&](const WalkEntry& w) {
             if (w.Kind != EntryKind::Directory &&
                 (w.Name.ends_with(".yaml") || w.Name.ends_with(".yml")))
               s.Themes.push_back(w.Rel);
             return WalkStep::Continue;
           },
           {}, {});
  std::sort(s.Themes.begin(), s.Themes.end());
}

void scanTemplates(const ConfigSource& src, const std::string& root, Snapshot& s) {
  const std::optional<std::vector<DirEntry>> list = src.List(JoinPath(root, "custom_templates"));
  if (!list) return;
  for (const DirEntry& e : *list)
    if (e.Kind != EntryKind::Directory && e.Name.ends_with(".jinja")) s.Templates.push_back(e.Name);
  std::sort(s.Templates.begin(), s.Templates.end());
}

void readConfigEntries(const ConfigSource& src, const std::string& root, Snapshot& s) {
  std::optional<StorageList> list = readListFile(src, root, "core.config_entries", "entries",
                                                 {"entry_id", "domain", "title", "disabled_by"}, s);
  if (!list) return;
  // The texts are moved out of the list, which is not used again.
  for (std::size_t r = 0; r < list->records(); ++r) {
    std::string& id = list->field(r, 0).Text;
    if (id.empty()) continue;
    ConfigEntry c;
    c.Domain = std::move(list->field(r, 1).Text);
    c.Title = clip(list->field(r, 2).Text, kMaxEntryTitleBytes);
    c.Disabled = list->field(r, 3).Set;
    s.ConfigEntries.insert_or_assign(std::move(id), std::move(c)); // a later same id wins
  }
}

void readEntities(const ConfigSource& src, const std::string& root, Snapshot& s) {
  std::optional<StorageList> list =
      readListFile(src, root, "core.entity_registry", "entities",
                   {"entity_id", "platform", "disabled_by", "unique_id"}, s);
  if (!list) return;
  // The texts are moved out of the list, which is not used again.
  for (std::size_t r = 0; r < list->records(); ++r) {
    std::string& id = list->field(r, 0).Text;
    if (id.empty()) continue;
    Entity e;
    e.Platform = std::move(list->field(r, 1).Text);
    e.Disabled = list->field(r, 2).Set;
    e.UniqueFingerprint = fingerprint(list->field(r, 3).Text);
    s.Entities.insert_or_assign(std::move(id), std::move(e)); // a later same id wins
  }
}

void readResources(const ConfigSource& src, const std::string& root, Snapshot& s) {
  const std::optional<boost::json::value> v = readStorageFile(src, root, "lovelace_resources", s);
  s.Resources = collectResources(root, v ? &*v : nullptr, src);
}

void readRepairs(const ConfigSource& src, const std::string& root, Snapshot& s) {
  const std::optional<boost::json::value> v =
      readStorageFile(src, root, "repairs.issue_registry", s);
  if (!v) return;
  for (const boost::json::object* o : entries(*v, "issues")) {
    Repair r;
    std::string domain = strOf(*o, "domain");
    if (domain.empty()) domain = strOf(*o, "issue_domain");
    r.Domain = clip(domain, kMaxRepairDomainBytes);
    r.ID = clip(strOf(*o, "issue_id"), kMaxRepairIdBytes);
    r.Severity = strOf(*o, "severity");
    s.Repairs.push_back(std::move(r)); // never skipped, even when empty
  }
}

void recordStorePresence(const ConfigSource& src, const std::string& root, Snapshot& s) {
  const std::string storage = JoinPath(root, ".storage");
  for (const char* name :
       {"hacs.repositories", "hacs.data", "marketplace.repositories", "marketplace.data"})
    s.StorageFiles[name] = SourceFileExists(src, JoinPath(storage, name));
}

void countLegacyScripts(const ConfigSource& src, const std::string& root, Snapshot& s) {
  struct Folder {
    const char* Key;
    std::string Path;
  };
  const Folder folders[] = {
      {"appdaemon/apps", JoinPath(JoinPath(root, "appdaemon"), "apps")},
      {"apps", JoinPath(root, "apps")},
      {"python_scripts", JoinPath(root, "python_scripts")},
  };
  for (const Folder& f : folders)
    if (SourceDirExists(src, f.Path)) s.Legacy[f.Key] = countPython(f.Path, src);
}

void report(const ScanProgress& progress, std::string_view stage) {
  if (progress) progress(stage);
}

} // namespace

std::string fingerprint(const std::string& id) {
  return id.empty() ? std::string() : Sha256Hex(id);
}

std::int64_t countPython(const std::string& dir, const ConfigSource& src) {
  std::int64_t n = 0;
  src.Walk(dir,
           [&](const WalkEntry& w) {
             if (w.Kind != EntryKind::Directory && EndsWithFoldAscii(w.Name, ".py")) ++n;
             return WalkStep::Continue;
           },
           {}, {});
  return n;
}

Result<Snapshot> Scan(const std::string& rootText, const ScanProgress& progress) {
  return Scan(FolderSource(), rootText, progress);
}

Result<Snapshot> Scan(const ConfigSource& source, const std::string& rootText,
                      const ScanProgress& progress) {
  const std::string root = CleanPath(rootText);
  if (!SourceDirExists(source, root))
    return {{}, MakeError(ErrKind::Refused, "no existe la carpeta seleccionada")};
  // The root and the storage folder are listed by the scanners below anyway; the root's YAML
  // files are read by two of them.
  const ConfigSource src = WithScanMemory(
      source, {.ListedAnyway = {root, JoinPath(root, ".storage")}, .ReadTwice = {root}});

  Snapshot s;
  s.CapturedUTC = NowUtcRfc3339();
  report(progress, "leyendo la versión");
  readVersion(src, root, s);

  s.StorageVisible = SourceDirExists(src, JoinPath(root, ".storage"));
  if (s.StorageVisible) {
    const std::string storage = JoinPath(root, ".storage");
    for (const char* name : {"core.config_entries", "core.entity_registry", "lovelace_resources"})
      if (!SourceFileExists(src, JoinPath(storage, name)))
        s.ReadErrors.push_back(std::string(kNotAvailable) + name);
  }
  if (!s.StorageVisible && !SourceFileExists(src, JoinPath(root, "configuration.yaml")))
    return {
        {},
        MakeError(ErrKind::Refused,
                  "la carpeta seleccionada no parece la raíz de configuración de Home Assistant")};

  readInstanceHash(src, root, s);
  report(progress, "examinando integraciones");
  scanComponents(src, root, s);
  report(progress, "examinando tarjetas, temas y plantillas");
  scanPlugins(src, root, s);
  scanThemes(src, root, s);
  scanTemplates(src, root, s);
  report(progress, "leyendo registros");
  readConfigEntries(src, root, s);
  readEntities(src, root, s);
  report(progress, "leyendo recursos de paneles");
  readResources(src, root, s);
  readRepairs(src, root, s);
  recordStorePresence(src, root, s);
  report(progress, "contando scripts heredados");
  countLegacyScripts(src, root, s);
  scanExtended(root, s, progress, src);
  return {std::move(s), {}};
}

} // namespace corvanto
