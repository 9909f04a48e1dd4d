// The configuration scan: refusals, read_errors order, and what each step takes from the folder.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/sha256.h"
#include "inventory/inventory.h"
#include "inventory/json_access.h"
#include "scan/config_source.h"
#include "scan/scan.h"
#include "scan/scan_internal.h"
#include "scan/source_json.h"
#include "support/config_dir.h"

namespace corvanto {

using testing_support::ConfigDir;

namespace {

// Runs a scan with the folder source and, on failure, reports the message with a listing of the
// folder. The snapshot is returned either way, so the calling test still runs its own checks.
Snapshot scanOk(const ConfigDir& d) {
  Result<Snapshot> r = Scan(FolderSource(), d.root());
  EXPECT_FALSE(Failed(r.Err)) << r.Err.Message << "\n" << d.listing();
  return std::move(r.Value);
}

// Reads the file through the same JSON reader the scan uses, so the expected read_errors follow
// the parser's exact wording instead of repeating it by hand.
std::string parserMessage(const std::string& path) {
  const auto r = readObj(path, FolderSource());
  EXPECT_TRUE(Failed(r.Err)) << path;
  return r.Err.Message;
}

// The eight storage names whose presence each snapshot records, in the sorted order the inventory
// prints them.
const char* const kStorageNames[] = {
    "core.config_entries",      "core.entity_registry",  "hacs.data",
    "hacs.repositories",        "lovelace_resources",    "marketplace.data",
    "marketplace.repositories", "repairs.issue_registry"};

// A missing path and a path to a regular file get the same message, so a file is never taken for
// the configuration folder.
TEST(ScanRefusal, MissingFolderOrFileIsNotAFolder) {
  ConfigDir d;
  d.put("configuration.yaml", "x: 1\n");
  for (const std::string& path : {d.path("missing"), d.path("configuration.yaml")}) {
    const Result<Snapshot> r = Scan(FolderSource(), path);
    EXPECT_TRUE(Failed(r.Err)) << path;
    EXPECT_EQ(r.Err.Message, "no existe la carpeta seleccionada");
  }
}

// configuration.yaml here is a folder, so neither it nor a .storage folder counts as present. The
// refusal comes before any read error is recorded.
TEST(ScanRefusal, FolderWithoutStorageOrConfigurationYamlIsNotAConfigFolder) {
  ConfigDir d;
  d.put("automations.yaml", "[]\n").mkdirs("configuration.yaml"); // a folder is not the file
  const Result<Snapshot> r = Scan(FolderSource(), d.root());
  EXPECT_TRUE(Failed(r.Err));
  EXPECT_EQ(r.Err.Message,
            "la carpeta seleccionada no parece la raíz de configuración de Home Assistant");
  EXPECT_TRUE(r.Value.ReadErrors.empty());
}

// With no .storage folder, all eight names are still present and false, and the missing storage
// files add no read errors. Compare the tests that use minimalConfig, where a missing
// lovelace_resources is reported. CapturedUTC has 20 characters ending in 'Z', the length of the
// stamp set by hand in ScanInventoryText.
TEST(ScanAcceptance, ConfigurationYamlWithoutStorageFolder) {
  ConfigDir d;
  d.put("configuration.yaml", "homeassistant:\n");
  std::vector<std::string> stages;
  const Result<Snapshot> r =
      Scan(FolderSource(), d.root(), [&](std::string_view stage) { stages.emplace_back(stage); });
  ASSERT_FALSE(Failed(r.Err)) << r.Err.Message;
  const Snapshot& s = r.Value;
  EXPECT_FALSE(s.StorageVisible);
  ASSERT_EQ(s.StorageFiles.size(), 8u);
  for (const char* name : kStorageNames) {
    ASSERT_TRUE(s.StorageFiles.count(name)) << name;
    EXPECT_FALSE(s.StorageFiles.at(name)) << name;
  }
  EXPECT_TRUE(s.ReadErrors.empty());
  EXPECT_TRUE(s.ConfigEntries.empty());
  EXPECT_TRUE(s.Entities.empty());
  EXPECT_EQ(s.Schema, 4);
  EXPECT_EQ(s.ToolVersion, "3.4.2-dev-private");
  EXPECT_EQ(s.CapturedUTC.size(), 20u);
  EXPECT_EQ(s.CapturedUTC.back(), 'Z');
  EXPECT_FALSE(stages.empty());
}

// A .storage folder alone is enough to accept the folder; a stored file reads as true and an
// absent one as false.
TEST(ScanAcceptance, StorageFolderWithoutConfigurationYaml) {
  ConfigDir d;
  d.putStorage("core.config_entries", R"({"entries": []})");
  d.putStorage("core.entity_registry", R"({"entities": []})");
  d.putStorage("lovelace_resources", R"({"items": []})");
  const Snapshot s = scanOk(d);
  EXPECT_TRUE(s.StorageVisible);
  EXPECT_TRUE(s.ReadErrors.empty());
  EXPECT_TRUE(s.StorageFiles.at("core.config_entries"));
  EXPECT_FALSE(s.StorageFiles.at("repairs.issue_registry"));
}

// Leading blanks, a trailing "/./" and a trailing newline are stripped before the folder is
// judged. The padded text therefore scans the same folder: the same version, the one component and
// the same read errors as the plain path.
TEST(ScanAcceptance, BlanksAndTrailingSeparatorAroundTheFolderTextAreIgnored) {
  ConfigDir d;
  d.minimalConfig().put(".HA_VERSION", "2026.10.3").put("custom_components/x/manifest.json", "{}");
  const Result<Snapshot> plain = Scan(FolderSource(), d.root());
  const Result<Snapshot> padded = Scan(FolderSource(), " \t" + d.root() + "/./\n ");
  ASSERT_FALSE(Failed(padded.Err)) << padded.Err.Message;
  EXPECT_EQ(padded.Value.CoreVersion, "2026.10.3");
  EXPECT_EQ(padded.Value.Components.size(), 1u);
  EXPECT_EQ(padded.Value.ReadErrors, plain.Value.ReadErrors);
}

// The expected list puts the notice for the absent lovelace_resources first, then the parse errors
// in the order config entries, entity registry, repairs. 33554433 is 32 × 1024 × 1024 + 1 bytes,
// one byte over the bound reported as "superior a 32 MB".
TEST(ScanReadErrors, MessagesFollowTheOrderOfTheSteps) {
  ConfigDir d;
  d.minimalConfig();
  // core.config_entries broken, core.entity_registry broken, lovelace_resources missing,
  // repairs.issue_registry one byte over the bound.
  d.put(".storage/core.config_entries", "[1,");
  d.put(".storage/core.entity_registry", R"({"data": {"entities": [)");
  d.putSized(".storage/repairs.issue_registry", 33554433);
  const std::vector<std::string> want{
      "No disponible: .storage/lovelace_resources",
      ".storage/core.config_entries: " + parserMessage(d.path(".storage/core.config_entries")),
      ".storage/core.entity_registry: " + parserMessage(d.path(".storage/core.entity_registry")),
      ".storage/repairs.issue_registry: archivo superior a 32 MB",
  };
  // The folder source reads the entity registry on a second thread, beside the other stages; any
  // other source reads it in its own stage. The errors stand in the same order either way.
  const ConfigSource inPlace = FolderSource();
  // inPlace is a copy, not the FolderSource() object itself, so looping over both covers the two
  // ways of reading the entity registry. A broken registry still counts as present and gives no
  // entities.
  for (const ConfigSource* source : {&FolderSource(), &inPlace}) {
    const Result<Snapshot> r = Scan(*source, d.root());
    ASSERT_FALSE(Failed(r.Err)) << r.Err.Message;
    const Snapshot& s = r.Value;
    EXPECT_EQ(s.ReadErrors, want);
    EXPECT_TRUE(s.StorageFiles.at("core.entity_registry"));
    EXPECT_FALSE(s.StorageFiles.at("lovelace_resources"));
    EXPECT_TRUE(s.Entities.empty());
  }
}

// A core.uuid that is not JSON and a .HA_VERSION that is a folder leave InstanceHash and
// CoreVersion empty with no read error. core.uuid is not among the tracked storage names.
TEST(ScanReadErrors, UnreadableCoreUuidAndVersionAreSilent) {
  ConfigDir d;
  d.minimalConfig().put(".storage/core.uuid", "{not json").mkdirs(".HA_VERSION");
  d.putStorage("core.config_entries", "{}").putStorage("core.entity_registry", "{}");
  d.putStorage("lovelace_resources", "{}");
  const Snapshot s = scanOk(d);
  EXPECT_TRUE(s.ReadErrors.empty());
  EXPECT_TRUE(s.InstanceHash.empty());
  EXPECT_TRUE(s.CoreVersion.empty());
  EXPECT_EQ(s.StorageFiles.count("core.uuid"), 0u);
}

// A FIFO where a file is expected must never block the scan: it counts as unreadable.
TEST(ScanReadErrors, FifoInPlaceOfFilesDoesNotBlock) {
  ConfigDir d;
  d.minimalConfig().putStorage("core.config_entries", "{}").putStorage("lovelace_resources", "{}");
  d.mkdirs("custom_components/piped");
  // If any of the four pipes cannot be made, the test is skipped. Of the four, only the entity
  // registry gives a read error. The version and uuid are silently empty, and the manifest pipe
  // becomes the component's "no legible" error.
  if (!d.putFifo(".storage/core.entity_registry") || !d.putFifo(".HA_VERSION") ||
      !d.putFifo(".storage/core.uuid") || !d.putFifo("custom_components/piped/manifest.json"))
    GTEST_SKIP() << "no named pipes here";
  const Snapshot s = scanOk(d);
  ASSERT_EQ(s.ReadErrors.size(), 1u);
  EXPECT_TRUE(s.ReadErrors[0].starts_with(".storage/core.entity_registry: ")) << s.ReadErrors[0];
  EXPECT_TRUE(s.StorageFiles.at("core.entity_registry"));
  EXPECT_TRUE(s.CoreVersion.empty());
  EXPECT_TRUE(s.InstanceHash.empty());
  EXPECT_EQ(s.Components.at("piped").Error, "manifest.json no legible");
}

TEST(ScanVersion, TrimmedAndClippedTo80Bytes) {
  struct Case {
    std::string File;
    std::string Want;
  };
  // Surrounding blanks and CR/LF are trimmed, 100 nines are cut to 80, and a file of only newlines
  // gives an empty version.
  const Case cases[] = {
      {"2026.10.3\n", "2026.10.3"},
      {" \t2026.10.3\r\n\r\n", "2026.10.3"},
      {std::string(100, '9'), std::string(80, '9')},
      {"\n\n", ""},
  };
  for (const Case& c : cases) {
    ConfigDir d;
    d.minimalConfig().put(".HA_VERSION", c.File);
    EXPECT_EQ(scanOk(d).CoreVersion, c.Want) << "file: [" << c.File << "]";
  }
}

// The read bound is 1 << 20 = 1,048,576 bytes. One byte more makes the version empty. At exactly
// the bound the file is read, its NUL content is not trimmed, and it is cut to 80 bytes.
TEST(ScanVersion, OversizedVersionFileIsTreatedAsUnreadable) {
  ConfigDir d;
  d.minimalConfig().putSized(".HA_VERSION", (1u << 20) + 1);
  EXPECT_TRUE(scanOk(d).CoreVersion.empty());
  ConfigDir atLimit;
  atLimit.minimalConfig().putSized(".HA_VERSION", 1u << 20);
  EXPECT_EQ(scanOk(atLimit).CoreVersion, std::string(80, '\0'));
}

// An empty id gives an empty string, not the hash of the empty string, so a missing id leaves the
// field blank.
TEST(ScanFingerprint, Sha256OfTheIdOrEmpty) {
  EXPECT_EQ(fingerprint("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(fingerprint(""), "");
}

// Only the "uuid" member feeds the hash; the same value under another member name leaves
// InstanceHash empty.
TEST(ScanFingerprint, InstanceHashComesFromTheUuidOfCoreUuid) {
  ConfigDir d;
  d.minimalConfig().putStorage("core.uuid", R"({"uuid": "abc"})");
  EXPECT_EQ(scanOk(d).InstanceHash, fingerprint("abc"));
  ConfigDir noUuid;
  noUuid.minimalConfig().putStorage("core.uuid", R"({"other": "abc"})");
  EXPECT_TRUE(scanOk(noUuid).InstanceHash.empty());
}

// Every real folder under custom_components becomes a component, listed in name order, whether or
// not it has a manifest. The .git and __pycache__ folders and the loose README.md are left out.
TEST(ScanComponents, OnlyRealFoldersWithTheirManifests) {
  ConfigDir d;
  d.minimalConfig();
  d.put("custom_components/good/manifest.json", R"({"domain": "good", "version": "1.2.0"})");
  d.put("custom_components/good/__init__.py", "");
  d.put("custom_components/array/manifest.json", "[1, 2]");
  d.put("custom_components/broken/manifest.json", "{");
  d.put("custom_components/odd/manifest.json", R"({"domain": 5, "version": ["1"]})");
  d.put("custom_components/empty/__init__.py", "");
  d.mkdirs("custom_components/.git").mkdirs("custom_components/__pycache__");
  d.put("custom_components/README.md", "x");
  const Snapshot s = scanOk(d);

  std::vector<std::string> names;
  for (const auto& [name, c] : s.Components)
    names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"array", "broken", "empty", "good", "odd"}));

