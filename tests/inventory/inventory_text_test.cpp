// The inventory file text, byte for byte, for inventories holding every kind of member.
#include <gtest/gtest.h>

#include "inventory/inventory.h"
#include "inventory/json_access.h"

namespace corvanto {

namespace {

// An inventory as a fresh scan leaves it before anything is found.
Snapshot emptyScan() {
  // Only the capture time and storage visibility are set; every collection stays empty, so the
  // first test shows which members are written even when they hold nothing.
  Snapshot s;
  s.CapturedUTC = "2026-11-05T10:20:30Z";
  s.StorageVisible = true;
  return s;
}

// The always-present members come out in a fixed order that is not alphabetical, from schema first
// to read_errors last. Empty maps are written as {} and empty lists as [] on one line each. No
// optional member such as repositories or core_version appears, because none is set.
TEST(InventoryText, EmptyScanWritesEveryAlwaysPresentMemberAndNothingElse) {
  EXPECT_EQ(InventoryText(emptyScan()), "{\n"
                                        "  \"schema\": 4,\n"
                                        "  \"tool_version\": \"3.4.2-dev-private\",\n"
                                        "  \"captured_utc\": \"2026-11-05T10:20:30Z\",\n"
                                        "  \"storage_visible\": true,\n"
                                        "  \"storage_presence\": {},\n"
                                        "  \"components\": {},\n"
                                        "  \"plugins\": {},\n"
                                        "  \"themes\": [],\n"
                                        "  \"templates\": [],\n"
                                        "  \"config_entries\": {},\n"
                                        "  \"entities\": {},\n"
                                        "  \"resources\": [],\n"
                                        "  \"repairs\": [],\n"
                                        "  \"legacy_scripts\": {},\n"
                                        "  \"read_errors\": []\n"
                                        "}\n");
}

// Every member is set here, including the optional ones, and the whole text is pinned. The
// expected text shows the optional members, from repositories through instance_hash, written
// before schema.
TEST(InventoryText, FullInventoryGolden) {
  Snapshot s = emptyScan();
  // The second repository has only its origin set. Its expected object holds just origin, so empty
  // strings and false flags are left out of a repository.
  s.Repositories = {{"123", "owner/card", "plugin", "hacs.repositories", true, true, true},
                    {"", "", "", "repairs.issue_registry", false, false, false}};
  s.References = {{"notify.telegram", "automations.yaml", 12}};
  s.RuntimeSignals = {{"TELEGRAM_ACTION_NOT_FOUND", 3, "home-assistant.log (solo lectura)"}};
  s.ExtendedScanStatus = "YAML examinados: 2";
  s.CoreVersion = "2026.10.1";
  // A 64-character hash, written back unchanged as instance_hash.
  s.InstanceHash = std::string(64, 'a');
  // Inserted out of order: the file lists them sorted.
  for (const char* name :
       {"repairs.issue_registry", "core.config_entries", "hacs.data", "marketplace.repositories",
        "lovelace_resources", "core.entity_registry", "marketplace.data", "hacs.repositories"}) {
    // Only the two names starting with "core" get true. The other six get false, and the expected
    // storage_presence block shows that false entries are still written.
    s.StorageFiles[name] = std::string_view(name).substr(0, 4) == "core";
  }
  // The classification here is empty and is dropped. Manifest, init_py, domain and version are
  // still written when false or empty, and error is written only when set, as the zeta object
  // shows.
  s.Components["zeta"] = {"", false, false, "", "", "manifest.json no legible"};
  // This entry is inserted after zeta but comes out before it, because component keys are listed
  // in byte order.
  s.Components["alpha"] = {"integracion_estructura_valida", true, true, "alpha", "1.0", ""};
  s.Plugins["card"] = {"card.js", "dist/extra.js"};
  // A plugin with no files is still listed, as an empty array on one line.
  s.Plugins["empty"] = {};
  s.Themes = {"dark/dark.yaml"};
  s.Templates = {"macros.jinja"};
  // 138 ASCII bytes and a 3-byte character, clipped to 140 bytes: two bytes of the character
  // remain and each is written as U+FFFD.
  const std::string longTitle = std::string(138, 'T') + "\xE2\x82\xAC";
  // Only this entry sets disabled to true, and it is the only one whose expected object carries a
  // disabled member; e1 and e3 leave it out.
  s.ConfigEntries["e2"] = {"telegram_bot", clip(longTitle, 140), true};
  s.ConfigEntries["e1"] = {"hacs", "<b>Tienda</b> & \"más\"", false};
  // An empty title is omitted, so this entry is written with its domain alone.
  s.ConfigEntries["e3"] = {"mqtt", "", false};
  // An empty fingerprint is omitted, and disabled appears only because it is true.
  s.Entities["sensor.b"] = {"", "mqtt", true};
  // With disabled false, this entity writes only its fingerprint and platform.
  s.Entities["sensor.a"] = {std::string(64, 'f'), "hacs", false};
  // A resource with every base field set writes registered, file_hash and element_names ahead of
  // url, path, via and exists.
  Resource full;
  full.Registered = true;
  full.FileHash = std::string(64, '0');
  full.ElementNames = {"vacuum-card", "vacuum-card-editor"};
  full.URL = "/hacsfiles/vacuum-card/vacuum-card.js";
  full.Path = "vacuum-card/vacuum-card.js";
  full.Via = "hacsfiles";
  full.Exists = true;
  // Registered stays false and the hash and names stay empty, so all three are dropped. Exists is
  // still written, even as false.
  Resource bare;
  bare.URL = "/local/x.js";
  bare.Path = "x.js";
  bare.Via = "local";
  s.Resources = {full, bare};
  s.Repairs = {{"hacs", "restart_required", "warning"}};
  // A legacy count is written even when it is zero, as apps: 0 shows. The keys come out in byte
  // order, so apps comes before python_scripts.
  s.Legacy["python_scripts"] = 2;
  s.Legacy["apps"] = 0;
  // Read errors are written as a plain list of strings, in insertion order.
  s.ReadErrors = {"core.entity_registry: no existe"};

  const std::string expected =
      "{\n"
      "  \"repositories\": [\n"
      "    {\n"
      "      \"id\": \"123\",\n"
      "      \"full_name\": \"owner/card\",\n"
      "      \"category\": \"plugin\",\n"
      "      \"origin\": \"hacs.repositories\",\n"
      "      \"removed\": true,\n"
      "      \"installed\": true,\n"
      "      \"archived\": true\n"
      "    },\n"
      "    {\n"
      "      \"origin\": \"repairs.issue_registry\"\n"
      "    }\n"
      "  ],\n"
      "  \"references\": [\n"
      "    {\n"
      "      \"kind\": \"notify.telegram\",\n"
      "      \"file\": \"automations.yaml\",\n"
      "      \"line\": 12\n"
      "    }\n"
      "  ],\n"
      "  \"runtime_signals\": [\n"
      "    {\n"
      "      \"code\": \"TELEGRAM_ACTION_NOT_FOUND\",\n"
      "      \"count\": 3,\n"
      "      \"origin\": \"home-assistant.log (solo lectura)\"\n"
      "    }\n"
      "  ],\n"
      "  \"extended_scan_status\": \"YAML examinados: 2\",\n"
      "  \"core_version\": \"2026.10.1\",\n"
      "  \"instance_hash\": \"" +
      std::string(64, 'a') +
      "\",\n"
      "  \"schema\": 4,\n"
      "  \"tool_version\": \"3.4.2-dev-private\",\n"
      "  \"captured_utc\": \"2026-11-05T10:20:30Z\",\n"
      "  \"storage_visible\": true,\n"
      "  \"storage_presence\": {\n"
      "    \"core.config_entries\": true,\n"
      "    \"core.entity_registry\": true,\n"
      "    \"hacs.data\": false,\n"
      "    \"hacs.repositories\": false,\n"
      "    \"lovelace_resources\": false,\n"
      "    \"marketplace.data\": false,\n"
      "    \"marketplace.repositories\": false,\n"
      "    \"repairs.issue_registry\": false\n"
      "  },\n"
      "  \"components\": {\n"
      "    \"alpha\": {\n"
      "      \"classification\": \"integracion_estructura_valida\",\n"
      "      \"manifest\": true,\n"
      "      \"init_py\": true,\n"
      "      \"domain\": \"alpha\",\n"
      "      \"version\": \"1.0\"\n"
      "    },\n"
      "    \"zeta\": {\n"
      "      \"manifest\": false,\n"
      "      \"init_py\": false,\n"
      "      \"domain\": \"\",\n"
      "      \"version\": \"\",\n"
      "      \"error\": \"manifest.json no legible\"\n"
      "    }\n"
      "  },\n"
      "  \"plugins\": {\n"
      "    \"card\": [\n"
      "      \"card.js\",\n"
      "      \"dist/extra.js\"\n"
      "    ],\n"
      "    \"empty\": []\n"
      "  },\n"
      "  \"themes\": [\n"
      "    \"dark/dark.yaml\"\n"
      "  ],\n"
      "  \"templates\": [\n"
      "    \"macros.jinja\"\n"
      "  ],\n"
      "  \"config_entries\": {\n"
      "    \"e1\": {\n"
      "      \"domain\": \"hacs\",\n"
      "      \"title\": \"\\u003cb\\u003eTienda\\u003c/b\\u003e \\u0026 \\\"más\\\"\"\n"
      "    },\n"
      "    \"e2\": {\n"
      "      \"domain\": \"telegram_bot\",\n"
      "      \"title\": \"" +
      std::string(138, 'T') +
      "\xEF\xBF\xBD\xEF\xBF\xBD\",\n"
      "      \"disabled\": true\n"
      "    },\n"
      "    \"e3\": {\n"
      "      \"domain\": \"mqtt\"\n"
      "    }\n"
      "  },\n"
      "  \"entities\": {\n"
      "    \"sensor.a\": {\n"
      "      \"unique_fingerprint\": \"" +
      std::string(64, 'f') +
      "\",\n"
      "      \"platform\": \"hacs\"\n"
      "    },\n"
      "    \"sensor.b\": {\n"
      "      \"platform\": \"mqtt\",\n"
      "      \"disabled\": true\n"
      "    }\n"
      "  },\n"
      "  \"resources\": [\n"
      "    {\n"
      "      \"registered\": true,\n"
      "      \"file_hash\": \"" +
      std::string(64, '0') +
      "\",\n"
      "      \"element_names\": [\n"
      "        \"vacuum-card\",\n"
      "        \"vacuum-card-editor\"\n"
      "      ],\n"
      "      \"url\": \"/hacsfiles/vacuum-card/vacuum-card.js\",\n"
      "      \"path\": \"vacuum-card/vacuum-card.js\",\n"
      "      \"via\": \"hacsfiles\",\n"
      "      \"exists\": true\n"
      "    },\n"
      "    {\n"
      "      \"url\": \"/local/x.js\",\n"
      "      \"path\": \"x.js\",\n"
      "      \"via\": \"local\",\n"
      "      \"exists\": false\n"
      "    }\n"
      "  ],\n"
      "  \"repairs\": [\n"
      "    {\n"
      "      \"domain\": \"hacs\",\n"
      "      \"id\": \"restart_required\",\n"
      "      \"severity\": \"warning\"\n"
      "    }\n"
      "  ],\n"
      "  \"legacy_scripts\": {\n"
      "    \"apps\": 0,\n"
      "    \"python_scripts\": 2\n"
      "  },\n"
      "  \"read_errors\": [\n"
      "    \"core.entity_registry: no existe\"\n"
      "  ]\n"
      "}\n";
  // The text is checked as a whole, and again at its end. It must finish with the closing brace
  // and a single newline and contain no carriage return, so line endings are LF whatever the
  // platform.
  const std::string text = InventoryText(s);
  EXPECT_EQ(text, expected);
  // This guards the substr below against a text shorter than two bytes.
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "}\n");
  EXPECT_EQ(text.find('\r'), std::string::npos);
}

// The members of a resource that YAML declares or whose names are guarded come last, and only
// when set, so inventories without them keep their bytes.
TEST(InventoryText, GuardedNamesAndDeclaringFileAreWrittenOnlyWhenSet) {
  Snapshot s = emptyScan();
  Resource r;
  r.Registered = true;
  r.ElementNames = {"ha-icon-button", "x-card"};
  r.GuardedElementNames = {"ha-icon-button"};
  r.URL = "/hacsfiles/x/x.js";
  r.Path = "x/x.js";
  r.Via = "hacsfiles";
  r.Exists = true;
  r.DeclaredIn = "packages/estilo.yaml";
  s.Resources = {r};
  const std::string text = InventoryText(s);
  // Guarded_element_names and declared_in follow exists, in that order, with exists getting a
  // trailing comma only because more members come after it.
  EXPECT_NE(text.find("      \"via\": \"hacsfiles\",\n"
                      "      \"exists\": true,\n"
                      "      \"guarded_element_names\": [\n"
                      "        \"ha-icon-button\"\n"
                      "      ],\n"
                      "      \"declared_in\": \"packages/estilo.yaml\"\n"
                      "    }\n"),
            std::string::npos)
      << text;
  // Clearing both fields must remove their keys entirely rather than write an empty list or an
  // empty string.
  s.Resources[0].GuardedElementNames.clear();
  s.Resources[0].DeclaredIn.clear();
  EXPECT_EQ(InventoryText(s).find("guarded"), std::string::npos);
  EXPECT_EQ(InventoryText(s).find("declared_in"), std::string::npos);
}

} // namespace

} // namespace corvanto
