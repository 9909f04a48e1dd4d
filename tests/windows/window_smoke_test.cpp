// The window program as a person uses it: started as its own process in a display, it shows the
// opening question, the capture screen and the audit screen, captures a configuration folder into
// the application folder, exports a copy and writes a report. The program's self-test mode
// presses the buttons and answers the boxes and dialogs; this test checks what it saw.
#include <windows.h>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "flows/screen_texts.h"
#include "inventory/inventory.h"
#include "support/config_dir.h"
#include "window/layout.h"
#include "windows/display.h"
#include "windows/run_program.h"

namespace corvanto {

using testing_support::ConfigDir;
using testing_support::ReadAll;
namespace json = boost::json;
namespace t = screen_texts;

namespace {

constexpr DWORD kRunLimitMs = 120000;

struct Control {
  int Id = 0;
  std::string Text;
  bool Visible = false;
  bool Inside = false;
};

struct Call {
  std::string Kind, Title, Text, Answer;
  std::int64_t Icon = 0;
};

struct Step {
  std::vector<Call> Calls;
  std::vector<Control> Controls;

  // The controls shown on this screen, in creation order, as their texts.
  std::vector<std::string> visibleTexts() const {
    std::vector<std::string> out;
    for (const Control& c : Controls)
      if (c.Visible) out.push_back(c.Text);
    return out;
  }
  const Control& byId(int id) const {
    for (const Control& c : Controls)
      if (c.Id == id) return c;
    static const Control none;
    return none;
  }
};

std::string str(const json::value& v, const char* key) {
  return std::string(v.at(key).as_string().c_str());
}

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(PathFromUtf8(folder), ec))
    names.push_back(PathToUtf8(e.path().filename()));
  return names;
}

// What one run of the program left behind; the run is shared by the tests below.
struct ProgramRun {
  ConfigDir config, appData, reports, results;
  std::string failure; // why the run gave nothing to check
  json::value window;
  std::map<std::string, Step> steps;
};

void runOnce(ProgramRun& run) {
  // A complete folder (no read errors, so its inventory can serve as the before-inventory) with
  // one custom integration; it reports no version, which neither the capture nor the audit
  // refuses.
  run.config.minimalConfig()
      .put(".storage/core.uuid", R"({"version": 1, "data": {"uuid": "5b0d6f3a9c2e4f7a"}})")
      .put(".storage/core.config_entries", R"({"version": 1, "data": {"entries": []}})")
      .put(".storage/core.entity_registry", R"({"version": 1, "data": {"entities": []}})")
      .put(".storage/lovelace_resources", R"({"version": 1, "data": {"items": []}})")
      .put("custom_components/demo/manifest.json", R"({"domain": "demo", "version": "1.0"})")
      .put("custom_components/demo/__init__.py", "");

  // The program finds its application folder through LOCALAPPDATA, which it inherits.
  const std::wstring appData = WideFromUtf8(run.appData.root());
  SetEnvironmentVariableW(L"LOCALAPPDATA", appData.c_str());

  const std::string exe = WindowsPath(CORVANTO_WINDOW_EXE);
  const std::string resultPath = run.results.path("selftest.json");
  const int code = RunProgram("\"" + exe + "\" --selftest \"" + resultPath + "\" \"" +
                                  run.config.root() + "\" \"" + run.reports.root() + "\"",
                              kRunLimitMs);
  if (code != 0) {
    run.failure = "the program did not finish by itself (exit code " + std::to_string(code) + ")";
    return;
  }
  const std::string text = ReadAll(resultPath);
  boost::system::error_code ec;
  const json::value root = json::parse(text, ec);
  if (ec) {
    run.failure = "no readable result file: " + ec.message();
    return;
  }
  run.window = root.at("window");
  for (const json::value& s : root.at("steps").as_array()) {
    Step step;
    for (const json::value& c : s.at("calls").as_array())
      step.Calls.push_back({str(c, "kind"), str(c, "title"), str(c, "text"), str(c, "answer"),
                            c.at("icon").as_int64()});
    for (const json::value& c : s.at("controls").as_array())
      step.Controls.push_back({static_cast<int>(c.at("id").as_int64()), str(c, "text"),
                               c.at("visible").as_bool(), c.at("inside").as_bool()});
    run.steps[str(s, "name")] = step;
  }
}

class WindowProgram : public SharedProgramRun<ProgramRun, runOnce> {
protected:
  std::string appFolder() const { return run_->appData.path("QuillmereHub/Corvanto"); }
};

} // namespace

