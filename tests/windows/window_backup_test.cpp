// The window reading a Home Assistant backup instead of the folder: the program, started as its
// own process, chooses an encrypted backup with its button, answers the real key dialog from its
// script (cancelled, a wrong key, the right key), captures and audits from it. This test checks
// what each step showed and what was written: the capture from the backup is the capture of the
// folder it holds, and a cancelled or wrong key leaves nothing.
#include <windows.h>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backup/secure_tar.h"
#include "base/utf8.h"
#include "flows/screen_texts.h"
#include "inventory/inventory.h"
#include "scan/config_source.h"
#include "scan/scan.h"
#include "support/config_dir.h"
#include "window/dialog_text.h"
#include "window/layout.h"
#include "windows/display.h"
#include "windows/run_program.h"

namespace corvanto {

using testing_support::ConfigDir;
using testing_support::CopyAsBackedUp;
using testing_support::ReadAll;
namespace json = boost::json;
namespace fs = std::filesystem;
namespace t = screen_texts;

namespace {

constexpr DWORD kRunLimitMs = 180000;

std::string str(const json::value& v, const char* key) {
  return std::string(v.at(key).as_string().c_str());
}

struct Call {
  std::string Kind, Title, Text;
  std::int64_t Icon = 0;
};

struct KeyDialog {
  std::string Title, Text, Answer;
  std::map<std::string, bool> Flags;
};

struct Step {
  std::vector<Call> Calls;
  std::vector<KeyDialog> KeyDialogs;
  std::map<int, std::string> Texts; // of the table's controls, by id
  std::map<std::string, bool> BackupButton;
  std::string calls() const {
    std::string out;
    for (const Call& c : Calls)
      out += c.Kind + ":" + c.Title + ":" + c.Text + "\n";
    return out;
  }
};

std::vector<std::string> inventoriesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(PathFromUtf8(folder), ec)) {
    const std::string name = PathToUtf8(e.path().filename());
    if (name.rfind("antes_", 0) == 0) names.push_back(folder + "\\" + name);
  }
  return names;
}

// The full path of a backup CMake wrote next to the test program.
std::string fixture(const char* name) {
  wchar_t full[MAX_PATH] = {};
  GetFullPathNameW(WideFromUtf8(std::string("window_backup\\") + name).c_str(), MAX_PATH, full,
                   nullptr);
  return Utf8FromWide(full);
}

struct ProgramRun {
  ConfigDir appData, reports, results;
  std::string backup = fixture("before_v3.tar");
  std::string afterBackup = fixture("after_v2.tar");
  std::string failure;
  std::map<std::string, Step> steps;
  std::string appFolder() const { return appData.path("QuillmereHub/Corvanto"); }
};

void runOnce(ProgramRun& run) {
  const std::wstring appData = WideFromUtf8(run.appData.root());
  SetEnvironmentVariableW(L"LOCALAPPDATA", appData.c_str());

  const std::string resultPath = run.results.path("backup.json");
  const int code = RunProgram("\"" + WindowsPath(CORVANTO_WINDOW_EXE) + "\" --backup-selftest \"" +
                                  resultPath + "\" \"" + run.backup + "\" \"" + run.afterBackup +
                                  "\" \"" + run.reports.root() + "\" " + CORVANTO_WINDOW_BACKUP_KEY,
                              kRunLimitMs);
  if (code != 0) {
    run.failure = "the program did not finish by itself (exit code " + std::to_string(code) + ")";
    return;
  }
  boost::system::error_code ec;
  const json::value root = json::parse(ReadAll(resultPath), ec);
  if (ec) {
    run.failure = "no readable result file: " + ec.message();
    return;
  }
  for (const json::value& s : root.at("steps").as_array()) {
    Step step;
    for (const json::value& c : s.at("calls").as_array())
      step.Calls.push_back(
          {str(c, "kind"), str(c, "title"), str(c, "text"), c.at("icon").as_int64()});
    for (const json::value& k : s.at("keyDialogs").as_array()) {
      KeyDialog dialog{str(k, "title"), str(k, "text"), str(k, "answer"), {}};
      for (const auto& [name, value] : k.as_object())
        if (value.is_bool()) dialog.Flags[std::string(name)] = value.as_bool();
      step.KeyDialogs.push_back(dialog);
    }
    for (const json::value& c : s.at("controls").as_array())
      step.Texts[static_cast<int>(c.at("id").as_int64())] = str(c, "text");
    for (const auto& [name, value] : s.at("backupButton").as_object())
      step.BackupButton[std::string(name)] = value.as_bool();
    run.steps[str(s, "name")] = step;
  }
}

