// The capture, audit and export actions driven through a scripted Ui: every refusal names its
// step and stops there; successes leave the right files, status text and state.
#include "flows/flows.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "analysis/analysis.h"
#include "base/utf8.h"
#include "fake_ui.h"
#include "flow_fixtures.h"
#include "inventory/inventory.h"
#include "paths/output_rules.h"
#include "scan/config_source.h"
#include "scan/scan.h"
#include "support/config_dir.h"

namespace corvanto {

namespace {

using testing_support::ConfigDir;
using testing_support::FakeUi;
using testing_support::installation;
using testing_support::kOtherUuid;
using testing_support::kUuid;
using testing_support::ReadAll;
using Calls = std::vector<std::string>;
namespace fs = std::filesystem;

// Same record format as the fake UI's message boxes: code 16 marks an error box and 64 an
// information box.
std::string errorBox(const std::string& title, const std::string& body) {
  return "msgbox " + title + " | " + body + " | 16";
}
std::string infoBox(const std::string& title, const std::string& body) {
  return "msgbox " + title + " | " + body + " | 64";
}

// The error-code overload reports a missing or unreachable path as false instead of throwing.
bool exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(PathFromUtf8(path), ec);
}

// Separate temporary folders for configuration, local application data and output. One FlowState
// is shared by every flow call within a test, so a capture's path carries over to a later export.
class FlowsTest : public ::testing::Test {
protected:
  void SetUp() override {
    fake.folder = config.root();
    fake.localAppData = local.root();
    fake.now = testing_support::SampleLocalTime();
    // A recognizable status lets tests check that refusals made before the scan leave the status
    // untouched.
    fake.status = "previous status";
  }
  // The application folder sits two levels below local application data; saveDir must return
  // exactly this path.
  std::string appFolder() const { return local.path("QuillmereHub/Corvanto"); }
  std::string inApp(const std::string& name) const {
    return local.path("QuillmereHub/Corvanto/" + name);
  }
  // The name follows from SampleLocalTime, 5 November 2026 at 10:20:30, plus the nine fixed zeros
  // that inventoryStamp adds.
  std::string capturedName() const { return inApp("antes_20261105_102030_000000000.json"); }
  // A capture of the configuration folder as it is now, made through the flow.
  std::string captureNow() {
    // The copy keeps the capture's calls out of `fake.calls`, but the capture writes into the
    // shared `state`, so later steps see its path.
    FakeUi capture = fake;
    EXPECT_TRUE(captureBefore(capture.ui(), state)) << ::testing::PrintToString(capture.calls);
    return state.lastSavedSnapshot;
  }