  const Component& good = s.Components.at("good");
  EXPECT_TRUE(good.Manifest);
  EXPECT_TRUE(good.Init);
  EXPECT_EQ(good.Domain, "good");
  EXPECT_EQ(good.Version, "1.2.0");
  EXPECT_TRUE(good.Error.empty());

  // A manifest that parses but is not an object, and one that does not parse, each give an error
  // text. A number domain and an array version are simply left empty without an error.
  const Component& array = s.Components.at("array");
  EXPECT_EQ(array.Error, "manifest.json no es un objeto");
  EXPECT_TRUE(array.Domain.empty());
  EXPECT_EQ(s.Components.at("broken").Error, "manifest.json no legible");
  EXPECT_TRUE(s.Components.at("odd").Domain.empty());
  EXPECT_TRUE(s.Components.at("odd").Version.empty());
  EXPECT_TRUE(s.Components.at("odd").Error.empty());

  // A folder without manifest.json is still listed, with Manifest false and no error.
  const Component& empty = s.Components.at("empty");
  EXPECT_FALSE(empty.Manifest);
  EXPECT_TRUE(empty.Init);
  EXPECT_TRUE(empty.Error.empty());
}

// Integrations kept elsewhere in the folder and linked into custom_components (a shared folder, a
// submodule) are inventoried like folders; a link that leaves the folder, or leads back to the
// folder that holds it, is not followed and is named in the coverage text.
TEST(ScanComponents, LinksInsideTheFolderAreInventoriedOthersNamedInTheCoverage) {
  ConfigDir d;
  d.put("config/configuration.yaml", "");
  d.mkdirs("config/.storage");
  d.put("config/shared/garden/manifest.json", R"({"domain": "garden", "version": "2.0"})");
  d.put("config/shared/garden/__init__.py", "");
  d.put("outside/remote/manifest.json", R"({"domain": "remote"})");
  d.put("outside/remote/__init__.py", "");
  // If any of the six links cannot be made, the test is skipped. "garden" (relative) and
  // "absolute" resolve inside config and are inventoried. "remote" leaves the folder, "round"
  // leads to config itself and "self" to custom_components, so these three are named in the
  // coverage text in name order. "broken" has no target and is neither listed nor named.
  if (!d.putLink("config/custom_components/garden", "../shared/garden") ||
      !d.putLink("config/custom_components/absolute", d.path("config/shared/garden")) ||
      !d.putLink("config/custom_components/remote", d.path("outside/remote")) ||
      !d.putLink("config/custom_components/round", "..") ||
      !d.putLink("config/custom_components/self", ".") ||
      !d.putLink("config/custom_components/broken", "../nowhere"))
    GTEST_SKIP() << "no symbolic links here";
  Result<Snapshot> r = Scan(FolderSource(), d.path("config"));
  ASSERT_FALSE(Failed(r.Err)) << r.Err.Message;
  const Snapshot& s = r.Value;

  std::vector<std::string> names;
  for (const auto& [name, c] : s.Components)
    names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"absolute", "garden"})) << d.listing();
  const Component& garden = s.Components.at("garden");
  EXPECT_TRUE(garden.Manifest && garden.Init);
  EXPECT_EQ(garden.Domain, "garden");
  EXPECT_EQ(garden.Version, "2.0");
  EXPECT_EQ(s.ExtendedScanStatus, "1 archivos YAML examinados; enlaces de custom_components no "
                                  "seguidos (fuera de la carpeta o en bucle): remote, round, self");
  EXPECT_FALSE(s.ReferencesPartial) << "links not followed are not a partial reading";

  // The same folder through a source whose links never leave it (a backup's): a link that leads
  // to a folder is inventoried, the others are nothing.
  ConfigSource inside = FolderSource();
  // With FinalPath cleared, links are not judged by where they end. garden is still inventoried
  // through its link, and nothing is recorded as not followed.
  inside.FinalPath = nullptr;
  const Result<Snapshot> viaBackup = Scan(inside, d.path("config"));
  ASSERT_FALSE(Failed(viaBackup.Err));
  EXPECT_EQ(viaBackup.Value.Components.count("garden"), 1u);
  EXPECT_TRUE(viaBackup.Value.LinksNotFollowed.empty());
}

