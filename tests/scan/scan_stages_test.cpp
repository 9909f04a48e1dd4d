// The stages of a scan as one table: each step told once and in order, every stage filling its own
// fields from what the stages before it recorded, the folder judged after the first two.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "inventory/inventory.h"
#include "inventory/vocabulary.h"
#include "scan/config_source.h"
#include "scan/scan.h"
#include "support/config_dir.h"

namespace corvanto {

using testing_support::ConfigDir;

namespace {

const std::vector<std::string> kAllSteps = {
    "leyendo la versión",
    "examinando integraciones",
    "examinando tarjetas, temas y plantillas",
    "leyendo registros",
    "leyendo recursos de paneles",
    "contando scripts heredados",
    "clasificando integraciones",
    "buscando repositorios de la tienda",
    "buscando referencias en archivos YAML",
    "leyendo el registro de Home Assistant",
    "inspeccionando archivos de recursos",
};

TEST(ScanStages, RunInOrderTellingEachStepOnce) {
  ConfigDir d;
  d.minimalConfig()
      .put(".storage/hacs.repositories",
           R"({"version":"6","data":{"341208711":{"full_name":"casa-cards/vacuum-card",
               "category":"plugin","installed":true}}})")
      .put(".storage/lovelace_resources",
           R"({"data":{"items":[{"url":"/hacsfiles/vacuum-card/vacuum-card.js"}]}})")
      .put("automations.yaml", "- alias: aviso\n  actions:\n    - action: notify.telegram\n")
      .put("home-assistant.log", "x ERROR Action notify.telegram not found\n")
      .put("www/community/vacuum-card/vacuum-card.js",
           "customElements.define('vacuum-card', VacuumCard);")
      .mkdirs("custom_components/vacuum_helper.old");

  std::vector<std::string> steps;
  const Result<Snapshot> r =
      Scan(FolderSource(), d.root(), [&](std::string_view step) { steps.emplace_back(step); });
  ASSERT_FALSE(Failed(r.Err)) << r.Err.Message;
  const Snapshot& s = r.Value;

  EXPECT_EQ(steps, kAllSteps);
  // Classification reads the components found before it.
  EXPECT_EQ(s.Components.at("vacuum_helper.old").Classification, kClassLeftover);
  ASSERT_EQ(s.Repositories.size(), 1u);
  EXPECT_EQ(s.Repositories[0].FullName, "casa-cards/vacuum-card");
  ASSERT_EQ(s.References.size(), 1u);
  EXPECT_EQ(s.References[0].Line, 3);
  EXPECT_EQ(s.ExtendedScanStatus, "2 archivos YAML examinados"); // with configuration.yaml
  EXPECT_FALSE(s.ReferencesPartial);
  ASSERT_EQ(s.RuntimeSignals.size(), 1u);
  EXPECT_EQ(s.RuntimeSignals[0].Code, kSignalTelegramActionNotFound);
  // The resource files inspected are the resources read before them.
  ASSERT_EQ(s.Resources.size(), 1u);
  EXPECT_TRUE(s.Resources[0].Registered);
  EXPECT_EQ(s.Resources[0].ElementNames, (std::vector<std::string>{"vacuum-card"}));
  EXPECT_EQ(s.Resources[0].FileHash.size(), 64u);

  // Without a progress callback the stages run the same.
  Result<Snapshot> quiet = Scan(FolderSource(), d.root());
  ASSERT_FALSE(Failed(quiet.Err)) << quiet.Err.Message;
  quiet.Value.CapturedUTC = s.CapturedUTC;
  EXPECT_EQ(InventoryText(quiet.Value), InventoryText(s));
}

TEST(ScanStages, APartialReferenceWalkIsAFlagOfTheInventory) {
  ConfigDir d;
  // A line longer than the walk's line buffer ends that file and makes the walk partial.
  d.minimalConfig().put("paquetes/largo.yaml", std::string(1024 * 1024 + 1, 'x'));
  const Result<Snapshot> r = Scan(FolderSource(), d.root());
  ASSERT_FALSE(Failed(r.Err)) << r.Err.Message;
  EXPECT_TRUE(r.Value.ReferencesPartial);
  EXPECT_EQ(r.Value.ExtendedScanStatus,
            "2 archivos YAML examinados" + std::string(kPartialReadingNote));
}

TEST(ScanStages, AFolderThatIsNoConfigurationStopsAfterTheFirstStep) {
  ConfigDir d;
  d.put(".HA_VERSION", "2026.10.3").put("automations.yaml", "[]\n");
  std::vector<std::string> steps;
  const Result<Snapshot> r =
      Scan(FolderSource(), d.root(), [&](std::string_view step) { steps.emplace_back(step); });
  EXPECT_EQ(r.Err.Message,
            "la carpeta seleccionada no parece la raíz de configuración de Home Assistant");
  EXPECT_EQ(steps, std::vector<std::string>{"leyendo la versión"});

  steps.clear();
  EXPECT_EQ(Scan(FolderSource(), d.path("falta"),
                 [&](std::string_view step) { steps.emplace_back(step); })
                .Err.Message,
            "no existe la carpeta seleccionada");
  EXPECT_TRUE(steps.empty());
}

} // namespace

} // namespace corvanto
