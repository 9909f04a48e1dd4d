// The window program as a person uses it: started as its own process in a display, it shows the
// opening question, the capture screen and the audit screen, captures a configuration folder into
// the application folder, exports a copy and writes a report. The program's self-test mode
// presses the buttons and answers the boxes and dialogs; this test checks what it saw.
#include <windows.h>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "flows/screen_texts.h"
#include "flows/screens.h"
#include "inventory/inventory.h"
#include "support/config_dir.h"
#include "window/dialog_text.h"
#include "window/layout.h"
#include "window/primitives.h"
#include "window/settings.h"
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
  std::string Text; // as the control holds it, access key marks included
  bool Visible = false;
  bool Enabled = false;
  bool Inside = false;
  RECT Rect{}; // in the client area
};

struct Call {
  std::string Kind, Title, Text, Answer;
  std::int64_t Icon = 0;
};

// The system dialog a step opened for real, as the script found it.
struct SystemDialog {
  bool Found = false;
  std::string Title;
  std::vector<std::string> Classes; // of its windows, "class#id"
};

struct Step {
  std::vector<Call> Calls;
  std::vector<Control> Controls;
  json::value Window;
  std::vector<int> FocusTrail;   // the control the keyboard was on after each key
  bool StatusEndShown = false;   // the status box shows its last paragraph without scrolling
  bool FolderStartShown = false; // the folder box shows its text from the start
  SystemDialog Dialog;

  // The controls shown on this screen, in creation order, as a person reads their texts.
  std::vector<std::string> visibleTexts() const {
    std::vector<std::string> out;
    for (const Control& c : Controls)
      if (c.Visible) out.push_back(VisibleText(c.Text));
    return out;
  }
  int focus() const { return static_cast<int>(Window.at("focus").as_int64()); }
  int defaultButton() const { return static_cast<int>(Window.at("default").as_int64()); }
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

RECT rectOf(const json::value& v) {
  const auto n = [&v](const char* key) { return static_cast<LONG>(v.at(key).as_int64()); };
  return {n("x"), n("y"), n("x") + n("width"), n("y") + n("height")};
}

// What one run of the program left behind; the run is shared by the tests below.
struct ProgramRun {
  ConfigDir config, appData, reports, results;
  std::string failure; // why the run gave nothing to check
  json::value window;
  std::map<std::string, Step> steps;
  // What the window remembered for the next run, and what a next run showed at start.
  std::wstring settingsKey;
  std::string remembered;
  std::string shownByNextRun;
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

  // The program finds its application folder through LOCALAPPDATA, which it inherits, and keeps
  // what it remembers under a registry key of this test.
  const std::wstring appData = WideFromUtf8(run.appData.root());
  SetEnvironmentVariableW(L"LOCALAPPDATA", appData.c_str());
  run.settingsKey =
      L"Software\\QuillmereHub\\CorvantoSmokeTest-" + std::to_wstring(GetCurrentProcessId());
  SetEnvironmentVariableW(L"CORVANTO_SELFTEST_SETTINGS", run.settingsKey.c_str());

  const std::string exe = WindowsPath(CORVANTO_WINDOW_EXE);
  const std::string resultPath = run.results.path("selftest.json");
  // The registry key goes however the run ends.
  struct KeyRemoval {
    const std::wstring& key;
    ~KeyRemoval() {
      RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
      SetEnvironmentVariableW(L"CORVANTO_SELFTEST_SETTINGS", nullptr);
    }
  } removal{run.settingsKey};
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
                               c.at("visible").as_bool(), c.at("enabled").as_bool(),
                               c.at("inside").as_bool(), rectOf(c.at("rect"))});
    step.Window = s.at("window");
    step.StatusEndShown = s.at("statusEndShown").as_bool();
    step.FolderStartShown = s.at("folderStartShown").as_bool();
    for (const json::value& id : s.at("focusTrail").as_array())
      step.FocusTrail.push_back(static_cast<int>(id.as_int64()));
    const json::value& dialog = s.at("systemDialog");
    step.Dialog.Found = dialog.at("found").as_bool();
    step.Dialog.Title = str(dialog, "title");
    for (const json::value& c : dialog.at("classes").as_array())
      step.Dialog.Classes.emplace_back(c.as_string().c_str());
    run.steps[str(s, "name")] = step;
  }

  // The folder of the finished actions is remembered, and the next run starts with it.
  run.remembered = RememberedFolder(run.settingsKey);
  const std::string shown = run.results.path("remembered.txt");
  if (RunProgram("\"" + exe + "\" --show-remembered \"" + shown + "\"", kRunLimitMs) == 0)
    run.shownByNextRun = ReadAll(shown);
}

