// The configuration scan: the stages that read the folder's own files, and the one table that runs
// every stage in order. Only two checks on the folder itself can make a scan fail.
#include <algorithm>
#include <cstdint>
#include <future>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/value.hpp>

#include "base/ascii.h"
#include "base/dir_walk.h"
#include "base/main_heap.h"
#include "base/path_join.h"
#include "base/remote_folder.h"
#include "base/sha256.h"
#include "base/time_stamp.h"
#include "base/work_pool.h"
#include "inventory/json_access.h"
#include "inventory/vocabulary.h"
#include "scan/config_source.h"
#include "scan/extended_internal.h"
#include "scan/file_facts_internal.h"
#include "scan/read_ahead.h"
#include "scan/scan.h"
#include "scan/scan_internal.h"
#include "scan/scan_memory.h"
#include "scan/scripts_both_threads.h"
#include "scan/source_json.h"
#include "scan/stoppable_source.h"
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

// What the second thread of a local scan builds: the entity registry's records of a large
// installation.
constexpr std::size_t kAsideHeapBytes = 28 * 1024 * 1024;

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
std::optional<boost::json::value> readStorageFile(const ScanContext& c, const std::string& name,
                                                  Snapshot& s) {
  const std::string path = JoinPath(JoinPath(c.Root, ".storage"), name);
  if (!storagePresent(c.Source, path, name, s)) return std::nullopt;
  Result<boost::json::value> r = readObj(path, c.Source);
  if (Failed(r.Err)) {
    s.ReadErrors.push_back(".storage/" + name + ": " + r.Err.Message);
    return std::nullopt;
  }
  return std::move(r.Value);
}

// The same for a storage file of which one list is read, as `reading` says.
std::optional<StorageList> readListFile(const ScanContext& c, const StorageListReading& reading,
                                        Snapshot& s) {
  const std::string name(reading.File);
  const std::string path = JoinPath(JoinPath(c.Root, ".storage"), name);
  if (!storagePresent(c.Source, path, name, s)) return std::nullopt;
  Result<StorageList> r = readStorageList(path, reading.ListKey, reading.Members, c.Source);
  if (Failed(r.Err)) {
    s.ReadErrors.push_back(".storage/" + name + ": " + r.Err.Message);
    return std::nullopt;
  }
  return std::move(r.Value);
}

void readVersion(const ScanContext& c, Snapshot& s) {
  const Result<std::string> r =
      ReadSourceBounded(c.Source, JoinPath(c.Root, ".HA_VERSION"), kMaxVersionFileBytes);
  if (Failed(r.Err)) return;
  s.CoreVersion = clip(std::string(TrimAscii(r.Value)), kMaxVersionBytes);
}

// Whether the storage folder shows, and which of its registry files it lacks.
void lookAtStorage(const ScanContext& c, Snapshot& s) {
  const std::string storage = JoinPath(c.Root, ".storage");
  s.StorageVisible = SourceDirExists(c.Source, storage);
  if (!s.StorageVisible) return;
  for (const char* name : {"core.config_entries", "core.entity_registry", "lovelace_resources"})
    if (!SourceFileExists(c.Source, JoinPath(storage, name)))
      s.ReadErrors.push_back(std::string(kNotAvailable) + name);
}

// A folder with neither a storage folder nor configuration.yaml is not scanned any further.
bool looksLikeConfigFolder(const ScanContext& c, const Snapshot& s) {
  return s.StorageVisible || SourceFileExists(c.Source, JoinPath(c.Root, "configuration.yaml"));
}

void readInstanceHash(const ScanContext& c, Snapshot& s) {
  const Result<boost::json::value> r =
      readObj(JoinPath(JoinPath(c.Root, ".storage"), "core.uuid"), c.Source);
  if (Failed(r.Err)) return;
  const std::string uuid = strOf(dataMap(r.Value), "uuid");
  if (!uuid.empty()) s.InstanceHash = fingerprint(uuid);
}

// Folders of custom_components that may hold an integration (links are judged one by one).
bool isComponentFolder(const DirEntry& e) {
  return (e.Kind == EntryKind::Directory || e.Kind == EntryKind::Link) &&
         !e.Name.starts_with('.') && e.Name != "__pycache__";
}

// Where a link in custom_components leads.
enum class LinkLeads { Nowhere, Inside, Outside };

