// The three screens of the window as text on a terminal.
#include "cli/cli_screens.h"

#include <vector>

#include "base/app_folder.h"
#include "base/ascii.h"
#include "cli/cli_backup_key.h"
#include "flows/flows.h"
#include "flows/screen_texts.h"
#include "flows/screens.h"

namespace corvanto {

using namespace screen_texts;

namespace {

// What `latest` stands for where a before-inventory is typed, as on the command line.
constexpr const char* kLatestWord = "latest";

// The commands of a work screen; the menu numbers those shown on the screen, from 1 without gaps.
enum class Command {
  Browse,
  ChooseBackup,
  Import,
  UseLatest,
  Run,
  Export,
  Help,
  ChangeAnswer,
};

struct MenuItem {
  Command command;
  std::string label;
};

struct Screens {
  Ui ui; // the front end's, reading the backup chosen here
  const ScreenIo& io;
  FlowState state;
  Screen mode = Screen::Question;
  ScreenView view;          // what the screen found when it was entered
  std::string chosenBackup; // read in place of the folder while the folder box shows it
  std::string notice;       // a line for the next drawing: an invalid choice, a missing capture
};

// The window's guide with the application folder where this computer keeps it, instead of the
// Windows variable the window names.
std::string helpText(const Ui& ui) {
  std::string text = kHelpText;
  const std::string windowsFolder = "LOCALAPPDATA\\QuillmereHub\\Corvanto";
  const std::string root = ui.localAppData();
  if (const std::size_t at = text.find(windowsFolder); at != std::string::npos && !root.empty()) {
    text.replace(at, windowsFolder.size(), ApplicationFolder(root));
  }
  return text;
}

// A box's text indented under its label, every line of it.
std::string boxText(const std::string& text) {
  if (text.empty()) return "  (vacío)\n";
  std::string out = "  ";
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
    if (text[i] == '\n' && i + 1 < text.size()) out += "  ";
  }
  return out + "\n";
}

std::vector<MenuItem> menuOf(const Screens& s) {
  std::vector<MenuItem> items{{Command::Browse, kBrowse},
                              {Command::ChooseBackup, kChooseBackupButton}};
  if (s.mode == Screen::Audit) {
    items.push_back({Command::Import, kImport});
    if (!s.view.LatestCapture.empty()) {
      std::string label = kUseLatest;
      if (!s.view.LatestSaved.empty()) label += " (" + s.view.LatestSaved + ")";
      items.push_back({Command::UseLatest, label});
    }
  }
  items.push_back({Command::Run, s.mode == Screen::Capture ? kCaptureAction : kAuditAction});
  if (s.state.exportButtonVisible) items.push_back({Command::Export, kExport});
  items.push_back({Command::Help, kHelp});
  items.push_back({Command::ChangeAnswer, kChangeAnswer});
  return items;
}

// Draws the whole screen in place of the last one.
void draw(Screens& s) {
  s.io.clear();
  std::string text = std::string(kWindowTitle) + "\n\n" + kBrand + "\n" + kTagline + "\n\n";
  if (s.mode == Screen::Question) {
    text += std::string(kQuestion) + "\n\n  1) " + kAnswerNo + "\n  2) " + kAnswerYes + "\n\n" +
            kIntroHint + "\n\n  q) Salir\n";
  } else {
    text += std::string(kFolderLabel) + "\n" + boxText(s.ui.getText(UiBox::Folder));
    text += std::string(s.mode == Screen::Capture ? kCapturePrior : kAuditPrior) + "\n";
    if (s.mode == Screen::Audit) text += boxText(s.ui.getText(UiBox::Before));
    text += std::string("\n") + kStatusHeading + "\n" + boxText(s.ui.getText(UiBox::Status)) + "\n";
    const std::vector<MenuItem> items = menuOf(s);
    for (std::size_t i = 0; i < items.size(); ++i) {
      text += "  " + std::to_string(i + 1) + ") " + items[i].label + "\n";
    }
    text += "  q) Salir\n";
  }
  if (!s.notice.empty()) text += "\n" + s.notice + "\n";
  s.notice.clear();
  s.io.write(text);
}

// Switches the screen; the export button is hidden by every change and the before-inventory box
// is emptied on the audit screen, so an inventory is only used when the user names it again. A
// backup still chosen keeps its status, as in the window.
void showFlow(Screens& s, Screen next) {
  s.mode = next;
  s.view = EnterScreen(next, s.ui, s.state);
  if (next == Screen::Question) return;
  const bool backup = BackupStillChosen(s.chosenBackup, s.ui.getText(UiBox::Folder));
  s.ui.setText(UiBox::Status, backup ? BackupStatusText(s.chosenBackup) : s.view.StatusText);
}

// A path typed at `prompt`, trimmed and with "~" expanded; nothing when the prompt was left
// empty or ended.
std::optional<std::string> askPath(const Screens& s, const std::string& prompt) {
  const std::optional<std::string> line = s.io.readLine(prompt, InputKind::Path);
  if (!line) return std::nullopt;
  const std::string text(TrimAscii(*line));
  if (text.empty()) return std::nullopt;
  return ExpandHome(text, s.io.home());
}

// The folder box changed: a backup chosen before is given up, and the screen's own status comes
// back in place of the backup's.
void folderTyped(Screens& s, const std::string& folder) {
  const bool showingBackup =
      !s.chosenBackup.empty() && s.ui.getText(UiBox::Status) == BackupStatusText(s.chosenBackup);
  s.ui.setText(UiBox::Folder, folder);
  if (s.chosenBackup.empty() || BackupStillChosen(s.chosenBackup, folder)) return;
  s.chosenBackup.clear();
  if (showingBackup) s.ui.setText(UiBox::Status, s.view.StatusText);
}

void importInventory(Screens& s) {
  // Typed rather than picked: Enter keeps the box, "-" empties it (an audit without comparison),
  // "latest" takes the newest capture of this computer.
  const std::optional<std::string> text =
      askPath(s, std::string(kImportTitle) + " (Intro: sin cambios; -: vaciar; " + kLatestWord +
                     ": la última captura):\n> ");
  if (!text) return;
  if (*text == "-") {
    s.ui.setText(UiBox::Before, "");
  } else if (*text == kLatestWord) {
    const std::string latest = latestSnapshot(s.ui);
    if (latest.empty()) {
      s.notice = "No se ha encontrado un inventario anterior en este PC.";
    } else {
      s.ui.setText(UiBox::Before, latest);
    }
  } else {
    s.ui.setText(UiBox::Before, *text);
  }
}

// Runs one command of a work screen.
void runCommand(Screens& s, Command command) {
  switch (command) {
  case Command::Browse:
    if (const auto folder = askPath(s, std::string(kFolderPickerTitle) + ":\n> ")) {
      folderTyped(s, *folder);
    }
    break;
  case Command::ChooseBackup:
    if (const auto backup = askPath(s, std::string(kChooseBackupTitle) + ":\n> ")) {
      s.chosenBackup = *backup;
      s.ui.setText(UiBox::Folder, *backup);
      s.ui.setText(UiBox::Status, BackupStatusText(*backup));
    }
    break;
  case Command::Import:
    importInventory(s);
    break;
  case Command::UseLatest:
    s.ui.setText(UiBox::Before, s.view.LatestCapture);
    break;
  case Command::Run:
    RunScreenAction(s.mode, s.ui, s.state);
    break;
  case Command::Export:
    exportSnapshot(s.ui, s.state);
    break;
  case Command::Help:
    s.ui.msgbox(kHelpTitle, helpText(s.ui), kIconInformation);
    break;
  case Command::ChangeAnswer:
    showFlow(s, Screen::Question);
    break;
  }
}

// The menu item numbered by `choice` (1 to `count`), or 0 when it numbers none.
std::size_t menuNumber(const std::string& choice, std::size_t count) {
  if (choice.empty() || choice.size() > 2) return 0;
  std::size_t number = 0;
  for (const char c : choice) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + static_cast<std::size_t>(c - '0');
  }
  return number <= count ? number : 0;
}