// Whether two rectangles share no pixel.
bool apart(const RECT& a, const RECT& b) {
  return a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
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
            (std::vector<std::string>{t::kBrand, t::kTagline, t::kChangeAnswer, kChooseBackupButton,
                                      t::kFolderLabel, "", t::kBrowse, t::kCapturePrior,
                                      t::kCaptureAction, t::kHelp, t::kStatusHeading,
                                      t::kCaptureStatus}));

  // Back to the question: the status box is emptied, the folder box keeps its text, and shows it
  // from its start when it comes back.
  const Step& back = step("changeAnswer");
  EXPECT_EQ(back.visibleTexts(), step("start").visibleTexts());
  EXPECT_EQ(back.byId(kIdFolderEdit).Text, run_->config.root());
  EXPECT_EQ(back.byId(kIdStatusEdit).Text, "");
  EXPECT_TRUE(step("answerYes").FolderStartShown);

  // Audit screen: the newest local inventory is offered in the status box but not filled in.
  const Step& audit = step("answerYes");
  EXPECT_EQ(VisibleText(audit.byId(kCmdGo).Text), t::kAuditAction);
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

// Tab and Shift+Tab move through the controls of each screen in reading order (out of the folder
// box too), Alt + a letter presses the button it marks, Enter presses the button that has the
// keyboard or else the screen's action, and Escape closes nothing on the main window.
TEST_F(WindowProgram, TheKeyboardReachesEveryControlAndStartsTheScreensAction) {
  EXPECT_EQ(step("start").focus(), kCmdAnswerNo);
  EXPECT_EQ(step("tabOnQuestion").FocusTrail, (std::vector<int>{kCmdAnswerYes, kCmdAnswerNo}));
  EXPECT_EQ(step("shiftTabOnQuestion").FocusTrail, (std::vector<int>{kCmdAnswerYes}));

  // Alt+N answered NO: the capture screen, the keyboard in its empty folder box.
  const Step& capture = step("answerNo");
  EXPECT_TRUE(capture.byId(kIdFolderEdit).Visible);
  EXPECT_EQ(capture.focus(), kIdFolderEdit);
  EXPECT_EQ(capture.defaultButton(), kCmdGo);
  EXPECT_EQ(step("tabOnCapture").FocusTrail,
            (std::vector<int>{kCmdBrowse, kCmdGo, kCmdHelp, kIdStatusEdit, kCmdChangeAnswer,
                              kCmdChooseBackup, kIdFolderEdit}));
  EXPECT_EQ(step("shiftTabOnCapture").FocusTrail,
            (std::vector<int>{kCmdChooseBackup, kCmdChangeAnswer}));

  const Step& escape = step("escape");
  EXPECT_TRUE(escape.Window.at("exists").as_bool());
  EXPECT_TRUE(escape.byId(kIdFolderEdit).Visible);
  EXPECT_TRUE(escape.Calls.empty());
  EXPECT_EQ(escape.defaultButton(), kCmdGo);

  // Alt+E pressed "Examinar"; Enter in the folder box then started the capture.
  const Step& browse = step("browse");
  ASSERT_EQ(browse.Calls.size(), 1u);
  EXPECT_EQ(browse.Calls[0].Kind, "browseFolder");
  EXPECT_EQ(step("capture").byId(kIdStatusEdit).Text.rfind("CAPTURA ANTERIOR GUARDADA", 0), 0u);

  // Tab to "SÍ" and Enter: the audit screen.
  const Step& yes = step("answerYes");
  EXPECT_EQ(yes.FocusTrail.front(), kCmdAnswerYes);
  EXPECT_EQ(VisibleText(yes.byId(kCmdGo).Text), t::kAuditAction);

  // Every button shows its access key; the action's follows the screen.
  for (const Control& c : yes.Controls)
    if (c.Visible && (c.Id == kCmdGo || c.Id == kCmdImport || c.Id == kCmdUseLatest ||
                      c.Id == kCmdBrowse || c.Id == kCmdHelp || c.Id == kCmdChangeAnswer)) {
      EXPECT_NE(AccessKeyOf(c.Text), 0) << c.Text;
    }
  EXPECT_EQ(AccessKeyOf(yes.byId(kCmdGo).Text), 'A');
  EXPECT_EQ(AccessKeyOf(capture.byId(kCmdGo).Text), 'G');
}