class WindowBackup : public SharedProgramRun<ProgramRun, runOnce> {};

} // namespace

TEST_F(WindowBackup, ChoosingABackupShowsItAndTypingGoesBackToTheFolder) {
  EXPECT_EQ(step("answerNo").BackupButton,
            (std::map<std::string, bool>{{"visible", true}, {"enabled", true}, {"inside", true}}));
  const Step& chosen = step("chooseBackup");
  ASSERT_EQ(chosen.Calls.size(), 1u) << chosen.calls();
  EXPECT_EQ(chosen.Calls[0].Kind, "fileDialog");
  EXPECT_EQ(chosen.Calls[0].Title, kChooseBackupTitle);
  EXPECT_EQ(chosen.Calls[0].Text, "|tar|open");
  EXPECT_EQ(chosen.Texts.at(kIdFolderEdit), run_->backup);
  EXPECT_EQ(chosen.Texts.at(kIdStatusEdit), BackupStatusText(run_->backup));

  // One character typed: the box names a folder again (one that does not exist), the screen's
  // own status comes back, and the capture reads that folder without asking for any key.
  const Step& typed = step("typedInFolderBox");
  EXPECT_EQ(typed.Texts.at(kIdFolderEdit), run_->backup + "2");
  EXPECT_EQ(typed.Texts.at(kIdStatusEdit), t::kCaptureStatus);
  const Step& folder = step("captureTypedFolder");
  EXPECT_TRUE(folder.KeyDialogs.empty());
  ASSERT_EQ(folder.Calls.size(), 1u) << folder.calls();
  EXPECT_EQ(folder.Calls[0].Title, "Carpeta CONFIG");

  // The audit screen after the folder was typed offers no backup; choosing one shows it there.
  EXPECT_EQ(step("answerYes").Texts.at(kIdStatusEdit).rfind(t::kAuditStatusFoundHead, 0), 0u);
  EXPECT_EQ(step("chooseForAudit").Texts.at(kIdStatusEdit), BackupStatusText(run_->afterBackup));
}

TEST_F(WindowBackup, TheKeyIsAskedInAMaskedDialogOverTheWaitingWindow) {
  std::vector<std::string> answers;
  for (const char* name :
       {"captureCancelled", "captureEscaped", "captureWrongKey", "capture", "audit"}) {
    const Step& s = step(name);
    ASSERT_EQ(s.KeyDialogs.size(), 1u) << name;
    const KeyDialog& k = s.KeyDialogs[0];
    answers.push_back(k.Answer);
    EXPECT_EQ(k.Title, kKeyDialogTitle) << name;
    EXPECT_EQ(k.Text, kKeyDialogExplanation) << name;
    for (const char* flag :
         {"masked", "inside", "ownerDisabled", "actionsDisabled", "windowStayed"})
      EXPECT_TRUE(k.Flags.at(flag)) << name << ": " << flag;
    if (k.Answer == "wrong" || k.Answer == "right") {
      EXPECT_TRUE(k.Flags.at("heldTyped")) << name;
    }
  }
  EXPECT_EQ(answers,
            (std::vector<std::string>{"closeWindow", "escape", "wrong", "right", "right"}));
  // Closing the window while the dialog was open asked nothing and closed nothing.
  for (const Call& c : step("captureCancelled").Calls)
    EXPECT_NE(c.Title, t::kStopTitle);
}

// A cancelled key (its button, or Escape) ends the capture as a stop does: no error box, the
// status saying the key was not given. A wrong key is a failure, with its message.
TEST_F(WindowBackup, ACancelledOrWrongKeyEndsTheCaptureWithNothingWritten) {
  for (const char* name : {"captureCancelled", "captureEscaped"}) {
    const Step& s = step(name);
    EXPECT_TRUE(s.Calls.empty()) << name << "\n" << s.calls();
    EXPECT_EQ(s.Texts.at(kIdStatusEdit), kKeyCancelledStatus) << name;
    EXPECT_EQ(s.Texts.at(kIdFolderEdit), run_->backup) << name;
  }
  const Step& wrong = step("captureWrongKey");
  ASSERT_EQ(wrong.Calls.size(), 1u) << wrong.calls();
  EXPECT_EQ(wrong.Calls[0].Kind, "msgbox");
  EXPECT_EQ(wrong.Calls[0].Title, "No se pudo inventariar");
  EXPECT_EQ(wrong.Calls[0].Text, kWrongKeyMessage);
  EXPECT_EQ(wrong.Calls[0].Icon, 16);
  EXPECT_EQ(wrong.Texts.at(kIdStatusEdit), t::kCaptureNotDone);
  EXPECT_EQ(wrong.Texts.at(kIdFolderEdit), run_->backup);
  // Only the capture with the right key saved an inventory.
  EXPECT_EQ(inventoriesIn(run_->appFolder()).size(), 1u) << run_->appData.listing();
}