TEST(ScanPlugins, ScriptFilesOfEachCardFolder) {
  ConfigDir d;
  d.minimalConfig();
  d.put("www/community/card/card.js", "").put("www/community/card/dist/CHUNK.JS", "");
  d.put("www/community/card/card.js.gz", "").put("www/community/card/data.json", "");
  d.mkdirs("www/community/card/folder.js");
  d.put("www/community/styles/only.css", "").mkdirs("www/community/.cache");
  d.put("www/community/loose.js", "");
  d.put("outside/x.js", "");
  const bool link = d.putLink("www/community/linked", d.path("outside"));
  const Snapshot s = scanOk(d);

  std::vector<std::string> names;
  for (const auto& [name, files] : s.Plugins)
    names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"card", "styles"})) << (link ? "" : "(no link)");
  EXPECT_EQ(s.Plugins.at("card"), (std::vector<std::string>{"card.js", "dist/CHUNK.JS"}));
  EXPECT_TRUE(s.Plugins.at("styles").empty());
}

// The 500 kept are the first met in walk order (a/… before a-b.js), then sorted by bytes
// (where a-b.js would have come first).
TEST(ScanPlugins, At500ScriptsTheFirstInWalkOrderAreKept) {
  // That makes 601 scripts: a-b.js plus a/1000.js to a/1599.js. Four-digit names keep numeric and
  // byte order alike, so the 500 kept run from 1000 to 1000 + 499 = 1499. In byte order '-' (0x2D)
  // sorts before '/' (0x2F).
  ConfigDir d;
  d.minimalConfig().put("www/community/big/a-b.js", "");
  for (int i = 0; i < 600; ++i)
    d.put("www/community/big/a/" + std::to_string(1000 + i) + ".js", "");
  const Snapshot s = scanOk(d);
  const std::vector<std::string>& files = s.Plugins.at("big");
  ASSERT_EQ(files.size(), 500u);
  EXPECT_TRUE(std::is_sorted(files.begin(), files.end()));
  EXPECT_EQ(files.front(), "a/1000.js");
  EXPECT_EQ(files.back(), "a/1499.js");
}

