// The newest usable capture as the before-inventory, the report's page and JSON written together,
// and folder content kept on its line in messages.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/file_io.h"
#include "base/utf8.h"
#include "fake_ui.h"
#include "flow_fixtures.h"
#include "flows/flows.h"
#include "flows/flows_internal.h"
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

// The error-code overload turns a missing or unreachable path into false instead of an exception.
// The UTF-8 text is converted to a platform path first.
bool exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(PathFromUtf8(path), ec);
}

// Builds the same text the fake UI records for a message box: title, body and the trailing code,
// 64 for information boxes and 16 for error boxes.
std::string infoBox(const std::string& title, const std::string& body) {
  return "msgbox " + title + " | " + body + " | 64";
}
std::string errorBox(const std::string& title, const std::string& body) {
  return "msgbox " + title + " | " + body + " | 16";
}

// The reason given for a capture file whose JSON cannot be read; several tests below expect it
// word for word.
const std::string kDamaged = "el archivo JSON está dañado o incompleto; selecciona otro inventario";
// Title of the information box shown for each capture that is skipped while the newest usable one
// is sought.
const std::string kPassedOver = "Inventario ANTES omitido";

// Audits that take the newest usable capture from the application folder. Configuration, local
// application data and output are separate temporary folders, so a report never lands beside the
// captures.
class LatestTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The fake UI answers every prompt from these fields: the folder box, the local application
    // folder, a fixed clock and the path the save dialog returns.
    fake.folder = config.root();
    fake.localAppData = local.root();
    fake.now = testing_support::SampleLocalTime();
    fake.savePath = out.path("informe.html");
  }
  std::string inApp(const std::string& name) const {
    return local.path("QuillmereHub/Corvanto/" + name);
  }
  // A capture of the folder as it is now, stamped on 5 November 2026 at 10:00 plus `minute`.
  std::string captureAt(int minute) {
    // Works on a copy so the changed clock and the capture's own calls stay out of `fake.calls`,
    // which the tests compare afterwards. Different minutes give different file names, so the
    // captures sort by age.
    FakeUi capture = fake;
    capture.now.tm_hour = 10;
    capture.now.tm_min = minute;
    capture.now.tm_sec = 0;
    FlowState state;
    // A failed capture is recorded, but its empty path is still returned and the test goes on to
    // fail at its later checks.
    EXPECT_TRUE(captureBefore(capture.ui(), state)) << ::testing::PrintToString(capture.calls);
    return state.lastSavedSnapshot;
  }
  void uuid(const std::string& id) {
    // Rewrites the fingerprint file in a short form holding only the data object; captures and
    // audits after this read it as the folder's new fingerprint.
    config.put(".storage/core.uuid", R"({"data": {"uuid": ")" + id + "\"}}");
  }
  // The audit with the newest usable capture, after the update.
  AuditResult auditLatest() {
    // The version is raised first because the audit refuses a folder that still reports a version
    // below the threshold.
    config.put(".HA_VERSION", "2026.11.0");
    AuditOptions options;
    // Makes the audit search the application folder for the newest capture instead of reading a
    // path from the before box.
    options.BeforeLatest = true;
    return auditAfter(fake.ui(), options);
  }
  // The calls from the scan's status on, and those before it.
  static Calls from(const Calls& calls, const std::string& start) {
    // Linear search for the first call equal to `start`: calls {a, S, b} with start S give {S, b}.
    // A missing start gives an empty list, so the comparisons that follow fail visibly.
    for (std::size_t i = 0; i < calls.size(); ++i) {
      if (calls[i] == start) return Calls(calls.begin() + static_cast<long>(i), calls.end());
    }
    return {};
  }

  ConfigDir config;
  ConfigDir local;
  ConfigDir out;
  FakeUi fake;
};

const std::string kAuditScanStatus =
    "status Analizando el estado actual... No se modificará Home Assistant.";

