// The extended stage as a whole: every stage fills its own fields, and progress is told first.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scan/extended.h"
#include "scan/extended_internal.h"
#include "support/config_dir.h"

namespace corvanto {

using testing_support::ConfigDir;

namespace {

// One folder feeds every stage: a HACS repositories file, an automation calling notify.telegram, a
// log with the matching error, and a card script defining an element; the snapshot adds a leftover
// component and a resource pointing at that script.
TEST(ScanExtended, RunsEveryStageInOrderAndTellsProgress) {
  ConfigDir d;
  d.minimalConfig()
      .put(".storage/hacs.repositories",
           R"({"version":"6","data":{"341208711":{"full_name":"casa-cards/vacuum-card",
               "category":"plugin","installed":true}}})")
      .put("automations.yaml", "- alias: aviso\n  actions:\n    - action: notify.telegram\n")
      .put("home-assistant.log", "x ERROR Action notify.telegram not found\n")
      .put("www/community/vacuum-card/vacuum-card.js",
           "customElements.define('vacuum-card', VacuumCard);");
  Snapshot s;
  s.Components["vacuum_helper.old"] = Component{};
  Resource card;
  card.Via = "hacsfiles";
  card.Path = "vacuum-card/vacuum-card.js";
  card.URL = "/hacsfiles/vacuum-card/vacuum-card.js";
  card.Exists = true;
  s.Resources.push_back(card);

  std::vector<std::string> stages;
  // The callback records each stage name in the order told.
  scanExtended(d.root(), s, [&](std::string_view stage) { stages.emplace_back(stage); });

  // Every stage must be announced, in exactly this order.
  EXPECT_EQ(stages, (std::vector<std::string>{"clasificando integraciones",
                                              "buscando repositorios de la tienda",
                                              "buscando referencias en archivos YAML",
                                              "leyendo el registro de Home Assistant",
                                              "inspeccionando archivos de recursos"}));
  EXPECT_EQ(s.Components["vacuum_helper.old"].Classification, kClassLeftover);
  ASSERT_EQ(s.Repositories.size(), 1u);
  EXPECT_EQ(s.Repositories[0].FullName, "casa-cards/vacuum-card");
  ASSERT_EQ(s.References.size(), 1u);
  // The action sits on the third line of automations.yaml.
  EXPECT_EQ(s.References[0].Line, 3);
  // The count of two includes the configuration.yaml that minimalConfig writes.
  EXPECT_EQ(s.ExtendedScanStatus, "2 archivos YAML examinados"); // with configuration.yaml
  ASSERT_EQ(s.RuntimeSignals.size(), 1u);
  EXPECT_EQ(s.RuntimeSignals[0].Code, "TELEGRAM_ACTION_NOT_FOUND");
  EXPECT_EQ(s.Resources[0].ElementNames, (std::vector<std::string>{"vacuum-card"}));
  // The hash is checked only for its length of 64 characters.
  EXPECT_EQ(s.Resources[0].FileHash.size(), 64u);

  // Without a progress callback the stage runs the same.
  Snapshot quiet;
  // An empty callback is accepted; the fresh snapshot has no components or resources, yet the YAML
  // reference is still found.
  scanExtended(d.root(), quiet, {});
  EXPECT_EQ(quiet.References.size(), 1u);
}

} // namespace

} // namespace corvanto
