// The screen model both front ends drive: what the audit screen offers, and the status an action
// leaves when it ends without its result.
#include "flows/screens.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_ui.h"
#include "flows/screen_texts.h"
#include "support/config_dir.h"

namespace corvanto {

namespace {

using testing_support::ConfigDir;
using testing_support::FakeUi;
using Calls = std::vector<std::string>;
namespace t = screen_texts;

const std::string kCaptureScanStatus =
    "Analizando el estado previo... Esta operación es de solo lectura.";
const std::string kAuditScanStatus =
    "Analizando el estado actual... No se modificará Home Assistant.";

class ScreensTest : public ::testing::Test {
protected:
  void SetUp() override {
    fake.folder = config.root();
    fake.localAppData = local.root();
    fake.now = testing_support::SampleLocalTime();
    fake.status = "previous status";
  }

  ConfigDir config;
  ConfigDir local;
  ConfigDir out;
  FakeUi fake;
  FlowState state;
};

} // namespace

TEST(CaptureSavedAt, ReadsTheTimeOfACaptureFromItsName) {
  const struct {
    const char* Path;
    const char* Saved;
  } cases[] = {
      {"C:\\Users\\ana\\AppData\\Local\\QuillmereHub\\Corvanto\\antes_20261105_102030_000000000."
       "json",
       "05/11/2026 a las 10:20:30"},
      {"/home/ana/.local/share/QuillmereHub/Corvanto/antes_20270101_000000_000000000.json",
       "01/01/2027 a las 00:00:00"},
      {"antes_20261105_102030_000000000.json", "05/11/2026 a las 10:20:30"},
      // Any other name in the folder takes part in "the newest" but carries no time.
      {"C:\\x\\antes_mio.json", ""},
      {"C:\\x\\antes_20261105_1020_000000000.json", ""},
      {"C:\\x\\antes_2026110a_102030_000000000.json", ""},
      {"C:\\x\\antes_20261105-102030_000000000.json", ""},
      {"C:\\x\\antes_20261105_102030_000000001.json", ""},
      {"C:\\antes_20261105_102030_000000000.json\\otro.json", ""},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CaptureSavedAt(c.Path), c.Saved) << c.Path;
}

TEST_F(ScreensTest, TheAuditScreenOffersTheNewestCaptureWithItsDateButUsesNone) {
  fake.before = "C:\\otra\\antes.json";
  ScreenView none = EnterScreen(Screen::Audit, fake.ui(), state);
  EXPECT_EQ(none.LatestCapture, "");
  EXPECT_EQ(none.LatestSaved, "");
  EXPECT_EQ(none.StatusText, t::kAuditStatusNone);
  EXPECT_EQ(fake.before, "");

  local.put("QuillmereHub/Corvanto/antes_20261101_090000_000000000.json", "{}");
  local.put("QuillmereHub/Corvanto/antes_20261105_102030_000000000.json", "{}");
  local.put("QuillmereHub/Corvanto/copia_inventario_20261106_080000_000000000.json", "{}");
  const std::string newest =
      local.path("QuillmereHub/Corvanto/antes_20261105_102030_000000000.json");
  fake.before = "C:\\otra\\antes.json";
  state.exportButtonVisible = true;
  const ScreenView offered = EnterScreen(Screen::Audit, fake.ui(), state);
  EXPECT_EQ(offered.LatestCapture, newest);
  EXPECT_EQ(offered.LatestSaved, "Guardada en este PC el 05/11/2026 a las 10:20:30");
  EXPECT_EQ(offered.StatusText, t::kAuditStatusFoundHead + newest + t::kAuditStatusFoundTail);
  EXPECT_TRUE(offered.BeforeBox);
  // Offered, not used: the box stays empty until the user takes it.
  EXPECT_EQ(fake.before, "");
  EXPECT_FALSE(state.exportButtonVisible);

  const ScreenView capture = EnterScreen(Screen::Capture, fake.ui(), state);
  EXPECT_EQ(capture.LatestCapture, "");
  EXPECT_FALSE(capture.BeforeBox);
}

// A capture or an audit that ends with a message after its long step has begun no longer shows
// the text of that step; one refused before any long step keeps the status it found, and one
// that set its own status keeps that.
TEST_F(ScreensTest, AnActionEndedWithoutItsResultSaysSoInTheStatus) {
  // The folder is no configuration: the scan fails.
  RunScreenAction(Screen::Capture, fake.ui(), state);
  ASSERT_GE(fake.calls.size(), 3u);
  EXPECT_EQ(fake.calls[0], "status " + kCaptureScanStatus);
  EXPECT_EQ(fake.calls[2].rfind("msgbox No se pudo inventariar | ", 0), 0u) << fake.calls[2];
  EXPECT_EQ(fake.calls.back(), "status " + std::string(t::kCaptureNotDone));
  EXPECT_EQ(fake.status, t::kCaptureNotDone);

  fake.calls.clear();
  RunScreenAction(Screen::Audit, fake.ui(), state);
  EXPECT_EQ(fake.calls.front(), "status " + kAuditScanStatus);
  // The audit's own status for a failed scan stays.
  EXPECT_EQ(fake.status,
            "No se pudo analizar la configuración. Comprueba la carpeta y vuelve a intentarlo.");

  // Refused before anything ran: the status it found stays.
  fake.status = "previous status";
  fake.folder = "";
  fake.calls.clear();
  RunScreenAction(Screen::Capture, fake.ui(), state);
  EXPECT_EQ(fake.calls, (Calls{"msgbox Carpeta CONFIG | selecciona o escribe la ruta de la "
                               "carpeta config | 16"}));
  EXPECT_EQ(fake.status, "previous status");
}

TEST_F(ScreensTest, AnAuditRefusedAfterItsScanSaysItWasNotDone) {
  config.minimalConfig().put(".HA_VERSION", "2026.11.0");
  for (const char* name : {"core.config_entries", "core.entity_registry", "lovelace_resources"})
    config.put(std::string(".storage/") + name, R"({"data": {}})");
  // The report would go inside the configuration folder: refused by the location rules.
  fake.savePath = config.path("informe.html");
  std::vector<ActionOutcome> outcomes;
  StartScreenAction(Screen::Audit, fake.ui(), state,
                    [&outcomes](const ActionOutcome& o) { outcomes.push_back(o); });
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_FALSE(outcomes[0].Done);
  EXPECT_EQ(outcomes[0].ReportPath, "");
  EXPECT_EQ(fake.calls.at(fake.calls.size() - 2).rfind("msgbox Ubicación no permitida | ", 0), 0u);
  EXPECT_EQ(fake.status, t::kAuditNotDone);

  // Written: the outcome names the report, the status is the audit's summary.
  fake.savePath = out.path("informe.html");
  outcomes.clear();
  StartScreenAction(Screen::Audit, fake.ui(), state,
                    [&outcomes](const ActionOutcome& o) { outcomes.push_back(o); });
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_TRUE(outcomes[0].Done);
  EXPECT_EQ(outcomes[0].ReportPath, fake.savePath);
  EXPECT_NE(fake.status.find(fake.savePath), std::string::npos) << fake.status;
}

TEST_F(ScreensTest, TheQuestionScreenHasNoActionAndACaptureSavedSaysWhatComesNext) {
  std::vector<ActionOutcome> outcomes;
  StartScreenAction(Screen::Question, fake.ui(), state,
                    [&outcomes](const ActionOutcome& o) { outcomes.push_back(o); });
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_FALSE(outcomes[0].Done);
  EXPECT_TRUE(fake.calls.empty());

  // The words after a capture name the button of the audit screen that uses it.
  EXPECT_NE(std::string(t::kCaptureNextStep).find(std::string("«") + t::kUseLatest + "»"),
            std::string::npos);
  EXPECT_EQ(std::string(t::kCaptureNextStep).find("automáticamente"), std::string::npos);
}

} // namespace corvanto
