// Saving inventories as new files and loading them back, with every refusal of the loader.
#include <gtest/gtest.h>

#include "base/json_writer.h"
#include "inventory/inventory.h"
#include "support/config_dir.h"

namespace corvanto {

using testing_support::ConfigDir;
using testing_support::ReadAll;

namespace {

// The loader gives this message when an essential member is absent or null, or when
// storage_visible is false or absent.
const char* kIncomplete =
    "captura incompleta: faltan datos esenciales y no se puede comparar de forma fiable";

using Members = std::vector<std::pair<std::string, std::string>>;

// A complete schema 4 inventory text. Each change replaces the member of that name (an empty
// value drops it); changes naming other members are added in front, in their order.
std::string inventoryJson(const Members& changes = {}) {
  // These defaults make a text that loads; a change whose name matches one of them overwrites its
  // value in place and keeps its position.
  Members members = {{"schema", "4"},          {"storage_visible", "true"}, {"components", "{}"},
                     {"config_entries", "{}"}, {"entities", "{}"},          {"plugins", "{}"},
                     {"resources", "[]"},      {"read_errors", "[]"}};
  // Unmatched names collect here and end up ahead of the defaults, so {{"extended_scan_status",
  // "\"ok\""}} yields {"extended_scan_status": "ok", "schema": 4, ...}.
  Members front;
  for (const auto& [name, value] : changes) {
    bool replaced = false;
    for (auto& m : members) {
      if (m.first == name) {
        m.second = value;
        replaced = true;
      }
    }
    if (!replaced) front.emplace_back(name, value);
  }
  front.insert(front.end(), members.begin(), members.end());
  std::string text = "{";
  for (const auto& [name, value] : front) {
    // An empty value drops the member entirely, so {{"entities", ""}} produces a text with no
    // entities member at all.
    if (value.empty()) continue;
    // Only after the opening brace does text grow beyond one character, so the separator goes
    // between members and never before the first.
    if (text.size() > 1) text += ", ";
    text += "\"" + name + "\": " + value;
  }
  return text + "}";
}

Result<Snapshot> loadText(ConfigDir& dir, const std::string& text) {
  // The counter is shared by every call in the test binary, so each call writes a file under a new
  // name instead of reusing an earlier one.
  static int n = 0;
  const std::string rel = "inv" + std::to_string(n++) + ".json";
  dir.put(rel, text);
  return LoadSnapshot(dir.path(rel));
}

// Values are set in many sections (repositories, references, signals, storage files, components,
// resources and more), so a round trip through the text covers them.
Snapshot scannedInventory() {
  Snapshot s;
  s.CapturedUTC = "2026-11-05T10:20:30Z";
  s.StorageVisible = true;
  s.CoreVersion = "2026.10.2";
  s.InstanceHash = std::string(64, 'c');
  s.Repositories = {{"42", "owner/repo", "integration", "hacs.data", false, true, false}};
  s.References = {{"plantilla integration_entities('hacs')", "templates/x.yaml", 7}};
  s.RuntimeSignals = {{"VACUUM_DUPLICATE_ELEMENT", 2, "home-assistant.log (solo lectura)"}};
  s.ExtendedScanStatus = "ok";
  s.StorageFiles = {{"core.config_entries", true}, {"hacs.data", false}};
  s.Components["hacs"] = {"requiere_revision", true, true, "hacs", "2.0.1", ""};
  s.Plugins["vacuum-card"] = {"vacuum-card.js"};
  s.Themes = {"a.yaml"};
  s.Templates = {"t.jinja"};
  s.ConfigEntries["abc"] = {"hacs", "HACS", true};
  s.Entities["update.x"] = {std::string(64, 'e'), "hacs", false};
  Resource r;
  r.Registered = true;
  r.URL = "/hacsfiles/vacuum-card/vacuum-card.js";
  r.Path = "vacuum-card/vacuum-card.js";
  r.Via = "hacsfiles";
  r.Exists = true;
  r.ElementNames = {"vacuum-card"};
  r.FileHash = std::string(64, '1');
  s.Resources = {r};
  s.Repairs = {{"hacs", "issue", "error"}};
  s.Legacy = {{"python_scripts", 3}};
  return s;
}

TEST(SaveSnapshot, WritesTheInventoryTextAndRefusesAnExistingPath) {
  ConfigDir dir;
  const std::string path = dir.path("antes.json");
  const Snapshot s = scannedInventory();
  ASSERT_FALSE(Failed(SaveSnapshot(path, s)));
  EXPECT_EQ(ReadAll(path), InventoryText(s));
  Snapshot other = s;
  other.CoreVersion = "2026.11.0";
  // The changed core version makes the second text differ, so finding the first text unchanged
  // shows the refused save wrote nothing.
  const Error again = SaveSnapshot(path, other);
  EXPECT_EQ(again.Kind, ErrKind::Exists);
  EXPECT_EQ(ReadAll(path), InventoryText(s));
}

TEST(SaveSnapshot, LargeInventoryWrittenInPiecesMatchesTheText) {
  ConfigDir dir;
  Snapshot s = scannedInventory();
  for (int i = 0; i < 5000; ++i)
    s.Entities["sensor.e" + std::to_string(i)] = {std::string(64, 'f'), "demo<&>", i % 2 == 0};
  const std::string path = dir.path("large.json");
  ASSERT_FALSE(Failed(SaveSnapshot(path, s)));
  const std::string text = InventoryText(s);
  // This guards the premise: the text must span more than four JsonWriter pieces, so both the file
  // and the streamed copy are built from several pieces.
  ASSERT_GT(text.size(), 4 * JsonWriter::kJsonPieceBytes);
  EXPECT_EQ(ReadAll(path), text);
  std::string streamed;
  // The callback returns true for every piece, and the joined pieces must equal the whole text
  // built at once.
  EXPECT_TRUE(WriteInventory(s, [&](std::string_view piece) {
    streamed.append(piece);
    return true;
  }));
  EXPECT_EQ(streamed, text);
}

TEST(LoadSnapshot, SavedInventoryLoadsBackEqual) {
  ConfigDir dir;
  Snapshot s = scannedInventory();
  // A clipped title: its leftover byte comes back as U+FFFD.
  s.ConfigEntries["cut"] = {"mqtt", "ab\xE2", false};
  ASSERT_FALSE(Failed(SaveSnapshot(dir.path("inv.json"), s)));
  auto [loaded, err] = LoadSnapshot(dir.path("inv.json"));
  ASSERT_FALSE(Failed(err)) << err.Message;
  EXPECT_EQ(loaded.ConfigEntries["cut"].Title, "ab\xEF\xBF\xBD");
  // The expected inventory takes the replaced title too, so the full-text comparison checks every
  // other member unchanged.
  s.ConfigEntries["cut"].Title = "ab\xEF\xBF\xBD";
  EXPECT_EQ(InventoryText(loaded), InventoryText(s));
  EXPECT_TRUE(loaded.Present.Components && loaded.Present.ConfigEntries &&
              loaded.Present.Entities && loaded.Present.Plugins && loaded.Present.Resources);
}

// The coverage text is the only record of a partial walk in a saved inventory.
TEST(LoadSnapshot, PartialWalkIsReadFromTheCoverageText) {
  // Only the exact lower-case phrase "lectura parcial" marks the walk as partial. A reference
  // limit does not, "Lectura Parcial" does not, and an empty status drops the member, which also
  // reads as not partial.
  const std::vector<std::pair<std::string, bool>> cases{
      {"120 archivos YAML examinados; lectura parcial o límite de archivos alcanzado", true},
      {"120 archivos YAML examinados; límite de 2000 referencias alcanzado", false},
      {"Lectura Parcial", false},
      {"", false},
  };
  ConfigDir dir;
  for (const auto& [status, partial] : cases) {
    auto [loaded, err] = loadText(
        dir, inventoryJson({{"extended_scan_status", status.empty() ? "" : "\"" + status + "\""}}));
    ASSERT_FALSE(Failed(err)) << err.Message;
    EXPECT_EQ(loaded.ReferencesPartial, partial) << status;
  }
}

TEST(LoadSnapshot, ReaderErrorsPassUnchanged) {
  ConfigDir dir;
  EXPECT_EQ(LoadSnapshot(dir.path("missing.json")).Err.Kind, ErrKind::System);
  EXPECT_EQ(loadText(dir, "{\"schema\": 4").Err.Kind, ErrKind::BadJSON);
  // 33554433 bytes is 32 × 1024 × 1024 + 1, one byte past the reader's bound.
  dir.putSized("big.json", 33554433);
  const Error big = LoadSnapshot(dir.path("big.json")).Err;
  EXPECT_EQ(big.Kind, ErrKind::TooLarge);
  EXPECT_EQ(big.Message, "archivo superior a 32 MB");
}

TEST(LoadSnapshot, SchemaNumberRules) {
  ConfigDir dir;
  // All refused schema numbers share one message: out-of-range values, a missing member, a null
  // root and a null schema all show their number or 0. The value 4.0 is accepted as 4, schema 2
  // loads, and member names match regardless of case.
  const struct {
    std::string text;
    std::string message;     // empty: loads
    std::int64_t schema = 0; // the schema loaded
  } cases[] = {
      {inventoryJson({{"schema", "5"}}),
       "el archivo no contiene un formato de inventario compatible (esquema 5)"},
      {inventoryJson({{"schema", "0"}}),
       "el archivo no contiene un formato de inventario compatible (esquema 0)"},
      {inventoryJson({{"schema", "-3"}}),
       "el archivo no contiene un formato de inventario compatible (esquema -3)"},
      {"{\"storage_visible\": true}",
       "el archivo no contiene un formato de inventario compatible (esquema 0)"},
      {"null", "el archivo no contiene un formato de inventario compatible (esquema 0)"},
      {inventoryJson({{"schema", "null"}}),
       "el archivo no contiene un formato de inventario compatible (esquema 0)"},
      {inventoryJson({{"schema", "4.0"}}), "", 4},
      {inventoryJson({{"schema", "2"}}), "", 2},
      {"{\"Schema\": 4, \"STORAGE_VISIBLE\": true, \"Components\": {}, \"config_Entries\": {},"
       " \"entities\": {}, \"plugins\": {}, \"resources\": []}",
       "", 4},
  };
  for (const auto& c : cases) {
    auto [s, err] = loadText(dir, c.text);
    EXPECT_EQ(err.Message, c.message) << c.text;
    if (c.message.empty()) {
      EXPECT_EQ(s.Schema, c.schema) << c.text;
      // Every loadable case sets storage_visible to true, including the case spelled
      // "STORAGE_VISIBLE", so this also checks case-insensitive matching.
      EXPECT_TRUE(s.StorageVisible) << c.text;
    }
  }
}

TEST(LoadSnapshot, WrongKindsAreTypeErrors) {
  ConfigDir dir;
  // A quoted "4", a fraction like 4.5 and 1e300 are type errors even though 4.0 loads. Each
  // message names a dotted path that includes array indices, such as "repairs.0.id".
  const struct {
    std::string text;
    std::string where;
  } cases[] = {
      {inventoryJson({{"schema", "\"4\""}}), "\"schema\""},
      {inventoryJson({{"schema", "4.5"}}), "\"schema\""},
      {inventoryJson({{"schema", "1e300"}}), "\"schema\""},
      {inventoryJson({{"storage_presence", "{\"hacs.data\": \"yes\"}"}}),
       "\"storage_presence.hacs.data\""},
      {inventoryJson({{"themes", "{}"}}), "\"themes\""},
      {inventoryJson({{"repairs", "[{\"id\": 7}]"}}), "\"repairs.0.id\""},
      {inventoryJson({{"legacy_scripts", "{\"apps\": true}"}}), "\"legacy_scripts.apps\""},
      {"[1, 2]", "el inventario"},
  };
  for (const auto& c : cases) {
    auto [s, err] = loadText(dir, c.text);
    EXPECT_EQ(err.Kind, ErrKind::Other) << c.text;
    // rfind from position 0 succeeds only at 0, so this checks the message starts with the prefix.
    EXPECT_EQ(err.Message.rfind("tipo de dato no válido en ", 0), 0u) << err.Message;
    EXPECT_NE(err.Message.find(c.where), std::string::npos) << err.Message;
  }
}

TEST(LoadSnapshot, EssentialMembersMissingOrNullAreRefused) {
  ConfigDir dir;
  // Each of the five essential members is refused whether it is dropped or set to null.
  for (const char* member : {"components", "config_entries", "entities", "plugins", "resources"}) {
    EXPECT_EQ(loadText(dir, inventoryJson({{member, ""}})).Err.Message, kIncomplete) << member;
    EXPECT_EQ(loadText(dir, inventoryJson({{member, "null"}})).Err.Message, kIncomplete) << member;
  }
  EXPECT_EQ(loadText(dir, inventoryJson({{"storage_visible", "false"}})).Err.Message, kIncomplete);
  EXPECT_EQ(loadText(dir, inventoryJson({{"storage_visible", ""}})).Err.Message, kIncomplete);
  // read_errors is not essential, so a null there still loads.
  EXPECT_FALSE(Failed(loadText(dir, inventoryJson({{"read_errors", "null"}})).Err));
}

TEST(LoadSnapshot, ReadErrorsRefuseAnOtherwiseCompleteFile) {
  ConfigDir dir;
  // A non-empty read_errors list refuses a file that is otherwise complete, with its own message.
  EXPECT_EQ(loadText(dir, inventoryJson({{"read_errors", "[\"core.uuid: falta\"]"}})).Err.Message,
            "captura incompleta: contiene errores de lectura");
}

TEST(CheckSnapshotText, AgreesWithTheLoaderOnCompleteIncompleteAndOversizedText) {
  ConfigDir dir;
  Snapshot complete = scannedInventory();
  EXPECT_FALSE(Failed(CheckSnapshotText(InventoryText(complete))));

  Snapshot withReadError = complete;
  withReadError.ReadErrors = {"No disponible: .storage/lovelace_resources"};
  Snapshot withoutStorage = complete;
  withoutStorage.StorageVisible = false;
  for (const Snapshot* s : {&withReadError, &withoutStorage}) {
    const std::string text = InventoryText(*s);
    const Error checked = CheckSnapshotText(text);
    EXPECT_TRUE(Failed(checked));
    // For each incomplete inventory the text checker must give the same message the loader gives
    // for the same text on disk.
    EXPECT_EQ(checked.Message, loadText(dir, text).Err.Message);
  }

  // One byte over the reader's bound: refused before parsing, as the reader refuses the file.
  std::string big = InventoryText(complete);
  // Spaces are inserted two bytes before the end until the text is 33554433 bytes, one past the
  // bound.
  big.insert(big.size() - 2, std::string(33554433 - big.size(), ' '));
  const Error oversized = CheckSnapshotText(big);
  EXPECT_EQ(oversized.Kind, ErrKind::TooLarge);
  EXPECT_EQ(oversized.Message, "archivo superior a 32 MB");
  // Removing one space leaves exactly 33554432 bytes, which passes, so the bound itself is
  // allowed.
  big.erase(big.size() - 3, 1);
  EXPECT_FALSE(Failed(CheckSnapshotText(big)));
}

TEST(LoadSnapshot, SchemaOneConvertsCommunityEntities) {
  ConfigDir dir;
  // community_entities are merged with entities, giving old.one plus three sensors. A "user"
  // disabled value counts as disabled, false does not, and the non-object 5 still yields an entry
  // with an empty platform.
  const std::string text =
      "{\"schema\": 1, \"storage_visible\": true, \"components\": {}, \"config_entries\": {},"
      " \"plugins\": {}, \"resources\": [],"
      " \"entities\": {\"old.one\": {\"platform\": \"x\"}},"
      " \"community_entities\": {\"sensor.a\": {\"platform\": \"hacs\", \"disabled\": \"user\"},"
      " \"sensor.b\": {\"platform\": \"mqtt\", \"disabled\": false}, \"sensor.c\": 5}}";
  auto [s, err] = loadText(dir, text);
  ASSERT_FALSE(Failed(err)) << err.Message;
  ASSERT_EQ(s.Entities.size(), 3u);
  EXPECT_EQ(s.Entities["sensor.a"].Platform, "hacs");
  EXPECT_TRUE(s.Entities["sensor.a"].Disabled);
  EXPECT_FALSE(s.Entities["sensor.b"].Disabled);
  EXPECT_EQ(s.Entities["sensor.c"].Platform, "");
  EXPECT_TRUE(s.Entities["sensor.a"].UniqueFingerprint.empty());
  EXPECT_TRUE(s.Present.Entities);

  // An empty community_entities object with no entities member loads and yields no entities.
  auto [empty, emptyErr] = loadText(
      dir, "{\"schema\": 1, \"storage_visible\": true, \"components\": {}, \"config_entries\": {},"
           " \"plugins\": {}, \"resources\": [], \"community_entities\": {}}");
  EXPECT_FALSE(Failed(emptyErr)) << emptyErr.Message;
  EXPECT_TRUE(empty.Entities.empty());
}

TEST(LoadSnapshot, SchemaOneRefusalsInOrder) {
  ConfigDir dir;
  // The checks run in a fixed order. A missing or non-object community_entities is reported first,
  // even when storage_visible is false. Next come storage_visible false or components absent, then
  // a missing resources member with kIncomplete, then read errors.
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"{\"schema\": 1, \"storage_visible\": true, \"components\": {}, \"config_entries\": {},"
       " \"entities\": {}, \"plugins\": {}, \"resources\": []}",
       "captura antigua incompleta: faltan entidades comunitarias"},
      {"{\"schema\": 1, \"community_entities\": [], \"storage_visible\": false}",
       "captura antigua incompleta: faltan entidades comunitarias"},
      {"{\"schema\": 1, \"community_entities\": {}, \"storage_visible\": false,"
       " \"components\": {}, \"config_entries\": {}}",
       "captura antigua incompleta: faltan datos de configuración o .storage"},
      {"{\"schema\": 1, \"community_entities\": {}, \"storage_visible\": true,"
       " \"config_entries\": {}}",
       "captura antigua incompleta: faltan datos de configuración o .storage"},
      {"{\"schema\": 1, \"community_entities\": {}, \"storage_visible\": true,"
       " \"components\": {}, \"config_entries\": {}, \"plugins\": {}}",
       kIncomplete},
      {"{\"schema\": 1, \"community_entities\": {}, \"storage_visible\": true,"
       " \"components\": {}, \"config_entries\": {}, \"plugins\": {}, \"resources\": [],"
       " \"read_errors\": [\"x\"]}",
       "captura incompleta: contiene errores de lectura"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(loadText(dir, c.text).Err.Message, c.message) << c.text;
}

// Both unknown names go to the front in order, so "Core_Version" follows "core_version" and its
// "2" wins.
TEST(LoadSnapshot, MembersDifferingOnlyInCaseLaterWins) {
  ConfigDir dir;
  auto [s, err] =
      loadText(dir, inventoryJson({{"core_version", "\"1\""}, {"Core_Version", "\"2\""}}));
  ASSERT_FALSE(Failed(err)) << err.Message;
  EXPECT_EQ(s.CoreVersion, "2");
  std::string text = inventoryJson();
  // Appending "Resources": null after the valid resources overrides them, so the file is refused
  // as incomplete.
  text.insert(text.size() - 1, ", \"Resources\": null");
  EXPECT_EQ(loadText(dir, text).Err.Message, kIncomplete);
}

TEST(LoadSnapshot, ResourceGuardsAndDeclaringFileLoadBack) {
  ConfigDir dir;
  dir.put("inv.json",
          inventoryJson({{"resources", R"([{"registered": true, "url": "/hacsfiles/x/x.js",
      "path": "x/x.js", "via": "hacsfiles", "exists": true, "element_names": ["a-b", "c-d"],
      "guarded_element_names": ["a-b"], "declared_in": "configuration.yaml"},
      {"url": "/local/y.js", "path": "y.js", "via": "local", "exists": false}])"}}));
  auto [s, err] = LoadSnapshot(dir.path("inv.json"));
  ASSERT_FALSE(Failed(err)) << err.Message;
  ASSERT_EQ(s.Resources.size(), 2u);
  EXPECT_EQ(s.Resources[0].GuardedElementNames, std::vector<std::string>{"a-b"});
  EXPECT_EQ(s.Resources[0].DeclaredIn, "configuration.yaml");
  // The second resource has neither member, so both come back empty.
  EXPECT_TRUE(s.Resources[1].GuardedElementNames.empty()) << "older files have none";
  EXPECT_TRUE(s.Resources[1].DeclaredIn.empty());
}

} // namespace

} // namespace corvanto