// Themes take lower-case .yaml and .yml files from subfolders as well. Templates take lower-case
// .jinja only at the top of custom_templates, so sub/deep.jinja, c.JINJA and the dir.jinja folder
// are absent. The linked outside folder adds nothing.
TEST(ScanThemesAndTemplates, ExactSuffixesSortedAndLinksNotFollowed) {
  ConfigDir d;
  d.minimalConfig();
  d.put("themes/z.yml", "").put("themes/dark/dark.yaml", "").put("themes/LOUD.YAML", "");
  d.put("themes/notes.txt", "").put("outside/hidden.yaml", "");
  d.put("custom_templates/b.jinja", "").put("custom_templates/a.jinja", "");
  d.put("custom_templates/c.JINJA", "").put("custom_templates/sub/deep.jinja", "");
  d.mkdirs("custom_templates/dir.jinja");
  const bool link = d.putLink("themes/elsewhere", d.path("outside"));
  const Snapshot s = scanOk(d);
  EXPECT_EQ(s.Themes, (std::vector<std::string>{"dark/dark.yaml", "z.yml"}))
      << (link ? "" : "(no link)");
  EXPECT_EQ(s.Templates, (std::vector<std::string>{"a.jinja", "b.jinja"}));
}

TEST(ScanThemesAndTemplates, ThemesFolderThatIsALinkContributesNothing) {
  ConfigDir d;
  d.minimalConfig().put("real-themes/t.yaml", "");
  // When themes itself is a link, nothing is listed, although its target holds t.yaml.
  if (!d.putLink("themes", d.path("real-themes"))) GTEST_SKIP() << "no symbolic links here";
  EXPECT_TRUE(scanOk(d).Themes.empty());
}