  ConfigDir config;
  ConfigDir local;
  ConfigDir out;
  FakeUi fake;
  FlowState state;
};

// Status texts shown as each scan starts. Tests prefix them with "status " to build the expected
// records.
const char* const kCaptureScanStatus =
    "Analizando el estado previo... Esta operación es de solo lectura.";
const char* const kAuditScanStatus =
    "Analizando el estado actual... No se modificará Home Assistant.";

// ---------------------------------------------------------------------------------------------
// Shared operations

TEST(VersionIsNewer, ThresholdIs2026Point11AndUnreadableTextIsUnknown) {
  struct Case {
    const char* text;
    bool newer;
    bool known;
  };
  // Read from the table: leading spaces, a plus sign, a space after the dot and a trailing letter
  // still parse, and a minus sign parses as older. A space before the dot, a missing or non-digit
  // minor, no dot at all, or a major too large to hold make the text unknown.
  const Case cases[] = {
      {"2026.11", true, true},    {"2026.11.0", true, true},
      {"2026.12.3", true, true},  {"2027.1.0", true, true},
      {"2026.10.4", false, true}, {"2025.12.0", false, true},
      {" 2026. 11b", true, true}, {"+2026.11", true, true},
      {"-2026.11", false, true},  {"", false, false},
      {"dev", false, false},      {"2026", false, false},
      {"2026.", false, false},    {"2026 .11", false, false},
      {"2026.x", false, false},   {"99999999999999999999.1", false, false},
  };
  for (const Case& c : cases) {
    // Every unknown case also expects newer to be false, so unreadable text never counts as an
    // updated folder.
    const VersionCheck v = versionIsNewer(c.text);
    EXPECT_EQ(v.newer, c.newer) << c.text;
    EXPECT_EQ(v.known, c.known) << c.text;
  }
}

TEST(Stamps, LocalTimeWithFixedZerosForInventoriesAndSecondsOnlyForReports) {
  std::tm t = testing_support::SampleLocalTime();
  // Inventory stamps put nine zeros after the seconds; report stamps stop at the seconds.
  EXPECT_EQ(inventoryStamp(t), "20261105_102030_000000000");
  EXPECT_EQ(reportStamp(t), "20261105_102030");
  // tm_year counts from 1900 and tm_mon from 0, so this is 9 January 2027 at 00:05:07. Each field
  // is zero-padded, giving 20270109_000507.
  t.tm_year = 2027 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 9;
  t.tm_hour = 0;
  t.tm_min = 5;
  t.tm_sec = 7;
  EXPECT_EQ(inventoryStamp(t), "20270109_000507_000000000");
}

TEST_F(FlowsTest, SelectedConfigTrimsUnicodeSpaceAndNamesTheMissingPath) {
  // A non-breaking space, a tab, a carriage return, a line feed and an ideographic space around
  // the path are all trimmed.
  fake.folder = "\u00a0 \t" + config.root() + "\r\n\u3000";
  EXPECT_EQ(selectedConfig(fake.ui()).Value, config.root());

  // A box holding only whitespace counts as empty and gets the prompt to choose a folder.
  fake.folder = " \n\u2003";
  EXPECT_EQ(selectedConfig(fake.ui()).Err.Message,
            "selecciona o escribe la ruta de la carpeta config");

  const std::string missing = config.path("nowhere");
  // The missing path is quoted trimmed, without its surrounding spaces.
  fake.folder = "  " + missing + "  ";
  EXPECT_EQ(selectedConfig(fake.ui()).Err.Message,
            "la carpeta no existe o no se puede acceder: " + missing);

  // A regular file is refused with the same message as a missing folder.
  config.put("file.txt", "x");
  fake.folder = config.path("file.txt");
  EXPECT_EQ(selectedConfig(fake.ui()).Err.Message,
            "la carpeta no existe o no se puede acceder: " + config.path("file.txt"));
}

TEST_F(FlowsTest, SaveDirCreatesBothLevelsOnceAndChecksThemOnEveryCall) {
  config.minimalConfig();
  // Both levels under local application data are created on the first call, and the deeper one is
  // returned.
  const auto first = saveDir(fake.ui(), config.root());
  ASSERT_FALSE(Failed(first.Err)) << first.Err.Message;
  EXPECT_EQ(first.Value, appFolder());
  EXPECT_TRUE(fs::is_directory(PathFromUtf8(appFolder())));
  // Where the separator is '/', the folder must carry owner-only permissions: owner_all and
  // nothing for group or others.
  if (fs::path::preferred_separator == '/') { // owner-only bits where the platform has them
    EXPECT_EQ(fs::status(PathFromUtf8(appFolder())).permissions() & fs::perms::all,
              fs::perms::owner_all);
  }

  // A trailing separator of the base folder disappears.
  fake.localAppData = local.root() + "/";
  EXPECT_EQ(saveDir(fake.ui(), config.root()).Value, appFolder());

  // The probe of an existing level is judged again: something at the probe name refuses.
  local.put("QuillmereHub/Corvanto/.auditor-check-not-created", "");
  EXPECT_EQ(saveDir(fake.ui(), config.root()).Err.Message,
            local.path("QuillmereHub/Corvanto") + ": el archivo ya existe; elige otro nombre");
}

TEST_F(FlowsTest, SaveDirRefusesAFileInPlaceOfALevelAndAnApplicationFolderInsideConfig) {
  config.minimalConfig();
  // A regular file where the first level should be is refused with the file-already-exists reason,
  // naming that level.
  local.put("QuillmereHub", "not a folder");
  EXPECT_EQ(saveDir(fake.ui(), config.root()).Err.Message,
            local.path("QuillmereHub") + ": el archivo ya existe; elige otro nombre");

  // With local application data inside the configuration, saveDir returns the same message
  // CheckOutputOutsideConfig gives for the first level, prefixed with that path.
  fake.localAppData = config.path("local");
  config.mkdirs("local");
  const Error expected = CheckOutputOutsideConfig(config.path("local/QuillmereHub"), config.root());
  ASSERT_TRUE(Failed(expected));
  EXPECT_EQ(saveDir(fake.ui(), config.root()).Err.Message,
            config.path("local/QuillmereHub") + ": " + expected.Message);
  // The refusal comes before the first level is created.
  EXPECT_FALSE(exists(config.path("local/QuillmereHub")));

  // Empty local application data has its own message.
  fake.localAppData = "";
  EXPECT_EQ(saveDir(fake.ui(), config.root()).Err.Message,
            "no se pudo localizar la carpeta local del usuario");
}

TEST_F(FlowsTest, LatestSnapshotPicksTheNewestInventoryByName) {
  // With no application folder, and then with an empty one, the result is the empty string.
  EXPECT_EQ(latestSnapshot(fake.ui()), "") << "no application folder";
  local.mkdirs("QuillmereHub/Corvanto");
  EXPECT_EQ(latestSnapshot(fake.ui()), "");
  // Only regular files named with a lowercase "antes_" prefix and a lowercase ".json" end count.
  // The export copy, the uppercase prefix, the uppercase extension and the folder are all skipped,
  // even though they sort later, so the 5 November file is newest.
  local.put("QuillmereHub/Corvanto/antes_20261101_090000_000000000.json", "{}")
      .put("QuillmereHub/Corvanto/antes_20261105_102030_000000000.json", "{}")
      .put("QuillmereHub/Corvanto/copia_inventario_20261231_000000_000000000.json", "{}")
      .put("QuillmereHub/Corvanto/ANTES_20270101_000000_000000000.json", "{}")
      .put("QuillmereHub/Corvanto/antes_20270101_000000_000000000.JSON", "{}")
      .mkdirs("QuillmereHub/Corvanto/antes_20991231_000000_000000000.json");
  EXPECT_EQ(latestSnapshot(fake.ui()), inApp("antes_20261105_102030_000000000.json"));
}

// ---------------------------------------------------------------------------------------------
// Capture

TEST_F(FlowsTest, CaptureRefusesAnEmptyOrMissingFolderBeforeAnythingElse) {
  config.put("file.txt", "x");
  const std::string missing = config.path("missing");
  // Four refusals that come before any scan: an empty box, whitespace only, a missing path and a
  // regular file. Each gives a single error box titled for the folder.
  const std::pair<std::string, std::string> cases[] = {
      {"", "selecciona o escribe la ruta de la carpeta config"},
      {"  \t\n", "selecciona o escribe la ruta de la carpeta config"},
      {" " + missing + " ", "la carpeta no existe o no se puede acceder: " + missing},
      {config.path("file.txt"),
       "la carpeta no existe o no se puede acceder: " + config.path("file.txt")},
  };
  for (const auto& [folder, body] : cases) {
    fake.calls.clear();
    fake.folder = folder;
    EXPECT_FALSE(captureBefore(fake.ui(), state));
    EXPECT_EQ(fake.calls, Calls{errorBox("Carpeta CONFIG", body)});
    // The status was never changed, because the folder check runs before the scan status is set.
    EXPECT_EQ(fake.status, "previous status");
  }
  // After all four refusals the state has no path and the export button stays hidden.
  EXPECT_EQ(state.lastSavedSnapshot, "");
  EXPECT_FALSE(state.exportButtonVisible);
}

TEST_F(FlowsTest, CaptureOfAFolderThatIsNoConfigurationShowsTheScanError) {
  // The empty folder holds no configuration, so Scan itself fails, and the flow must show that
  // very message.
  const auto scanned = Scan(FolderSource(), config.root());
  ASSERT_TRUE(Failed(scanned.Err));
  EXPECT_FALSE(captureBefore(fake.ui(), state));
  EXPECT_EQ(fake.calls, (Calls{"status " + std::string(kCaptureScanStatus), "repaint",
                               errorBox("No se pudo inventariar", scanned.Err.Message)}));
  // A failed scan creates nothing, not even the application folder.
  EXPECT_FALSE(exists(local.path("QuillmereHub")));
}

TEST_F(FlowsTest, CaptureRefusesAFolderThatAlreadyReportsTheMarketplaceVersion) {
  // Each version is at or above 2026.11 and gets a fresh folder. The refusal quotes the version
  // exactly as the folder writes it.
  for (const char* version : {"2026.11", "2026.11.0", "2027.1"}) {
    ConfigDir updated;
    installation(updated, version, kUuid);
    fake.folder = updated.root();
    fake.calls.clear();
    // The refusal comes after the scan, which reads the version, and before the application folder
    // is created.
    EXPECT_FALSE(captureBefore(fake.ui(), state));
    EXPECT_EQ(fake.calls,
              (Calls{"status " + std::string(kCaptureScanStatus), "repaint",
                     errorBox("Versión ya actualizada",
                              "La carpeta indica Home Assistant " + std::string(version) +
                                  ". No es correcto guardarla como captura ANTES. Pulsa Volver "
                                  "y elige SÍ para auditar la instalación actual.")}));
  }
  EXPECT_FALSE(exists(local.path("QuillmereHub")));
  EXPECT_EQ(state.lastSavedSnapshot, "");
}

TEST_F(FlowsTest, CaptureRefusalsOfTheApplicationFolderAreTitledNoSePudoGuardar) {
  installation(config, "2026.10.4", kUuid);
  // Without local application data the error box is titled for saving, and the status stays at the
  // scan text.
  fake.localAppData = "";
  EXPECT_FALSE(captureBefore(fake.ui(), state));
  EXPECT_EQ(fake.calls.back(),
            errorBox("No se pudo guardar", "no se pudo localizar la carpeta local del usuario"));
  EXPECT_EQ(fake.status, kCaptureScanStatus);

  fake.localAppData = local.root();
  // A file in place of the first level gets the same title, and the full call list shows that no
  // success status follows.
  local.put("QuillmereHub", "a file where the folder should be");
  fake.calls.clear();
  EXPECT_FALSE(captureBefore(fake.ui(), state));
  EXPECT_EQ(fake.calls, (Calls{"status " + std::string(kCaptureScanStatus), "repaint",
                               errorBox("No se pudo guardar",
                                        local.path("QuillmereHub") +
                                            ": el archivo ya existe; elige otro nombre")}));
  EXPECT_EQ(state.lastSavedSnapshot, "");
}

TEST_F(FlowsTest, CaptureSavesTheInventoryAndShowsItsSummary) {
  installation(config, "2026.10.4", kUuid);
  // The whitespace around the path is trimmed before scanning.
  fake.folder = "  " + config.root() + "\n";
  EXPECT_TRUE(captureBefore(fake.ui(), state));

  const std::string dest = capturedName();
  // The summary reports 2 integrations, 1 card folder and 3 entities from the fixture, with lines
  // separated by \r\n. The export button is shown after it.
  EXPECT_EQ(fake.calls,
            (Calls{"status " + std::string(kCaptureScanStatus), "repaint",
                   "status CAPTURA ANTERIOR GUARDADA\r\n\r\n" + dest +
                       "\r\n\r\nIntegraciones: 2\r\nCarpetas de tarjetas: 1\r\nEntidades: 3\r\n\r\n"
                       "Ya puedes actualizar Home Assistant. Al volver, responde SÍ y pulsa "
                       "«Usar la última captura» para compararla con esta. Guarda una copia "
                       "aparte si vas a cambiar de ordenador.",
                   "show export"}));
  EXPECT_EQ(state.lastSavedSnapshot, dest);
  EXPECT_TRUE(state.exportButtonVisible);
  // The saved file loads back with the version and all three entities, and it is the newest
  // capture in the application folder.
  const auto loaded = LoadSnapshot(dest);
  ASSERT_FALSE(Failed(loaded.Err)) << loaded.Err.Message;
  EXPECT_EQ(loaded.Value.CoreVersion, "2026.10.4");
  EXPECT_EQ(loaded.Value.Entities.size(), 3u);
  EXPECT_EQ(latestSnapshot(fake.ui()), dest);
}

TEST_F(FlowsTest, CaptureOfAnUnknownVersionIsSavedWithZeroCounts) {
  // "dev" is not a readable version, so it is not judged newer and the capture goes ahead.
  config.minimalConfig().put(".HA_VERSION", "dev");
  // Storage files whose data object is empty still pass the check and give zero counts.
  for (const char* name : {"core.config_entries", "core.entity_registry", "lovelace_resources"}) {
    config.put(std::string(".storage/") + name, R"({"data": {}})");
  }
  EXPECT_TRUE(captureBefore(fake.ui(), state));
  EXPECT_NE(fake.status.find("\r\nIntegraciones: 0\r\nCarpetas de tarjetas: 0\r\nEntidades: 0\r\n"),
            std::string::npos)
      << fake.status;
}

TEST_F(FlowsTest, CaptureTheAuditWouldRefuseIsNeitherSavedNorReportedAsSaved) {
  const std::string whatToDo =
      "\nQué hacer: comprueba que tienes acceso de lectura a la carpeta compartida y a cada "
      "archivo nombrado (que exista y no esté dañado), corrígelo y vuelve a capturar antes de "
      "actualizar.\n\nSi no es posible, después de actualizar aún puedes auditar sin "
      "comparación (sin inventario ANTES).";
  // Each box is built as the intro, then the reasons for that damage, then the advice, and ends
  // with the error code 16.
  const std::string intro = "La auditoría no podría usar este inventario para comparar, así que "
                            "no se ha guardado.\n\nMotivos:\n";
  struct Case {
    const char* name;
    std::function<void(ConfigDir&)> damage;
    std::string reasons;
  };
  // Three damages: a missing resources file named as unavailable, a registry with truncated JSON
  // named with its parse reason (only the prefix is compared), and no storage folder at all.
  const std::vector<Case> cases = {
      {"no dashboard resources file",
       [](ConfigDir& dir) { fs::remove(dir.path(".storage/lovelace_resources")); },
       "- No disponible: .storage/lovelace_resources\n"},
      {"damaged registry",
       [](ConfigDir& dir) { dir.put(".storage/core.entity_registry", "{\"data\": ["); },
       "- .storage/core.entity_registry: "},
      {"no storage folder", [](ConfigDir& dir) { fs::remove_all(dir.path(".storage")); },
       "- no se puede ver la carpeta .storage dentro de la carpeta CONFIG\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh folder so one damage does not carry into the next.
    ConfigDir broken;
    installation(broken, "2026.10.4", kUuid);
    c.damage(broken);
    FakeUi ui = fake;
    ui.folder = broken.root();
    FlowState fresh;
    EXPECT_FALSE(captureBefore(ui.ui(), fresh));
    // Exactly four calls: the scan status, the repaint, the incomplete-capture status and its box.
    ASSERT_EQ(ui.calls.size(), 4u) << ::testing::PrintToString(ui.calls);
    EXPECT_EQ(ui.calls[2], "status Captura incompleta: no se ha guardado ningún inventario.");
    const std::string box = ui.calls[3];
    // rfind at 0 checks that the box begins with its title, the intro and this case's reasons.
    EXPECT_EQ(box.rfind("msgbox Captura incompleta | " + intro + c.reasons, 0), 0u) << box;
    EXPECT_NE(box.find(whatToDo + " | 16"), std::string::npos) << box;
    EXPECT_EQ(fresh.lastSavedSnapshot, "");
    EXPECT_FALSE(fresh.exportButtonVisible);
    // Nothing is left that the audit screen would offer: not even the application folder.
    EXPECT_FALSE(exists(local.path("QuillmereHub")));
    // No file remains that the newest-capture search could pick up.
    EXPECT_EQ(latestSnapshot(ui.ui()), "");
  }
}

TEST_F(FlowsTest, SecondCaptureInTheSameSecondIsRefusedAndKeepsTheFirst) {
  installation(config, "2026.10.4", kUuid);
  // The fixed clock gives the second capture the same name as the first.
  ASSERT_TRUE(captureBefore(fake.ui(), state));
  const std::string first = ReadAll(capturedName());
  fake.calls.clear();
  // The name is taken, so the write is refused after the scan. The first file stays as it was, and
  // the state still points at it.
  EXPECT_FALSE(captureBefore(fake.ui(), state));
  EXPECT_EQ(fake.calls,
            (Calls{"status " + std::string(kCaptureScanStatus), "repaint",
                   errorBox("Ubicación no válida", "el archivo ya existe; elige otro nombre")}));
  EXPECT_EQ(ReadAll(capturedName()), first);
  EXPECT_EQ(state.lastSavedSnapshot, capturedName());
}

TEST_F(FlowsTest, CaptureReportsScanStagesThroughTheUi) {
  installation(config, "2026.10.4", kUuid);
  ASSERT_TRUE(captureBefore(fake.ui(), state));
  // The scan reported at least one stage through the UI's progress callback.
  EXPECT_FALSE(fake.stages.empty());
}

// ---------------------------------------------------------------------------------------------
// Audit

TEST_F(FlowsTest, AuditRefusesAnEmptyFolderBox) {
  fake.folder = " ";
  // Default options are used; a single space counts as an empty box.
  EXPECT_FALSE(auditAfter(fake.ui()).Written);
  EXPECT_EQ(fake.calls,
            Calls{errorBox("Carpeta CONFIG", "selecciona o escribe la ruta de la carpeta config")});
}

TEST_F(FlowsTest, AuditStopsAtAnInvalidBeforeInventoryBeforeScanning) {
  // The version is newer, so only the before file can stop this audit.
  installation(config, "2026.11.1", kUuid);
  out.put("broken.json", "{\"schema\": 4");
  // The before box is trimmed, and the expected box holds the exact message validateInventoryFile
  // gives for that file.
  fake.before = "  " + out.path("broken.json") + " ";
  const auto vetted = validateInventoryFile(out.path("broken.json"));
  ASSERT_TRUE(Failed(vetted.Err));
  EXPECT_FALSE(auditAfter(fake.ui()).Written);
  // Vetting comes before scanning, so the scan status never appears.
  EXPECT_EQ(fake.calls, (Calls{"status Comprobando el inventario anterior...", "repaint",
                               "status No se pudo leer el inventario. Selecciona otro archivo y "
                               "vuelve a intentarlo. No se ha generado ningún informe.",
                               errorBox("Captura anterior no válida", vetted.Err.Message)}));
}

TEST_F(FlowsTest, AuditOfAFolderThatIsNoConfigurationShowsTheScanError) {
  const auto scanned = Scan(FolderSource(), config.root());
  ASSERT_TRUE(Failed(scanned.Err));
  // The audit shows the same message Scan gives directly, under its own status and title.
  EXPECT_FALSE(auditAfter(fake.ui()).Written);
  EXPECT_EQ(fake.calls,
            (Calls{"status " + std::string(kAuditScanStatus), "repaint",
                   "status No se pudo analizar la configuración. Comprueba la carpeta y vuelve a "
                   "intentarlo.",
                   errorBox("Auditoría no realizada", scanned.Err.Message)}));
}

TEST_F(FlowsTest, AuditRefusesAnOlderVersionBeforeAskingForAPath) {
  installation(config, "2026.10.4", kUuid);
  // With no before path, the version is checked right after the scan and before the save dialog.
  // 2026.10.4 is below the threshold, so the audit is refused.
  EXPECT_FALSE(auditAfter(fake.ui()).Written);
  EXPECT_EQ(fake.calls,
            (Calls{"status " + std::string(kAuditScanStatus), "repaint",
                   "status La carpeta corresponde a una versión anterior. Comprueba la selección.",
                   errorBox("Versión anterior detectada",
                            "La carpeta indica Home Assistant 2026.10.4. Marketplace se incluye "
                            "desde 2026.11. Comprueba que seleccionaste la instalación "
                            "correcta.")}));
}

TEST_F(FlowsTest, AuditRefusesInventoriesOfDifferentInstallations) {
  installation(config, "2026.10.4", kOtherUuid);
  // The capture is made under the other fingerprint at 2026.10.4. The folder is then upgraded and
  // given this fingerprint in the short form.
  const std::string captured = captureNow();
  config.put(".HA_VERSION", "2026.11.0");
  config.put(".storage/core.uuid", std::string(R"({"data": {"uuid": ")") + kUuid + "\"}}");
  fake.before = captured;
  fake.savePath = out.path("report.html");
  EXPECT_FALSE(auditAfter(fake.ui()).Written);
  // Vetting passes and the scan runs, then the fingerprints are compared before any save dialog,
  // so the report path is never asked for.
  EXPECT_EQ(fake.calls,
            (Calls{"status Comprobando el inventario anterior...", "repaint",
                   "status " + std::string(kAuditScanStatus), "repaint",
                   "status Las capturas no corresponden a la misma instalación. Selecciona otro "
                   "inventario.",
                   errorBox("Instalaciones distintas",
                            "La captura corresponde a otra instancia de Home Assistant. "
                            "Selecciona el inventario correcto o deja su ruta vacía para una "
                            "auditoría sin comparación.")}));
  EXPECT_FALSE(exists(out.path("report.html")));
}

// The question asked when the capture carries no fingerprint; the fake's answerYes decides whether
// the comparison goes on.
const char* const kIdentityQuestion =
    "ask Identidad no verificable | El inventario no permite verificar automáticamente la "
    "identidad de esta instalación. ¿Has comprobado que pertenece al mismo Home Assistant? La "
    "comparación se marcará como no verificada.";

TEST_F(FlowsTest, UnverifiableIdentityAnsweredNoCancelsTheComparison) {
  // With an empty uuid no fingerprint file is written, so neither side can be verified.
  installation(config, "2026.10.4", "");
  const std::string captured = captureNow();
  config.put(".HA_VERSION", "2026.11.0");
  fake.before = captured;
  fake.savePath = out.path("report.html");
  // Answering no ends the audit with a cancel status, and no page is written.
  fake.answerYes = false;
  EXPECT_FALSE(auditAfter(fake.ui()).Written);
  EXPECT_EQ(fake.calls,
            (Calls{"status Comprobando el inventario anterior...", "repaint",
                   "status " + std::string(kAuditScanStatus), "repaint", kIdentityQuestion,
                   "status Comparación cancelada. Puedes seleccionar otro inventario."}));
  EXPECT_FALSE(exists(out.path("report.html")));
}

TEST_F(FlowsTest, UnverifiableIdentityAnsweredYesGivesAnUnverifiedComparison) {
  installation(config, "2026.10.4", "");
  const std::string captured = captureNow();
  config.put(".HA_VERSION", "2026.11.0");
  fake.before = captured;
  fake.answerYes = true;
  fake.savePath = out.path("report.html");
  // The braced value sets the report's JSON path, which is read back below.
  const AuditResult result = auditAfter(fake.ui(), {out.path("report.json")});
  ASSERT_TRUE(result.Written) << ::testing::PrintToString(fake.calls);
  // The question is the fifth call, after the vetting and scan pairs of status and repaint.
  ASSERT_GE(fake.calls.size(), 5u);
  EXPECT_EQ(fake.calls[4], kIdentityQuestion);
  // Answering yes gives a report marked as unverifiable on the page and IDENTITY_UNVERIFIED in the
  // JSON.
  EXPECT_NE(ReadAll(out.path("report.html")).find("no verificable"), std::string::npos);
  EXPECT_NE(ReadAll(out.path("report.json")).find("IDENTITY_UNVERIFIED"), std::string::npos);
}

TEST_F(FlowsTest, MatchingFingerprintsAskNothingAndAreNamedInTheReport) {
  installation(config, "2026.10.4", kUuid);
  const std::string captured = captureNow();
  config.put(".HA_VERSION", "2026.11.0");
  fake.before = captured;
  fake.savePath = out.path("report.html");
  ASSERT_TRUE(auditAfter(fake.ui()).Written) << ::testing::PrintToString(fake.calls);
  // No call starts with "ask ", because matching fingerprints need no question.
  for (const std::string& call : fake.calls) {
    EXPECT_NE(call.rfind("ask ", 0), 0u) << call;
  }
  const std::string page = ReadAll(out.path("report.html"));
  EXPECT_NE(page.find("huellas coinciden"), std::string::npos);
  // The page names the capture file it compared with.
  EXPECT_NE(page.find("antes_20261105_102030_000000000.json"), std::string::npos);
}

TEST_F(FlowsTest, CancelledSaveDialogWritesNothing) {
  installation(config, "2026.11.0", kUuid);
  // An empty save path is how the fake stands for a cancelled dialog. The dialog had offered a
  // name built from the report stamp and an html filter.
  fake.savePath = "";
  EXPECT_FALSE(auditAfter(fake.ui()).Written);
  EXPECT_EQ(fake.calls, (Calls{"status " + std::string(kAuditScanStatus), "repaint",
                               "save Guardar informe en una carpeta local | "
                               "informe_marketplace_20261105_102030.html | html",
                               "status Guardado cancelado. No se ha creado ningún informe."}));
}

TEST_F(FlowsTest, RefusedReportLocationsStopBeforeTheAnalysis) {
  installation(config, "2026.11.0", kUuid);
  // A taken name and a path inside the configuration are both refused, each with its reason as the
  // box body.
  out.put("taken.html", "old");
  const std::string inside = config.path("informe.html");
  const Error insideError = CheckOutputOutsideConfig(inside, config.root());
  ASSERT_TRUE(Failed(insideError));
  const std::pair<std::string, std::string> cases[] = {
      {out.path("taken.html"), "el archivo ya existe; elige otro nombre"},
      {inside, insideError.Message},
  };
  for (const auto& [path, body] : cases) {
    fake.calls.clear();
    fake.savePath = path;
    EXPECT_FALSE(auditAfter(fake.ui()).Written);
    // Four calls: the scan status, the repaint, the save dialog and the refusal. No later status
    // replaces the scan text.
    ASSERT_EQ(fake.calls.size(), 4u) << ::testing::PrintToString(fake.calls);
    EXPECT_EQ(fake.calls[3], errorBox("Ubicación no permitida", body));
    EXPECT_EQ(fake.status, kAuditScanStatus);
  }
  // The taken file keeps its content, and nothing appears inside the configuration.
  EXPECT_EQ(ReadAll(out.path("taken.html")), "old");
  EXPECT_FALSE(exists(inside));
}

TEST_F(FlowsTest, RefusedJsonLocationStopsBeforeThePageIsWritten) {
  installation(config, "2026.11.0", kUuid);
  out.put("taken.json", "old");
  fake.savePath = out.path("report.html");
  // The JSON path is checked before the page is written, so its refusal leaves no page behind.
  EXPECT_FALSE(auditAfter(fake.ui(), {out.path("taken.json")}).Written);
  EXPECT_EQ(fake.calls.back(),
            errorBox("Ubicación no permitida", "el archivo ya existe; elige otro nombre"));
  EXPECT_FALSE(exists(out.path("report.html")));
}

TEST_F(FlowsTest, SuccessfulAuditShowsVerdictCountersAndPathThenOpensThePage) {
  installation(config, "2026.11.0", kUuid);
  const std::string path = out.path("report.html");
  fake.savePath = path;
  const AuditResult result = auditAfter(fake.ui(), {out.path("report.json")});
  ASSERT_TRUE(result.Written) << ::testing::PrintToString(fake.calls);

  // The expected report is computed separately from the same folder with no before snapshot, so
  // the verdict and counts can be compared with what the flow shows.
  const Report expected = Analyze(nullptr, Scan(FolderSource(), config.root()).Value);
  const auto count = [&expected](Level level) { return CountOf(expected.Counts, level); };
  EXPECT_EQ(result.Errors, count(Level::Error));
  EXPECT_EQ(result.Warnings, count(Level::Warning));
  // The status holds the verdict, the error and warning counts, the number of manual guides and
  // the path, joined by \r\n. A box then announces the save, and the page is opened.
  EXPECT_EQ(fake.calls,
            (Calls{"status " + std::string(kAuditScanStatus), "repaint",
                   "save Guardar informe en una carpeta local | "
                   "informe_marketplace_20261105_102030.html | html",
                   "status " + expected.Verdict + "\r\n\r\nErrores detectados por el auditor: " +
                       std::to_string(count(Level::Error)) +
                       "\r\nAdvertencias: " + std::to_string(count(Level::Warning)) +
                       "\r\nGuías opcionales (no son problemas): " +
                       std::to_string(expected.ManualChecks.size()) + "\r\n\r\n" + path +
                       "\r\n\r\nLas guías manuales no significan que estos componentes hayan "
                       "fallado.",
                   infoBox("Informe guardado",
                           "Informe guardado en:\n" + path + "\n\nSe abrirá en el navegador."),
                   "page " + path}));
  // The JSON is the same report: its verdict and counters.
  boost::system::error_code ec;
  // Parsing with an error code makes bad JSON fail the assertion instead of throwing.
  const boost::json::value json = boost::json::parse(ReadAll(out.path("report.json")), ec);
  ASSERT_FALSE(ec) << ec.message();
  EXPECT_EQ(json.at("verdict").as_string(), expected.Verdict);
  // to_number reads the counter whatever JSON number form it was written in.
  EXPECT_EQ(json.at("counts").at("error").to_number<std::int64_t>(), count(Level::Error));
  EXPECT_EQ(json.at("counts").at("warning").to_number<std::int64_t>(), count(Level::Warning));
  EXPECT_NE(ReadAll(path).find("<html"), std::string::npos);
}

TEST_F(FlowsTest, PageThatCannotBeOpenedIsNamedInASecondBox) {
  installation(config, "2026.11.0", kUuid);
  const std::string path = out.path("report.html");
  fake.savePath = path;
  // With this open result the flow treats the opening as failed and, after the page call, shows a
  // second box naming the file to open by hand.
  fake.openResult = 31;
  ASSERT_TRUE(auditAfter(fake.ui()).Written);
  EXPECT_EQ(fake.calls.back(),
            infoBox("Informe guardado", "Abre este archivo con el navegador: " + path));
  EXPECT_EQ(fake.calls[fake.calls.size() - 2], "page " + path);
  EXPECT_TRUE(exists(path));
}

// ---------------------------------------------------------------------------------------------
// Export

TEST_F(FlowsTest, ExportWithoutACaptureInThisRunIsRefused) {
  // The state holds no capture path, so export refuses before touching any folder.
  EXPECT_FALSE(exportSnapshot(fake.ui(), state));
  EXPECT_EQ(fake.calls, Calls{errorBox("Sin captura", "Primero guarda un inventario.")});
}

TEST_F(FlowsTest, ExportCopiesTheLastCaptureByteForByte) {
  installation(config, "2026.10.4", kUuid);
  const std::string captured = captureNow();
  fake.calls.clear();
  // The copy takes the "copia_inventario_" prefix with the same stamp, in the application folder,
  // and the status is left as it was.
  EXPECT_TRUE(exportSnapshot(fake.ui(), state));
  const std::string copy = inApp("copia_inventario_20261105_102030_000000000.json");
  EXPECT_EQ(fake.calls, Calls{infoBox("Copia guardada", copy)});
  EXPECT_EQ(ReadAll(copy), ReadAll(captured));
  EXPECT_FALSE(ReadAll(copy).empty());
  EXPECT_EQ(fake.status, "previous status");

  // A second export within the same second finds its name taken.
  fake.calls.clear();
  // Within the same second the copy gets the same name, so it is refused, and the state keeps
  // pointing at the capture.
  EXPECT_FALSE(exportSnapshot(fake.ui(), state));
  EXPECT_EQ(fake.calls,
            Calls{errorBox("Ubicación no válida", "el archivo ya existe; elige otro nombre")});
  EXPECT_EQ(state.lastSavedSnapshot, captured);
}

TEST_F(FlowsTest, ExportRefusalsNameTheirStep) {
  installation(config, "2026.10.4", kUuid);
  const std::string captured = captureNow();

  // An empty folder box is refused first, just as in capture and audit.
  fake.folder = "";
  EXPECT_FALSE(exportSnapshot(fake.ui(), state));
  EXPECT_EQ(fake.calls.back(),
            errorBox("Carpeta CONFIG", "selecciona o escribe la ruta de la carpeta config"));

  fake.folder = config.root();
  // A probe file in the first level makes the folder check refuse, titled as an invalid location.
  // It is removed afterwards so the next step can reach the read.
  local.put("QuillmereHub/.auditor-check-not-created", "");
  EXPECT_FALSE(exportSnapshot(fake.ui(), state));
  EXPECT_EQ(fake.calls.back(),
            errorBox("Ubicación no válida",
                     local.path("QuillmereHub") + ": el archivo ya existe; elige otro nombre"));
  fs::remove(PathFromUtf8(local.path("QuillmereHub/.auditor-check-not-created")));

  // With the capture deleted, reading it fails: one box titled as unreadable, and no copy is
  // created.
  fs::remove(PathFromUtf8(captured));
  fake.calls.clear();
  EXPECT_FALSE(exportSnapshot(fake.ui(), state));
  ASSERT_EQ(fake.calls.size(), 1u);
  EXPECT_EQ(fake.calls[0].rfind("msgbox No se pudo leer | ", 0), 0u) << fake.calls[0];
  EXPECT_FALSE(exists(inApp("copia_inventario_20261105_102030_000000000.json")));
}

// A front end that runs long steps later, as the window does on its worker thread.
struct DeferredSteps {
  // Each entry pairs a long work step with the continuation that runs after it, kept in the order
  // they were handed over.
  std::deque<std::pair<std::function<void()>, std::function<void()>>> pending;
  std::size_t run = 0;
  // Becomes true once any work step grows the list of calls, meaning the UI was touched where the
  // window would be on its worker thread.
  bool uiTouchedInWork = false;

  void install(Ui& ui) {
    // Replaces runLong so that nothing runs until drain. The flow returns to its caller as soon as
    // it hands over the first step.
    ui.runLong = [this](std::function<void()> work, std::function<void()> then) {
      pending.emplace_back(std::move(work), std::move(then));
    };
  }
  // Runs every step and its continuation; `calls` must not grow while a step works.
  void drain(const std::vector<std::string>& calls) {
    while (!pending.empty()) {
      // Each step is taken out and popped before it runs, so the steps its continuation queues are
      // picked up by the same loop.
      auto [work, then] = std::move(pending.front());
      pending.pop_front();
      const std::size_t before = calls.size();
      work();
      uiTouchedInWork = uiTouchedInWork || calls.size() != before;
      ++run;
      then();
    }
  }
};

// Replaces every occurrence of `from` in each call. The search resumes after the inserted text, so
// a `to` that contains `from` is not replaced again; with /a→/b, "page /a" becomes "page /b".
std::vector<std::string> replaced(std::vector<std::string> calls, const std::string& from,
                                  const std::string& to) {
  for (std::string& c : calls)
    for (std::size_t at = c.find(from); at != std::string::npos; at = c.find(from, at + to.size()))
      c.replace(at, from.size(), to);
  return calls;
}

TEST_F(FlowsTest, LongStepsRunLaterTouchNoPrimitiveAndKeepTheCallsInOrder) {
  installation(config, "2026.10.4", kUuid);
  DeferredSteps steps;
  Ui ui = fake.ui();
  steps.install(ui);
  int captureDone = 0;
  bool saved = false;
  // StartCapture returns as soon as the first long step is queued.
  StartCapture(ui, state, [&](bool ok) {
    ++captureDone;
    saved = ok;
  });
  // Returned at the scan: only the texts before it were shown.
  EXPECT_EQ(fake.calls, (Calls{"status " + std::string(kCaptureScanStatus), "repaint"}));
  EXPECT_EQ(captureDone, 0);
  // Draining runs the scan, the inventory text check and the write, and their continuations show
  // the summary and the export button.
  steps.drain(fake.calls);
  EXPECT_EQ(steps.run, 3u); // the scan, the check of the inventory text, the write
  EXPECT_EQ(captureDone, 1);
  EXPECT_TRUE(saved);
  EXPECT_FALSE(steps.uiTouchedInWork);
  EXPECT_FALSE(fake.stages.empty());
  ASSERT_EQ(state.lastSavedSnapshot, capturedName());
  // Four calls in all: the two before the scan, the summary status and the export button.
  ASSERT_EQ(fake.calls.size(), 4u);
  EXPECT_EQ(fake.calls[3], "show export");

  // The audit against that capture, once in place and once with later steps: the same calls.
  installation(config, "2026.11.0", kUuid);
  fake.before = state.lastSavedSnapshot;
  fake.calls.clear();
  fake.savePath = out.path("en_el_acto.html");
  // The audit run in place gives the reference list of calls.
  ASSERT_TRUE(auditAfter(fake.ui()).Written) << ::testing::PrintToString(fake.calls);
  const Calls inPlace = fake.calls;

  fake.calls.clear();
  fake.savePath = out.path("despues.html");
  Ui later = fake.ui();
  DeferredSteps auditSteps;
  auditSteps.install(later);
  AuditResult result;
  int auditDone = 0;
  // Empty options mean the before path comes from `fake.before`, which was set to the capture
  // above.
  StartAudit(later, {}, [&](const AuditResult& r) {
    ++auditDone;
    result = r;
  });
  EXPECT_EQ(auditDone, 0);
  auditSteps.drain(fake.calls);
  EXPECT_EQ(auditSteps.run, 3u); // the vetting, the scan, the analysis and writing
  EXPECT_EQ(auditDone, 1);
  EXPECT_TRUE(result.Written);
  EXPECT_FALSE(auditSteps.uiTouchedInWork);
  // The report path is the only allowed difference between the two runs, so it is replaced before
  // comparing.
  EXPECT_EQ(replaced(fake.calls, out.path("despues.html"), out.path("en_el_acto.html")), inPlace);

  // The export: one step, then its box.
  fake.calls.clear();
  Ui exportUi = fake.ui();
  DeferredSteps exportSteps;
  exportSteps.install(exportUi);
  bool written = false;
  // Export queues its copy and shows nothing until that step has run.
  StartExport(exportUi, state, [&](bool ok) { written = ok; });
  EXPECT_TRUE(fake.calls.empty());
  exportSteps.drain(fake.calls);
  EXPECT_EQ(exportSteps.run, 1u);
  EXPECT_TRUE(written);
  EXPECT_FALSE(exportSteps.uiTouchedInWork);
  ASSERT_EQ(fake.calls.size(), 1u);
  EXPECT_EQ(fake.calls[0].rfind("msgbox Copia guardada | ", 0), 0u) << fake.calls[0];
}

// How many regular files lie anywhere under `root`.
int filesUnder(const std::string& root) {
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(PathFromUtf8(root)))
    files += e.is_regular_file() ? 1 : 0;
  return files;
}

// The calls `calls` followed by `next`.
Calls operator+(Calls calls, const std::string& next) {
  // Lets an expected list be written as a shared prefix plus one final call.
  calls.push_back(next);
  return calls;
}

TEST_F(FlowsTest, StopAskedDuringAnActionEndsItBeforeAnythingIsCreated) {
  installation(config, "2026.10.4", kUuid);
  ConfigDir updated;
  installation(updated, "2026.11.0", kUuid);
  const std::string captureStopped =
      "status Captura detenida: no se ha guardado ningún inventario.";
  const std::string auditStopped = "status Auditoría detenida: no se ha generado ningún informe.";
  struct Case {
    const char* name;
    bool audit;
    std::string before; // the before-inventory named on the audit screen
    int stopAfterStep;  // the stop comes once this many long steps have worked; 0: at the first
                        // stage of the scan; -N: when the Nth step is handed over, before it works
    Calls calls;
    bool oneStage; // only the stage before the stop was told
  };
  const Calls captureScan = {"status " + std::string(kCaptureScanStatus), "repaint"};
  const Calls auditScan = {"status " + std::string(kAuditScanStatus), "repaint"};
  const std::string saveDialog = "save Guardar informe en una carpeta local | "
                                 "informe_marketplace_20261105_102030.html | html";
  // Each case stops at a different point and expects only the calls up to that point plus the
  // stopped status. For example, -3 raises the stop as the capture's third step, the write, is
  // handed over, before it works.
  const std::vector<Case> cases = {
      {"capture, at the first stage", false, "", 0, captureScan + captureStopped, true},
      {"capture, while its inventory is checked", false, "", 2, captureScan + captureStopped,
       false},
      {"capture, before its write", false, "", -3, captureScan + captureStopped, false},
      {"audit, at the first stage", true, "", 0, auditScan + auditStopped, true},
      {"audit, while the before-inventory is vetted", true, out.path("antes.json"), 1,
       Calls{"status Comprobando el inventario anterior...", "repaint"} + auditStopped, false},
      {"audit, during the analysis", true, "", -2, auditScan + saveDialog + auditStopped, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeUi ui = fake;
    ui.folder = c.audit ? updated.root() : config.root();
    ui.before = c.before;
    ui.savePath = out.path("informe.html");
    bool stop = false;
    int steps = 0;
    Ui u = ui.ui();
    // The flows poll stopRequested, and `stop` flips at the point the case chooses.
    u.stopRequested = [&stop] { return stop; };
    if (c.stopAfterStep == 0) {
      // Wraps the fake's progress callback so that the first stage is still recorded before the
      // stop is raised.
      u.scanProgress = [&stop, inner = u.scanProgress](std::string_view stage) {
        inner(stage);
        stop = true;
      };
    }
    // Runs each step at once. The stop is raised before the step when its number equals
    // -stopAfterStep, and after it when its number equals stopAfterStep.
    u.runLong = [&](const std::function<void()>& work, const std::function<void()>& then) {
      if (++steps == -c.stopAfterStep) stop = true;
      work();
      if (steps == c.stopAfterStep) stop = true;
      then();
    };
    int done = 0;
    bool succeeded = true;
    if (c.audit) {
      StartAudit(u, {}, [&](const AuditResult& r) {
        ++done;
        succeeded = r.Written;
      });
    } else {
      FlowState fresh;
      StartCapture(u, fresh, [&](bool saved) {
        ++done;
        succeeded = saved;
      });
      // With this runLong the capture has already finished by now, and its fresh state holds no
      // path.
      EXPECT_EQ(fresh.lastSavedSnapshot, "");
    }
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(succeeded);
    EXPECT_EQ(ui.calls, c.calls);
    // A stop at the first stage lets only one stage through. Every other stop except during
    // vetting (step 1 of an audit with a before file, where no scan runs) comes after the whole
    // scan.
    if (c.oneStage) {
      EXPECT_EQ(ui.stages.size(), 1u) << ::testing::PrintToString(ui.stages);
    } else if (c.stopAfterStep != 1) {
      EXPECT_GT(ui.stages.size(), 1u) << "the whole scan ran";
    }
    // No inventory, no page: the application folder may exist, but holds no file.
    EXPECT_EQ(filesUnder(local.root()), 0) << local.listing();
    EXPECT_FALSE(exists(out.path("informe.html")));
  }
}

TEST_F(FlowsTest, IncompleteCaptureWithLaterStepsStopsAfterTheCheckAndCreatesNothing) {
  installation(config, "2026.10.4", kUuid);
  // Without the resources file the capture is incomplete; the run in place gives the reference
  // calls.
  fs::remove(config.path(".storage/lovelace_resources"));
  FakeUi inPlaceUi = fake;
  FlowState inPlaceState;
  EXPECT_FALSE(captureBefore(inPlaceUi.ui(), inPlaceState));

  DeferredSteps steps;
  Ui ui = fake.ui();
  steps.install(ui);
  int done = 0;
  bool saved = true;
  StartCapture(ui, state, [&](bool ok) {
    ++done;
    saved = ok;
  });
  steps.drain(fake.calls);
  // The write is never handed over, so only two steps run.
  EXPECT_EQ(steps.run, 2u); // the scan and the check; no write is started
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(saved);
  EXPECT_FALSE(steps.uiTouchedInWork);
  EXPECT_EQ(fake.calls, inPlaceUi.calls);
  ASSERT_EQ(fake.calls.size(), 4u) << ::testing::PrintToString(fake.calls);
  EXPECT_EQ(fake.calls[3].rfind("msgbox Captura incompleta | ", 0), 0u) << fake.calls[3];
  // Not even the application folder is created.
  EXPECT_FALSE(exists(local.path("QuillmereHub")));
}

} // namespace

} // namespace corvanto