// After a capture, the audit compares with it in one step: the audit screen offers the newest
// capture with its date, its button puts it in the box, and the report is a comparison.
TEST_F(WindowProgram, TheAuditComparesWithTheNewestCaptureInOneStep) {
  const Step& capture = step("capture");
  std::string saved;
  for (const std::string& name : namesIn(appFolder()))
    if (name.rfind("antes_", 0) == 0) saved = appFolder() + "\\" + name;
  ASSERT_FALSE(saved.empty()) << run_->appData.listing();
  // The capture says what will happen, not that its inventory will be used by itself, and that
  // line shows without scrolling.
  EXPECT_NE(capture.byId(kIdStatusEdit).Text.find(t::kCaptureNextStep), std::string::npos);
  EXPECT_TRUE(capture.StatusEndShown);

  const Step& offered = step("answerYes");
  EXPECT_TRUE(offered.byId(kCmdUseLatest).Visible);
  EXPECT_TRUE(offered.byId(kCmdUseLatest).Enabled);
  EXPECT_EQ(VisibleText(offered.byId(kCmdUseLatest).Text), t::kUseLatest);
  EXPECT_EQ(offered.byId(kIdLatestLabel).Text,
            std::string(t::kLatestSavedHead) + CaptureSavedAt(saved));
  EXPECT_NE(CaptureSavedAt(saved), "");
  EXPECT_EQ(offered.byId(kIdBeforeEdit).Text, "");

  const Step& used = step("useLatest");
  EXPECT_TRUE(used.Calls.empty());
  EXPECT_EQ(used.byId(kIdBeforeEdit).Text, saved);

  const Step& audit = step("audit");
  std::string page;
  for (const std::string& name : namesIn(run_->reports.root()))
    page = ReadAll(run_->reports.path(name));
  EXPECT_NE(page.find("Inventario previo: sí"), std::string::npos);
  EXPECT_NE(page.find("huellas coinciden"), std::string::npos);
  for (const Call& c : audit.Calls)
    EXPECT_NE(c.Kind, "askYesNo") << c.Title;
}

// The dialogs are the system's current ones and open where the user expects: the report's in
// Documents, then in the folder of the last report of this run; the import among the captures;
// the folder picker is the item dialog in folder mode, at the folder in the box.
TEST_F(WindowProgram, TheDialogsAreTheModernOnesAndOpenWhereExpected) {
  const auto answered = [this](const char* name) {
    const Step& s = step(name);
    EXPECT_TRUE(s.Dialog.Found) << name;
    std::string answer;
    for (const Call& c : s.Calls)
      if (c.Title == "real") answer = c.Answer;
    return answer;
  };
  const std::string documents = DocumentsFolder();
  ASSERT_FALSE(documents.empty());
  EXPECT_EQ(answered("reportDialogFirst"), documents + "\\informe_prueba.html");
  EXPECT_EQ(answered("reportDialogAgain"), run_->reports.root() + "\\informe_prueba.html");

  const Step& imported = step("realImport");
  EXPECT_TRUE(imported.Dialog.Found);
  EXPECT_EQ(imported.Dialog.Title, t::kImportTitle);
  EXPECT_EQ(imported.byId(kIdBeforeEdit).Text, step("useLatest").byId(kIdBeforeEdit).Text);

  const Step& picked = step("realBrowse");
  ASSERT_TRUE(picked.Dialog.Found);
  EXPECT_EQ(picked.Dialog.Title, t::kFolderPickerTitle);
  EXPECT_EQ(picked.byId(kIdFolderEdit).Text, run_->config.path("custom_components"));
  // The older picker is only a folder tree; the item dialog lists the folder's contents.
  EXPECT_TRUE(std::any_of(picked.Dialog.Classes.begin(), picked.Dialog.Classes.end(),
                          [](const std::string& c) { return c.rfind("SysListView32", 0) == 0; }))
      << testing::PrintToString(picked.Dialog.Classes);
}