TEST(ScanRegistries, ConfigEntriesLaterDuplicateWinsAndTitlesAreClipped) {
  ConfigDir d;
  d.minimalConfig();
  const std::string longTitle(141, 't');
  // Non-objects and entries without a non-empty entry_id are skipped. The second E1 replaces the
  // first, so E1 ends with domain "second" and, having no disabled_by, not disabled. The 141-byte
  // title is cut to 140, and the string disabled_by marks E2 disabled.
  d.putStorage("core.config_entries", R"({"entries": [
    {"entry_id": "E1", "domain": "first", "title": "Primera", "disabled_by": null},
    {"entry_id": "", "domain": "nameless"},
    7,
    {"domain": "no_id"},
    {"entry_id": "E2", "domain": "hacs", "title": ")" +
                                          longTitle + R"(", "disabled_by": "user"},
    {"entry_id": "E1", "domain": "second", "title": "Segunda"}
  ]})");
  const Snapshot s = scanOk(d);
  ASSERT_EQ(s.ConfigEntries.size(), 2u);
  EXPECT_EQ(s.ConfigEntries.at("E1").Domain, "second");
  EXPECT_EQ(s.ConfigEntries.at("E1").Title, "Segunda");
  EXPECT_FALSE(s.ConfigEntries.at("E1").Disabled);
  EXPECT_EQ(s.ConfigEntries.at("E2").Title, std::string(140, 't'));
  EXPECT_TRUE(s.ConfigEntries.at("E2").Disabled);
}