TEST_F(WindowProgram, ShowsEachScreenWithItsTextsInsideTheWindow) {
  const WindowPlacement place =
      computeWindowPlacement(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  EXPECT_EQ(run_->window.at("width").as_int64(), place.Width);
  EXPECT_EQ(run_->window.at("height").as_int64(), place.Height);
  EXPECT_EQ(run_->window.at("x").as_int64(), place.X);
  EXPECT_EQ(run_->window.at("y").as_int64(), place.Y);

  for (const auto& [name, s] : run_->steps)
    for (const Control& c : s.Controls)
      if (c.Visible) {
        EXPECT_TRUE(c.Inside) << name << ": \"" << c.Text << "\" is outside the window";
      }

  EXPECT_EQ(step("start").visibleTexts(),
            (std::vector<std::string>{t::kBrand, t::kTagline, t::kQuestion, t::kAnswerNo,
                                      t::kAnswerYes, t::kIntroHint}));

  // Capture screen: no before-inventory box, no import, no export until a capture.
  EXPECT_EQ(step("answerNo").visibleTexts(),
            (std::vector<std::string>{t::kBrand, t::kTagline, t::kChangeAnswer, t::kFolderLabel, "",
                                      t::kBrowse, t::kCapturePrior, t::kCaptureAction, t::kHelp,
                                      t::kStatusHeading, t::kCaptureStatus}));

  // Back to the question: the status box is emptied, the folder box keeps its text.
  const Step& back = step("changeAnswer");
  EXPECT_EQ(back.visibleTexts(), step("start").visibleTexts());
  EXPECT_EQ(back.byId(kIdFolderEdit).Text, run_->config.root());
  EXPECT_EQ(back.byId(kIdStatusEdit).Text, "");

  // Audit screen: the newest local inventory is offered in the status box but not filled in.
  const Step& audit = step("answerYes");
  EXPECT_EQ(audit.byId(kCmdGo).Text, t::kAuditAction);
  EXPECT_TRUE(audit.byId(kIdBeforeEdit).Visible);
  EXPECT_EQ(audit.byId(kIdBeforeEdit).Text, "");
  EXPECT_TRUE(audit.byId(kCmdImport).Visible);
  EXPECT_FALSE(audit.byId(kCmdExport).Visible);
  EXPECT_EQ(audit.byId(kIdFolderEdit).Text, run_->config.root());
  const std::string offered = audit.byId(kIdStatusEdit).Text;
  EXPECT_EQ(offered.rfind(t::kAuditStatusFoundHead, 0), 0u) << offered;
  EXPECT_NE(offered.find(appFolder() + "\\antes_"), std::string::npos) << offered;

  const Step& help = step("help");
  ASSERT_EQ(help.Calls.size(), 1u);
  EXPECT_EQ(help.Calls[0].Title, t::kHelpTitle);
  EXPECT_EQ(help.Calls[0].Text, t::kHelpText);
  EXPECT_EQ(help.Calls[0].Icon, 64);
}

TEST_F(WindowProgram, CaptureWritesTheInventoryIntoTheApplicationFolder) {
  EXPECT_EQ(step("browse").byId(kIdFolderEdit).Text, run_->config.root());

  const Step& capture = step("capture");
  EXPECT_TRUE(capture.Calls.empty())
      << capture.Calls.front().Title << ": " << capture.Calls.front().Text;
  std::vector<std::string> inventories;
  for (const std::string& name : namesIn(appFolder()))
    if (name.rfind("antes_", 0) == 0) inventories.push_back(name);
  ASSERT_EQ(inventories.size(), 1u) << run_->appData.listing();
  const std::string saved = appFolder() + "\\" + inventories[0];

  const Result<Snapshot> loaded = LoadSnapshot(saved);
  ASSERT_FALSE(Failed(loaded.Err)) << loaded.Err.Message;
  EXPECT_EQ(loaded.Value.Components.count("demo"), 1u);

  const std::string status = capture.byId(kIdStatusEdit).Text;
  EXPECT_EQ(
      status.rfind("CAPTURA ANTERIOR GUARDADA\r\n\r\n" + saved + "\r\n\r\nIntegraciones: 1\r\n", 0),
      0u)
      << status;
  EXPECT_TRUE(capture.byId(kCmdExport).Visible);

  // The export copies it byte for byte next to it and names the copy.
  const Step& exported = step("export");
  ASSERT_EQ(exported.Calls.size(), 1u);
  EXPECT_EQ(exported.Calls[0].Title, "Copia guardada");
  const std::string copy = exported.Calls[0].Text;
  EXPECT_EQ(copy.rfind(appFolder() + "\\copia_inventario_", 0), 0u) << copy;
  EXPECT_EQ(ReadAll(copy), ReadAll(saved));
}

TEST_F(WindowProgram, AuditWritesTheReportAndSaysHowToOpenIt) {
  const Step& imported = step("import");
  ASSERT_EQ(imported.Calls.size(), 1u);
  EXPECT_EQ(imported.Calls[0].Title, t::kImportTitle);
  EXPECT_EQ(imported.Calls[0].Text, "|json|open");
  EXPECT_EQ(imported.byId(kIdBeforeEdit).Text, imported.Calls[0].Answer);

  const Step& audit = step("audit");
  std::vector<std::string> kinds;
  for (const Call& c : audit.Calls)
    kinds.push_back(c.Kind + ":" + c.Title);
  const std::vector<std::string> reports = namesIn(run_->reports.root());
  ASSERT_EQ(reports.size(), 1u) << testing::PrintToString(kinds);
  const std::string page = run_->reports.path(reports[0]);
  EXPECT_EQ(reports[0].rfind("informe_marketplace_", 0), 0u) << reports[0];
  EXPECT_NE(ReadAll(page).find("<html"), std::string::npos);

  // Same folder before and after: the identity either matches or is confirmed, then the page is
  // saved, announced, handed to the shell, and (no program for it here) named for the user.
  ASSERT_GE(audit.Calls.size(), 4u) << testing::PrintToString(kinds);
  const std::size_t n = audit.Calls.size();
  EXPECT_EQ(audit.Calls[n - 4].Kind, "fileDialog");
  EXPECT_EQ(audit.Calls[n - 3].Title, "Informe guardado");
  EXPECT_EQ(audit.Calls[n - 3].Text,
            "Informe guardado en:\n" + page + "\n\nSe abrirá en el navegador.");
  EXPECT_EQ(audit.Calls[n - 2].Kind, "openPage");
  EXPECT_EQ(audit.Calls[n - 2].Text, page);
  EXPECT_EQ(audit.Calls[n - 1].Text, "Abre este archivo con el navegador: " + page);
  EXPECT_EQ(audit.byId(kIdStatusEdit).Text.find(page) != std::string::npos, true);
}

} // namespace corvanto