TEST_F(LatestTest, CapturesThatCannotBeUsedAreNamedAndPassedOver) {
  installation(config, "2026.10.4", kUuid);
  // A valid capture stamped 10:00. The damaged file stamped 11:00 sorts after it, so it is tried
  // first and then passed over.
  const std::string good = captureAt(0);
  const std::string broken = inApp("antes_20261105_110000_000000000.json");
  // Truncated JSON is reported in an information box rather than an error box, and the search goes
  // on to the next capture.
  local.put("QuillmereHub/Corvanto/antes_20261105_110000_000000000.json", "{\"schema\": 4,");
  // Not capture names, though they sort after every capture: a copy named by hand, a temporary
  // file a killed capture left, a folder.
  local.put("QuillmereHub/Corvanto/antes_copia_seguridad.json", ReadAll(good))
      .put("QuillmereHub/Corvanto/.antes_20261105_120000_000000000.json.tmp-0123456789ab", "{")
      .mkdirs("QuillmereHub/Corvanto/antes_20991231_000000_000000000.json");
  // The three names that are not captures get no box at all. Only the 11:00 file is named before
  // the scan starts.
  const AuditResult result = auditLatest();
  ASSERT_TRUE(result.Written) << ::testing::PrintToString(fake.calls);
  const Calls expected = {"status Comprobando el inventario anterior...", "repaint",
                          infoBox(kPassedOver, broken + " no se puede usar: " + kDamaged),
                          kAuditScanStatus, "repaint"};
  // Only the first five calls are fixed; whatever the audit shows after the scan is covered by
  // other tests.
  EXPECT_EQ(Calls(fake.calls.begin(), fake.calls.begin() + 5), expected)
      << ::testing::PrintToString(fake.calls);
  const std::string page = ReadAll(out.path("informe.html"));
  // The page names the 10:00 capture it compared against and says the fingerprints matched.
  EXPECT_NE(page.find("antes_20261105_100000_000000000.json"), std::string::npos);
  EXPECT_NE(page.find("huellas coinciden"), std::string::npos);
}

TEST_F(LatestTest, ACaptureOfAnotherInstallationIsPassedOverOnceTheFolderIsScanned) {
  installation(config, "2026.10.4", kUuid);
  // This gives three files: a 10:00 capture of this installation, a 10:30 capture of another, and
  // an empty 10:15 file between them. The folder then takes back the first fingerprint.
  captureAt(0);
  uuid(kOtherUuid);
  const std::string other = captureAt(30);
  // Between the two, a capture that cannot be used: named once the next one is looked for.
  const std::string broken = inApp("antes_20261105_101500_000000000.json");
  local.put("QuillmereHub/Corvanto/antes_20261105_101500_000000000.json", "");
  uuid(kUuid);
  // Both boxes come after the scan status, because the 10:30 capture can only be judged foreign
  // once the scan has read the current fingerprint.
  ASSERT_TRUE(auditLatest().Written) << ::testing::PrintToString(fake.calls);
  const Calls expected = {
      kAuditScanStatus, "repaint",
      infoBox(kPassedOver, other +
                               " corresponde a otra instalación de Home Assistant: su huella no "
                               "coincide con la de la carpeta actual"),
      infoBox(kPassedOver, broken + " no se puede usar: " + kDamaged)};
  // The scan status anchors the comparison; the vetting calls before it are not under test here.
  const Calls afterScan = from(fake.calls, kAuditScanStatus);
  ASSERT_GE(afterScan.size(), expected.size()) << ::testing::PrintToString(fake.calls);
  // Compares only the first four calls from the scan on: the scan status, its repaint and the two
  // passed-over boxes, in that order.
  EXPECT_EQ(Calls(afterScan.begin(), afterScan.begin() + 4), expected)
      << ::testing::PrintToString(fake.calls);
  const std::string page = ReadAll(out.path("informe.html"));
  EXPECT_NE(page.find("antes_20261105_100000_000000000.json"), std::string::npos);
  EXPECT_NE(page.find("huellas coinciden"), std::string::npos);
}

TEST_F(LatestTest, WhenOnlyOtherInstallationsRemainTheComparisonIsRefusedAsBefore) {
  // Both captures carry the other fingerprint, and then the folder is switched to this one, so no
  // capture matches.
  installation(config, "2026.10.4", kOtherUuid);
  captureAt(0);
  const std::string newer = captureAt(30);
  uuid(kUuid);
  // Only the newest foreign capture is named. The older one gets no box, and the refusal is the
  // same status and error box given when a foreign file is named directly.
  EXPECT_FALSE(auditLatest().Written);
  const Calls expected = {
      kAuditScanStatus, "repaint",
      infoBox(kPassedOver, newer +
                               " corresponde a otra instalación de Home Assistant: su huella no "
                               "coincide con la de la carpeta actual"),
      "status Las capturas no corresponden a la misma instalación. Selecciona otro inventario.",
      errorBox("Instalaciones distintas",
               "La captura corresponde a otra instancia de Home Assistant. Selecciona el "
               "inventario correcto o deja su ruta vacía para una auditoría sin comparación.")};
  EXPECT_EQ(from(fake.calls, kAuditScanStatus), expected) << ::testing::PrintToString(fake.calls);
  // The refused comparison writes no page, even though SetUp gave the save dialog a path.
  EXPECT_FALSE(exists(out.path("informe.html")));
}