TEST(ScanRegistries, EntitiesKeepPlatformDisabledAndUniqueIdFingerprint) {
  ConfigDir d;
  d.minimalConfig();
  // Five entries give three: the one without entity_id is dropped, and the later sensor.twice
  // replaces the earlier. Only a string unique_id is fingerprinted, so the numeric one leaves the
  // field empty. A disabled_by of 0 still counts as disabled. deleted_entities are not read.
  d.putStorage("core.entity_registry", R"({"entities": [
    {"entity_id": "update.card_update", "platform": "hacs", "unique_id": "341208711"},
    {"entity_id": "switch.card_pre_release", "platform": "hacs", "unique_id": 341208711,
     "disabled_by": "integration"},
    {"entity_id": "sensor.twice", "platform": "old", "unique_id": ""},
    {"entity_id": "sensor.twice", "platform": "new", "disabled_by": 0},
    {"platform": "nameless"}
  ], "deleted_entities": [{"entity_id": "sensor.gone", "platform": "x"}]})");
  const Snapshot s = scanOk(d);
  ASSERT_EQ(s.Entities.size(), 3u);
  const Entity& update = s.Entities.at("update.card_update");
  EXPECT_EQ(update.Platform, "hacs");
  EXPECT_EQ(update.UniqueFingerprint, fingerprint("341208711"));
  EXPECT_FALSE(update.Disabled);
  EXPECT_TRUE(s.Entities.at("switch.card_pre_release").UniqueFingerprint.empty());
  EXPECT_TRUE(s.Entities.at("switch.card_pre_release").Disabled);
  EXPECT_EQ(s.Entities.at("sensor.twice").Platform, "new");
  EXPECT_TRUE(s.Entities.at("sensor.twice").Disabled);
}

TEST(ScanRegistries, RepairsKeepOrderFallBackToIssueDomainAndAreNeverSkipped) {
  ConfigDir d;
  d.minimalConfig();
  const std::string longDomain(81, 'd');
  const std::string longId(161, 'i');
  // Every object becomes a repair in order, even {}, while the plain string is skipped, giving
  // four. An empty domain falls back to issue_domain, but a non-empty domain is kept over it.
  // Domain is cut to 80 bytes and ID to 160.
  d.putStorage("repairs.issue_registry", R"({"issues": [
    {"domain": "", "issue_domain": "hacs", "issue_id": "restart_required", "severity": "warning"},
    {},
    "not an issue",
    {"domain": ")" + longDomain + R"(", "issue_id": ")" +
                                             longId + R"("},
    {"domain": "homeassistant", "issue_domain": "other", "issue_id": "x", "is_persistent": false}
  ]})");
  const Snapshot s = scanOk(d);
  ASSERT_EQ(s.Repairs.size(), 4u);
  EXPECT_EQ(s.Repairs[0].Domain, "hacs");
  EXPECT_EQ(s.Repairs[0].ID, "restart_required");
  EXPECT_EQ(s.Repairs[0].Severity, "warning");
  EXPECT_TRUE(s.Repairs[1].Domain.empty() && s.Repairs[1].ID.empty() &&
              s.Repairs[1].Severity.empty());
  EXPECT_EQ(s.Repairs[2].Domain, std::string(80, 'd'));
  EXPECT_EQ(s.Repairs[2].ID, std::string(160, 'i'));
  EXPECT_EQ(s.Repairs[3].Domain, "homeassistant");
  EXPECT_TRUE(s.StorageFiles.at("repairs.issue_registry"));
}