std::string invalidChoice(const std::string& choice, const char* hint) {
  return "Opción no válida: '" + choice + "'. " + hint;
}

} // namespace

void RunTerminalScreens(const Ui& ui, const ScreenIo& io) {
  Screens s{ui, io, {}, Screen::Question, {}, {}, {}};
  // The capture and the audit read the backup chosen here while the folder box shows it; its key
  // comes from CORVANTO_BACKUP_KEY or is asked on the terminal.
  s.ui.backup = [&s] {
    BackupChoice choice;
    if (BackupStillChosen(s.chosenBackup, s.ui.getText(UiBox::Folder))) {
      choice.Path = s.chosenBackup;
    }
    choice.Key = CliBackupKey("");
    return choice;
  };
  showFlow(s, Screen::Question);
  for (;;) {
    draw(s);
    const std::optional<std::string> line = io.readLine("> ", InputKind::Choice);
    if (!line) {
      return;
    }
    const std::string choice(TrimAscii(*line));
    if (choice == "q") return;
    if (choice.empty()) continue;
    if (s.mode == Screen::Question) {
      if (choice == "1") {
        showFlow(s, Screen::Capture);
      } else if (choice == "2") {
        showFlow(s, Screen::Audit);
      } else {
        s.notice = invalidChoice(choice, "Elige 1, 2 o q.");
      }
      continue;
    }
    const std::vector<MenuItem> items = menuOf(s);
    const std::size_t number = menuNumber(choice, items.size());
    if (number == 0) {
      s.notice = invalidChoice(choice, "Elige una opción del menú.");
      continue;
    }
    runCommand(s, items[number - 1].command);
  }
}

} // namespace corvanto