TEST_F(LatestTest, WithoutAUsableCaptureTheAuditStopsBeforeTheScan) {
  // No capture is taken through the flow here; the files are written by hand with contents that
  // cannot be used.
  installation(config, "2026.10.4", kUuid);
  const std::string status = "status No se pudo leer el inventario. Selecciona otro archivo y "
                             "vuelve a intentarlo. No se ha generado ningún informe.";
  // One capture: its own refusal, as when the file is named.
  local.put("QuillmereHub/Corvanto/antes_20261105_100000_000000000.json", "");
  // With one candidate, the audit shows the same status and box as when that file is named in the
  // before box, and the scan never starts.
  EXPECT_FALSE(auditLatest().Written);
  EXPECT_EQ(fake.calls, (Calls{"status Comprobando el inventario anterior...", "repaint", status,
                               errorBox("Captura anterior no válida", kDamaged)}));
  // Several: each named with its reason.
  local.put("QuillmereHub/Corvanto/antes_20261105_110000_000000000.json", "[]");
  // Clearing the calls keeps the first audit's records out of the count of four.
  fake.calls.clear();
  EXPECT_FALSE(auditLatest().Written);
  ASSERT_EQ(fake.calls.size(), 4u) << ::testing::PrintToString(fake.calls);
  // rfind at position 0 works as a starts-with test. The box names both inventories, newest first,
  // each on its own "- " line.
  EXPECT_EQ(fake.calls[3].rfind("msgbox Captura anterior no válida | no se puede usar ninguno de "
                                "los 2 inventarios ANTES guardados:\n- " +
                                    inApp("antes_20261105_110000_000000000.json") +
                                    ": tipo de dato no válido",
                                0),
            0u)
      << fake.calls[3];
  EXPECT_NE(
      fake.calls[3].find("\n- " + inApp("antes_20261105_100000_000000000.json") + ": " + kDamaged),
      std::string::npos)
      << fake.calls[3];
  // SetUp gave a save path, so the missing page shows the audit stopped before writing anything.
  EXPECT_FALSE(exists(out.path("informe.html")));
}

// ---------------------------------------------------------------------------------------------
// The report's page and JSON

class ReportFilesTest : public ::testing::Test {
protected:
  // The JSON goes in a subfolder of the page's folder, so a test can refuse that folder, or point
  // at one that does not exist, without touching the page's folder.
  void SetUp() override {
    out.mkdirs("json");
    page = out.path("informe.html");
    json = out.path("json/informe.json");
  }
  // Writes the report of an empty after snapshot with no before snapshot. The optional check
  // receives chains of folder identities and refuses by returning an error; an empty Error lets
  // the write go on.
  flows_internal::WrittenReport write(const FolderCheck& check = {}) {
    Snapshot after;
    // Only the storage flag is set; everything else in the snapshot stays empty.
    after.StorageVisible = true;
    return flows_internal::writeReport(flows_internal::reportOf(nullptr, after),
                                       {page, json, false, check});
  }
  ConfigDir out;
  std::string page;
  std::string json;
};

TEST_F(ReportFilesTest, PageAndJsonAppearTogether) {
  const flows_internal::WrittenReport written = write();
  // Failed tells a real error apart from the empty Error{} that stands for success.
  EXPECT_FALSE(Failed(written.PageError)) << written.PageError.Message;
  EXPECT_FALSE(Failed(written.JsonError)) << written.JsonError.Message;
  EXPECT_TRUE(exists(page));
  // The JSON is checked only for its verdict key, enough to show the file was written in full.
  EXPECT_NE(ReadAll(json).find("\"verdict\""), std::string::npos);
}