TEST(ScanStorePresence, EightNamesFromFilesThatExist) {
  ConfigDir d;
  d.minimalConfig().putStorage("hacs.data", "{}").putStorage("marketplace.repositories", "{}");
  // Presence means a file: the hacs.repositories folder is recorded as false.
  d.mkdirs(".storage/hacs.repositories"); // a folder is not a file
  const Snapshot s = scanOk(d);
  ASSERT_EQ(s.StorageFiles.size(), 8u);
  EXPECT_TRUE(s.StorageFiles.at("hacs.data"));
  EXPECT_TRUE(s.StorageFiles.at("marketplace.repositories"));
  EXPECT_FALSE(s.StorageFiles.at("hacs.repositories"));
  EXPECT_FALSE(s.StorageFiles.at("marketplace.data"));
}

TEST(ScanLegacy, PythonFilesCountedInAnyLetterCase) {
  ConfigDir d;
  d.minimalConfig();
  d.put("apps/a.py", "").put("apps/b.py", "").put("apps/sub/c.py", "");
  d.put("apps/D.PY", "").put("apps/e.Py", "").put("apps/notes.pyc", "").mkdirs("apps/dir.py");
  d.mkdirs("appdaemon/apps");
  const Snapshot s = scanOk(d);
  EXPECT_EQ(s.Legacy, (std::map<std::string, std::int64_t>{{"appdaemon/apps", 0}, {"apps", 5}}));
}

TEST(ScanLegacy, LinkedFolderExistsButCountsNothing) {
  ConfigDir d;
  d.minimalConfig().put("real/x.py", "");
  // Counting the link's target directly finds its file, so the zero recorded for python_scripts
  // comes from the link not being followed.
  if (!d.putLink("python_scripts", d.path("real"))) GTEST_SKIP() << "no symbolic links here";
  const Snapshot s = scanOk(d);
  EXPECT_EQ(s.Legacy, (std::map<std::string, std::int64_t>{{"python_scripts", 0}}));
  EXPECT_EQ(countPython(d.path("real"), FolderSource()), 1);
}

TEST(ScanThroughLinks, ConfigurationFolderNamedThroughALinkIsScannedWhole) {
  ConfigDir d;
  d.put("data/config/configuration.yaml", "notify:\n  - platform: telegram\n");
  d.put("data/config/themes/dark.yaml", "").put("data/config/python_scripts/a.py", "");
  // When the chosen folder is itself a link, it is scanned whole. Both YAML files are examined,
  // the telegram reference is found, and the theme and script are listed, unlike the linked
  // subfolders above.
  if (!d.putLink("config", d.path("data/config"))) GTEST_SKIP() << "no symbolic links here";
  Result<Snapshot> r = Scan(FolderSource(), d.path("config"));
  ASSERT_FALSE(Failed(r.Err)) << r.Err.Message;
  EXPECT_EQ(r.Value.ExtendedScanStatus, "2 archivos YAML examinados");
  ASSERT_EQ(r.Value.References.size(), 1u);
  EXPECT_EQ(r.Value.Themes, std::vector<std::string>{"dark.yaml"});
  EXPECT_EQ(r.Value.Legacy, (std::map<std::string, std::int64_t>{{"python_scripts", 1}}));
}