// A link to a folder inside the configuration folder is an integration installed there (a shared
// folder, a submodule); one that leaves the folder, or leads back to a folder that holds it, is
// not followed. A source without final paths keeps its links inside the folder already.
LinkLeads whereLinkLeads(const ScanContext& c, const std::string& base, const std::string& link) {
  if (!SourceDirExists(c.Source, link)) return LinkLeads::Nowhere; // broken, or not a folder
  if (!c.Source.FinalPath) return LinkLeads::Inside;
  const std::optional<std::string> root = c.Source.FinalPath(c.Root);
  const std::optional<std::string> holder = c.Source.FinalPath(base);
  const std::optional<std::string> target = c.Source.FinalPath(link);
  if (!root || !holder || !target) return LinkLeads::Outside;
  const auto separator = [](char ch) { return ch == '/' || ch == '\\'; };
  const bool below = target->size() > root->size() && target->starts_with(*root) &&
                     (separator(root->back()) || separator((*target)[root->size()]));
  if (!below || *target == *holder) return LinkLeads::Outside;
  return LinkLeads::Inside;
}

void scanComponents(const ScanContext& c, Snapshot& s) {
  const std::string base = JoinPath(c.Root, "custom_components");
  const std::optional<std::vector<DirEntry>> list = c.Source.List(base);
  if (!list) return;
  // Manifests behind links are left to be read as they come: a link may lead out of the folder.
  ReadHint manifests;
  for (const DirEntry& e : *list)
    if (isComponentFolder(e) && e.Kind == EntryKind::Directory)
      manifests.Files.push_back(JoinPath(JoinPath(base, e.Name), "manifest.json"));
  ExpectReads(c.Source, manifests);
  for (const DirEntry& e : *list) {
    if (!isComponentFolder(e)) continue;
    const std::string dir = JoinPath(base, e.Name);
    if (e.Kind == EntryKind::Link) {
      const LinkLeads leads = whereLinkLeads(c, base, dir);
      if (leads == LinkLeads::Outside) s.LinksNotFollowed.push_back(e.Name);
      if (leads != LinkLeads::Inside) continue;
    }
    Component component;
    component.Manifest = SourceFileExists(c.Source, JoinPath(dir, "manifest.json"));
    component.Init = SourceFileExists(c.Source, JoinPath(dir, "__init__.py"));
    if (component.Manifest) {
      const Result<boost::json::value> m = readObj(JoinPath(dir, "manifest.json"), c.Source);
      if (Failed(m.Err)) {
        component.Error = "manifest.json no legible";
      } else if (!m.Value.is_object()) {
        component.Error = "manifest.json no es un objeto";
      } else {
        component.Domain = strOf(m.Value.get_object(), "domain");
        component.Version = strOf(m.Value.get_object(), "version");
      }
    }
    s.Components[e.Name] = std::move(component);
  }
}