TEST_F(ReportFilesTest, AJsonThatCannotBeWrittenLeavesNoPageAndNamesBothFiles) {
  // The JSON's folder does not exist, so its file cannot be created, and the page must not be left
  // standing without it.
  json = out.path("no-existe/informe.json");
  const flows_internal::WrittenReport written = write();
  EXPECT_FALSE(Failed(written.PageError));
  // The message begins with the JSON path and the creation failure, then says the page was not
  // saved either.
  EXPECT_EQ(written.JsonError.Message.rfind("no se puede guardar el JSON del informe en " + json +
                                                ": no se puede crear el archivo: ",
                                            0),
            0u)
      << written.JsonError.Message;
  EXPECT_NE(written.JsonError.Message.find("; tampoco se ha guardado " + page), std::string::npos)
      << written.JsonError.Message;
  EXPECT_FALSE(exists(page));
  // No temporary file is left behind; temporary names contain "tmp-", as the stray capture file in
  // the first test shows.
  EXPECT_EQ(out.listing().find("tmp-"), std::string::npos) << out.listing();
}

TEST_F(ReportFilesTest, AJsonThatCannotBeNamedTakesBackThePageAlreadyNamed) {
  // The JSON's folder is refused only when its file is about to be named: the page has its name
  // by then.
  const ObjectIdentity jsonFolder = IdentityOf(out.path("json")).Value;
  int jsonChecks = 0;
  const Error refusal = MakeError(ErrKind::Refused, "carpeta rechazada");
  const flows_internal::WrittenReport written =
      write([&](const std::vector<ObjectIdentity>& chain) {
        // Because of the &&, the counter moves only for chains that start at the JSON folder, so
        // checks of other folders do not advance it. The first JSON-folder check passes and the
        // second refuses.
        return chain.front() == jsonFolder && ++jsonChecks == 2 ? refusal : Error{};
      });
  // The message gives the refusal, then says the page was withdrawn so that the report does not
  // stand without its JSON.
  EXPECT_EQ(written.JsonError.Message, "no se puede guardar el JSON del informe en " + json +
                                           ": carpeta rechazada; se ha retirado " + page +
                                           " para no dejar el informe sin su JSON");
  // The page that already had its name is gone again, and no JSON was written.
  EXPECT_FALSE(exists(page));
  EXPECT_FALSE(exists(json));
  EXPECT_EQ(out.listing().find("tmp-"), std::string::npos) << out.listing();
}

TEST_F(ReportFilesTest, APageThatCannotBeWrittenLeavesNoJsonAndNamesBothFiles) {
  // An existing page is never overwritten. The writer refuses with an Exists error and writes no
  // JSON either.
  out.put("informe.html", "de antes");
  const flows_internal::WrittenReport written = write();
  EXPECT_EQ(written.PageError.Kind, ErrKind::Exists);
  EXPECT_EQ(written.PageError.Message.rfind("no se puede guardar " + page + ": ", 0), 0u)
      << written.PageError.Message;
  EXPECT_NE(written.PageError.Message.find("; tampoco se ha guardado " + json), std::string::npos);
  // The old page keeps its content.
  EXPECT_EQ(ReadAll(page), "de antes");
  EXPECT_FALSE(exists(json));
}

// ---------------------------------------------------------------------------------------------
// Folder content in messages

TEST(FolderContentInMessages, AVersionHoldingALineBreakStaysOnItsLine) {
  // A version text holding a line break, with a second line that looks like a separate status
  // message.
  ConfigDir config;
  ConfigDir local;
  installation(config, "2026.11.0\nListo: captura guardada sin problemas", kUuid);
  FakeUi fake;
  fake.folder = config.root();
  fake.localAppData = local.root();
  fake.now = testing_support::SampleLocalTime();
  FlowState state;
  // The first line reads as 2026.11.0, at or above the threshold, so the capture is refused.
  EXPECT_FALSE(captureBefore(fake.ui(), state));
  ASSERT_FALSE(fake.calls.empty());
  // The line break appears escaped as \x0a inside the box, so the folder's text stays on the line
  // where it is quoted.
  EXPECT_EQ(fake.calls.back(),
            errorBox("Versión ya actualizada",
                     "La carpeta indica Home Assistant 2026.11.0\\x0aListo: captura guardada sin "
                     "problemas. No es correcto guardarla como captura ANTES. Pulsa Volver y "
                     "elige SÍ para auditar la instalación actual."));
}

} // namespace

} // namespace corvanto