// Shrunk below its minimum the window stops there with every control whole and apart; maximised,
// the boxes widen and the right-hand buttons follow the edge.
TEST_F(WindowProgram, TheWindowReflowsWhenResized) {
  const auto laidOut = [](const Step& s, const char* name) {
    for (const Control& c : s.Controls) {
      if (!c.Visible) continue;
      EXPECT_TRUE(c.Inside) << name << ": \"" << c.Text << "\" is outside the window";
      for (const Control& o : s.Controls)
        if (o.Visible && &o != &c) {
          EXPECT_TRUE(apart(c.Rect, o.Rect)) << name << ": " << c.Text << " covers " << o.Text;
        }
    }
  };
  const Step& before = step("useLatest");
  const Step& shrunk = step("shrunk");
  const Step& maximised = step("maximised");
  laidOut(before, "as opened");
  laidOut(shrunk, "shrunk");
  laidOut(maximised, "maximised");

  const WindowPlacement place =
      computeWindowPlacement(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  EXPECT_GE(shrunk.Window.at("clientWidth").as_int64(),
            scaleUnits(kMinClientUnitsWide, place.Scale));
  EXPECT_GE(shrunk.Window.at("clientHeight").as_int64(),
            scaleUnits(kMinClientUnitsHigh, place.Scale));
  EXPECT_LT(shrunk.Window.at("width").as_int64(), before.Window.at("width").as_int64());

  const auto width = [](const Step& s, int id) {
    const RECT r = s.byId(id).Rect;
    return r.right - r.left;
  };
  EXPECT_GT(maximised.Window.at("clientWidth").as_int64(),
            before.Window.at("clientWidth").as_int64());
  EXPECT_GT(width(maximised, kIdFolderEdit), width(before, kIdFolderEdit));
  EXPECT_GT(width(maximised, kIdStatusEdit), width(before, kIdStatusEdit));
  EXPECT_LT(width(shrunk, kIdFolderEdit), width(before, kIdFolderEdit));
  const auto fromRight = [](const Step& s, int id) {
    return s.Window.at("clientWidth").as_int64() - s.byId(id).Rect.right;
  };
  EXPECT_EQ(fromRight(maximised, kCmdBrowse), fromRight(before, kCmdBrowse));
  EXPECT_EQ(fromRight(maximised, kCmdHelp), fromRight(before, kCmdHelp));
  // Restored to the size it had before it was maximised.
  EXPECT_EQ(width(step("restored"), kIdFolderEdit), width(shrunk, kIdFolderEdit));
}

TEST_F(WindowProgram, TheWindowHasTheProgramsIcon) {
  EXPECT_TRUE(run_->window.at("icon").as_bool());
  EXPECT_TRUE(run_->window.at("smallIcon").as_bool());
}

// The folder of the finished actions is remembered for the next run, which opens with it.
TEST_F(WindowProgram, TheConfigurationFolderIsRememberedForTheNextRun) {
  EXPECT_EQ(run_->remembered, run_->config.root());
  EXPECT_EQ(run_->shownByNextRun, run_->config.root());
}

} // namespace corvanto