void scanPlugins(const ScanContext& c, Snapshot& s) {
  const std::string base = JoinPath(JoinPath(c.Root, "www"), "community");
  const std::optional<std::vector<DirEntry>> list = c.Source.List(base);
  if (!list) return;
  const auto isCardFolder = [](const DirEntry& e) {
    return e.Kind == EntryKind::Directory && !e.Name.starts_with('.');
  };
  ReadHint cards;
  for (const DirEntry& e : *list)
    if (isCardFolder(e)) cards.Trees.push_back(JoinPath(base, e.Name));
  ExpectReads(c.Source, cards);
  for (const DirEntry& e : *list) {
    if (!isCardFolder(e)) continue;
    std::vector<std::string> scripts;
    // The walk runs to its end so that the files kept are the first met in walk order.
    c.Source.Walk(JoinPath(base, e.Name),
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

void scanThemes(const ScanContext& c, Snapshot& s) {
  c.Source.Walk(JoinPath(c.Root, "themes"),
                [&](const WalkEntry& w) {
                  if (w.Kind != EntryKind::Directory &&
                      (w.Name.ends_with(".yaml") || w.Name.ends_with(".yml")))
                    s.Themes.push_back(w.Rel);
                  return WalkStep::Continue;
                },
                {}, {});
  std::sort(s.Themes.begin(), s.Themes.end());
}

void scanTemplates(const ScanContext& c, Snapshot& s) {
  const std::optional<std::vector<DirEntry>> list =
      c.Source.List(JoinPath(c.Root, "custom_templates"));
  if (!list) return;
  for (const DirEntry& e : *list)
    if (e.Kind != EntryKind::Directory && e.Name.ends_with(".jinja")) s.Templates.push_back(e.Name);
  std::sort(s.Templates.begin(), s.Templates.end());
}

void readConfigEntries(const ScanContext& c, Snapshot& s) {
  std::optional<StorageList> list = readListFile(c, configEntriesReading(), s);
  if (!list) return;
  // The texts are moved out of the list, which is not used again.
  for (std::size_t r = 0; r < list->records(); ++r) {
    std::string& id = list->field(r, 0).Text;
    if (id.empty()) continue;
    ConfigEntry entry;
    entry.Domain = std::move(list->field(r, 1).Text);
    entry.Title = clip(list->field(r, 2).Text, kMaxEntryTitleBytes);
    entry.Disabled = list->field(r, 3).Set;
    s.ConfigEntries.insert_or_assign(std::move(id), std::move(entry)); // a later same id wins
  }
}

void readEntityRegistry(const ScanContext& c, Snapshot& s) {
  std::optional<StorageList> list = readListFile(c, entityRegistryReading(), s);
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

} // namespace

// What a scan of a local folder does on its second thread, through a source that answers from any
// thread. The entity registry is read there from the start into an inventory of its own, and put
// back at the end, its read error where its stage stands among the others (no stage in between
// reads what it records); the scripts are inspected there from the resources stage on.
struct ScanAside {
  explicit ScanAside(ScanContext context) : Context(std::move(context)) {}

  ScanContext Context; // the second thread's: its source, the root and the user's stop
  Snapshot Entities;
  std::promise<void> EntitiesDone;
  std::size_t EntityErrorsAt = 0;
  ScriptsOnBothThreads Scripts;
  WorkPool Thread{1}; // last, so that it ends before the members its jobs use go

  void startEntities() {
    Thread.post([this] {
      // The registry's records are built in this thread's own heap.
      PrepareThreadHeap(kAsideHeapBytes);
      readEntityRegistry(Context, Entities);
      EntitiesDone.set_value();
    });
  }

  // The registry's results in place, once the thread is done with them.
  void takeEntities(Snapshot& s) {
    EntitiesDone.get_future().wait();
    s.Entities = std::move(Entities.Entities);
    s.StorageFiles.merge(Entities.StorageFiles);
    const auto at = s.ReadErrors.begin() + static_cast<std::ptrdiff_t>(EntityErrorsAt);
    s.ReadErrors.insert(at, std::make_move_iterator(Entities.ReadErrors.begin()),
                        std::make_move_iterator(Entities.ReadErrors.end()));
  }
};

namespace {

void readEntities(const ScanContext& c, Snapshot& s) {
  if (c.Aside == nullptr) return readEntityRegistry(c, s);
  c.Aside->EntityErrorsAt = s.ReadErrors.size(); // read on the side thread, taken at the end
}

void readResources(const ScanContext& c, Snapshot& s) {
  const std::optional<boost::json::value> v = readStorageFile(c, "lovelace_resources", s);
  s.Resources = collectResources(c.Root, v ? &*v : nullptr, c.Source);
  if (c.Aside != nullptr)
    c.Aside->Scripts.start(c.Root, s.Resources, c.Aside->Context.Source, c.Aside->Thread);
}

void readRepairs(const ScanContext& c, Snapshot& s) {
  const std::optional<boost::json::value> v = readStorageFile(c, "repairs.issue_registry", s);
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

void recordStorePresence(const ScanContext& c, Snapshot& s) {
  const std::string storage = JoinPath(c.Root, ".storage");
  for (const char* name :
       {"hacs.repositories", "hacs.data", "marketplace.repositories", "marketplace.data"})
    s.StorageFiles[name] = SourceFileExists(c.Source, JoinPath(storage, name));
}

void countLegacyScripts(const ScanContext& c, Snapshot& s) {
  struct Folder {
    const char* Key;
    std::string Path;
  };
  const Folder folders[] = {
      {"appdaemon/apps", JoinPath(JoinPath(c.Root, "appdaemon"), "apps")},
      {"apps", JoinPath(c.Root, "apps")},
      {"python_scripts", JoinPath(c.Root, "python_scripts")},
  };
  for (const Folder& f : folders)
    if (SourceDirExists(c.Source, f.Path)) s.Legacy[f.Key] = countPython(f.Path, c.Source);
}

void classifyComponents(const ScanContext& /*c*/, Snapshot& s) {
  for (auto& [name, component] : s.Components)
    component.Classification = classifyComponent(name, s, component);
}

void findStoreRepositories(const ScanContext& c, Snapshot& s) {
  s.Repositories = scanRepositories(c.Root, s.Repairs, c.Source);
}

void findYamlReferences(const ScanContext& c, Snapshot& s) {
  ReferenceScan references = scanReferences(c.Root, c.Source);
  s.References = std::move(references.References);
  s.ExtendedScanStatus = std::move(references.Status);
  s.ReferencesPartial = references.Partial;
  if (!s.LinksNotFollowed.empty()) {
    s.ExtendedScanStatus += kLinksNotFollowedNote;
    for (std::size_t i = 0; i < s.LinksNotFollowed.size(); ++i)
      s.ExtendedScanStatus.append(i == 0 ? "" : ", ").append(s.LinksNotFollowed[i]);
  }
}

void countLogSignals(const ScanContext& c, Snapshot& s) {
  s.RuntimeSignals = scanRuntimeSignals(c.Root, c.Source);
}

void inspectResourceFiles(const ScanContext& c, Snapshot& s) {
  if (c.Aside == nullptr || !c.Aside->Scripts.finish(s.Resources))
    inspectResources(c.Root, s, c.Source);
  if (c.Aside != nullptr) c.Aside->takeEntities(s);
}

// One row of the scan: the stage, and the text told as it starts (empty: it continues the step
// told before it).
struct ScanStep {
  std::string_view Progress;
  ScanStage Run;
};

// Every stage of a scan, in the order they run. Later stages read what earlier ones recorded
// (classification reads the config entries, the store repositories the repairs, the resource
// files the resources).
constexpr ScanStep kScanSteps[] = {
    {"leyendo la versión", readVersion},
    {"", lookAtStorage},
    // The folder is judged here (looksLikeConfigFolder): the steps below read a configuration
    // folder only.
    {"", readInstanceHash},
    {"examinando integraciones", scanComponents},
    {"examinando tarjetas, temas y plantillas", scanPlugins},
    {"", scanThemes},
    {"", scanTemplates},
    {"leyendo registros", readConfigEntries},
    {"", readEntities},
    {"leyendo recursos de paneles", readResources},
    {"", readRepairs},
    {"", recordStorePresence},
    {"contando scripts heredados", countLegacyScripts},
    {"clasificando integraciones", classifyComponents},
    {"buscando repositorios de la tienda", findStoreRepositories},
    {"buscando referencias en archivos YAML", findYamlReferences},
    {"leyendo el registro de Home Assistant", countLogSignals},
    {"inspeccionando archivos de recursos", inspectResourceFiles},
};
// The steps that run on any folder, before it is judged.
constexpr std::size_t kStepsBeforeFolderCheck = 2;

// Tells the caller a step is starting, unless it continues the one before or the user has asked
// to stop (a stopped scan shows nothing more).
void tell(const ScanContext& c, std::string_view progress) {
  if (progress.empty() || !c.Progress || (c.Stop && c.Stop())) return;
  c.Progress(progress);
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

Result<Snapshot> Scan(const ConfigSource& source, const std::string& rootText,
                      const ScanProgress& progress, const StopAsked& stop) {
  const std::string root = CleanPath(rootText);
  // A folder on a network share is listed and read ahead of the stages on a few threads: there
  // each request is a round trip. On a local disk that only costs (measured: more processor time
  // and no shorter scan), and any other source is asked one question at a time too.
  const bool overlapped = &source == &FolderSource() && FolderIsRemote(root);
  const ConfigSource ahead = overlapped ? WithReadAhead(source, {.Stop = stop}) : ConfigSource();
  const ConfigSource& read = overlapped ? ahead : source;
  // Once the user asks to stop, the folder reads as an empty place: every stage still to come,
  // and every file still to read, ends at once.
  const ConfigSource stoppable = stop ? StoppableSource(read, stop) : ConfigSource();
  const ConfigSource& from = stop ? stoppable : read;
  if (!SourceDirExists(from, root))
    return {{}, MakeError(ErrKind::Refused, "no existe la carpeta seleccionada")};
  // The root and the storage folder are listed by the stages anyway; the root's YAML files, and
  // those the configuration includes, are read by two of them.
  const ConfigSource remembered =
      WithScanMemory(from, {.ListedAnyway = {root, JoinPath(root, ".storage")},
                            .ReadTwice = {root},
                            .YamlReadTwice = true});
  // On a local disk the entity registry and the card scripts are read on a second thread while
  // the other stages run, reading the folder directly (the folder source answers from any
  // thread). A share reads ahead instead, and other sources are asked from one thread only.
  const bool aside = &source == &FolderSource() && !overlapped;
  const ConfigSource stoppableSide = aside && stop ? StoppableSource(source, stop) : ConfigSource();
  const ConfigSource& side = aside && stop ? stoppableSide : source;
  std::optional<ScanAside> sideWork; // after the sources it reads: its thread ends before they go
  if (aside) sideWork.emplace(ScanContext{side, root, {}, stop});
  const ScanContext context{remembered, root, progress, stop, sideWork ? &*sideWork : nullptr};

  Snapshot s;
  s.CapturedUTC = NowUtcRfc3339();
  for (std::size_t i = 0; i < std::size(kScanSteps); ++i) {
    if (i == kStepsBeforeFolderCheck) {
      if (!looksLikeConfigFolder(context, s))
        return {{},
                MakeError(ErrKind::Refused, "la carpeta seleccionada no parece la raíz de "
                                            "configuración de Home Assistant")};
      if (sideWork) sideWork->startEntities();
    }
    tell(context, kScanSteps[i].Progress);
    kScanSteps[i].Run(context, s);
  }
  return {std::move(s), {}};
}

} // namespace corvanto