TEST(ScanResourceNames, NamesTypedByAPersonAreRecordedInspectedAndHashed) {
  ConfigDir d;
  // Names with non-ASCII letters and spaces are registered exactly as typed. They still match
  // their files, are hashed, and come out ordered by URL bytes. Both files holding "abc" share the
  // hash prefix of fingerprint("abc") above, and the element name is taken from the
  // customElements.define call.
  d.minimalConfig()
      .put("www/tarjeta-café.js", "customElements.define('tarjeta-cafe', T)")
      .put("www/my card.js", "abc")
      .put("www/community/año-card/año-card.js", "abc")
      .putStorage("lovelace_resources", R"({"items": [
          {"id": "1", "type": "module", "url": "/local/tarjeta-café.js"},
          {"id": "2", "type": "module", "url": "/local/my card.js"},
          {"id": "3", "type": "module", "url": "/hacsfiles/año-card/año-card.js"}]})");
  const Snapshot s = scanOk(d);
  std::vector<std::string> got;
  for (const Resource& r : s.Resources)
    got.push_back(r.URL + (r.Registered ? " registered" : "") + (r.Exists ? " exists " : " ") +
                  r.FileHash.substr(0, 8));
  EXPECT_EQ(got, (std::vector<std::string>{
                     "/hacsfiles/año-card/año-card.js registered exists ba7816bf",
                     "/local/my card.js registered exists ba7816bf",
                     "/local/tarjeta-café.js registered exists " +
                         Sha256Hex("customElements.define('tarjeta-cafe', T)").substr(0, 8)}));
  ASSERT_EQ(s.Resources.size(), 3u);
  EXPECT_EQ(s.Resources[2].ElementNames, std::vector<std::string>{"tarjeta-cafe"});
}

} // namespace

namespace {

// The whole inventory text of a small folder, byte for byte. The fields of the extended stage
// and the capture time are reset first: they have tests of their own.
TEST(ScanInventoryText, SmallFolderGivesTheExpectedFile) {
  ConfigDir d;
  d.minimalConfig().put(".HA_VERSION", "2026.10.1\n").putStorage("core.uuid", R"({"uuid": "abc"})");
  d.putStorage("core.config_entries", R"({"entries": [
    {"entry_id": "E1", "domain": "hacs", "title": "<b>Tienda</b>", "disabled_by": null}]})");
  d.putStorage("core.entity_registry", R"({"entities": [
    {"entity_id": "update.x_update", "platform": "hacs", "unique_id": "abc",
     "disabled_by": "user"}]})");
  d.putStorage("repairs.issue_registry", R"({"issues": [
    {"domain": "hacs", "issue_id": "restart_required", "severity": "warning"}]})");
  d.put("custom_components/x/manifest.json", R"({"domain": "x", "version": "1.0"})");
  d.put("custom_components/x/__init__.py", "");
  d.put("www/community/card/card.js", "").put("themes/t.yaml", "");
  d.put("custom_templates/m.jinja", "").put("python_scripts/a.py", "");

  Snapshot s = scanOk(d);
  s.CapturedUTC = "2026-10-20T08:00:00Z";
  s.Repositories.clear();
  s.References.clear();
  s.RuntimeSignals.clear();
  s.ExtendedScanStatus.clear();
  for (auto& [name, c] : s.Components)
    c.Classification.clear();

  const std::string want = R"({
  "core_version": "2026.10.1",
  "instance_hash": "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
  "schema": 4,
  "tool_version": "3.4.2-dev-private",
  "captured_utc": "2026-10-20T08:00:00Z",
  "storage_visible": true,
  "storage_presence": {
    "core.config_entries": true,
    "core.entity_registry": true,
    "hacs.data": false,
    "hacs.repositories": false,
    "lovelace_resources": false,
    "marketplace.data": false,
    "marketplace.repositories": false,
    "repairs.issue_registry": true
  },
  "components": {
    "x": {
      "manifest": true,
      "init_py": true,
      "domain": "x",
      "version": "1.0"
    }
  },
  "plugins": {
    "card": [
      "card.js"
    ]
  },
  "themes": [
    "t.yaml"
  ],
  "templates": [
    "m.jinja"
  ],
  "config_entries": {
    "E1": {
      "domain": "hacs",
      "title": "\u003cb\u003eTienda\u003c/b\u003e"
    }
  },
  "entities": {
    "update.x_update": {
      "unique_fingerprint": "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
      "platform": "hacs",
      "disabled": true
    }
  },
  "resources": [],
  "repairs": [
    {
      "domain": "hacs",
      "id": "restart_required",
      "severity": "warning"
    }
  ],
  "legacy_scripts": {
    "python_scripts": 1
  },
  "read_errors": [
    "No disponible: .storage/lovelace_resources"
  ]
}
)";
  EXPECT_EQ(InventoryText(s), want);
}

} // namespace

} // namespace corvanto