// Stopping a capture, or closing the window, while the worker waits for the key (its question not
// yet shown) drops the question and lets the worker go: the program ends by itself (the run would
// fail otherwise), with no inventory or report beyond those of the completed actions.
TEST_F(WindowBackup, StoppingOrClosingWhileTheBackupIsReadAsksNoKey) {
  const Step& stopped = step("captureStopped");
  EXPECT_TRUE(stopped.KeyDialogs.empty());
  EXPECT_TRUE(stopped.Calls.empty()) << stopped.calls();
  EXPECT_EQ(stopped.Texts.at(kIdStatusEdit),
            "Captura detenida: no se ha guardado ningún inventario.");

  const Step& closed = step("closedWhileReading");
  EXPECT_TRUE(closed.KeyDialogs.empty());
  ASSERT_EQ(closed.Calls.size(), 1u) << closed.calls();
  EXPECT_EQ(closed.Calls[0].Kind, "askYesNo");
  EXPECT_EQ(closed.Calls[0].Title, t::kStopTitle);

  EXPECT_EQ(inventoriesIn(run_->appFolder()).size(), 1u) << run_->appData.listing();
  std::error_code ec;
  const auto pages = std::distance(fs::directory_iterator(PathFromUtf8(run_->reports.root()), ec),
                                   fs::directory_iterator());
  EXPECT_EQ(pages, 1) << run_->reports.listing();
}

TEST_F(WindowBackup, TheCaptureFromTheBackupIsTheCaptureOfItsFolder) {
  const Step& capture = step("capture");
  EXPECT_TRUE(capture.Calls.empty()) << capture.calls();
  const std::vector<std::string> saved = inventoriesIn(run_->appFolder());
  ASSERT_EQ(saved.size(), 1u) << run_->appData.listing();
  EXPECT_EQ(
      capture.Texts.at(kIdStatusEdit).rfind("CAPTURA ANTERIOR GUARDADA\r\n\r\n" + saved[0], 0), 0u)
      << capture.Texts.at(kIdStatusEdit);

  ConfigDir held;
  CopyAsBackedUp(std::string(CORVANTO_SOURCE_DIR) + "/examples/before",
                 PathFromUtf8(held.path("config")));
  auto [folder, folderErr] = Scan(FolderSource(), held.path("config"));
  ASSERT_FALSE(Failed(folderErr)) << folderErr.Message;
  ASSERT_FALSE(folder.Components.empty());
  ASSERT_FALSE(folder.Entities.empty());
  const Result<Snapshot> loaded = LoadSnapshot(saved[0]);
  ASSERT_FALSE(Failed(loaded.Err)) << loaded.Err.Message;
  // Byte for byte, once the folder's capture carries the same capture time.
  folder.CapturedUTC = loaded.Value.CapturedUTC;
  EXPECT_EQ(ReadAll(saved[0]), InventoryText(folder));
}

// The capture of the backup made before the update is compared with the backup made after it.
TEST_F(WindowBackup, TheAuditReadsTheBackupAndWritesTheReport) {
  const Step& audit = step("audit");
  EXPECT_EQ(step("import").Texts.at(kIdBeforeEdit), inventoriesIn(run_->appFolder()).at(0));
  std::error_code ec;
  std::vector<std::string> pages;
  for (const auto& e : fs::directory_iterator(PathFromUtf8(run_->reports.root()), ec))
    pages.push_back(PathToUtf8(e.path()));
  ASSERT_EQ(pages.size(), 1u) << audit.calls();
  const std::string page = ReadAll(pages[0]);
  EXPECT_NE(page.find("<html"), std::string::npos);
  // The version read from the backup after the update, compared with the capture from the
  // backup before it.
  EXPECT_NE(page.find("Versión de Home Assistant: 2026.11.1"), std::string::npos);
  EXPECT_NE(page.find("Inventario previo: sí"), std::string::npos);
  bool announced = false;
  for (const Call& c : audit.Calls)
    announced = announced || c.Title == "Informe guardado";
  EXPECT_TRUE(announced) << audit.calls();
}

} // namespace corvanto
