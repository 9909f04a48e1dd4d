// The three screens of the window as text on a terminal.
#include "cli/cli_screens.h"

#include "base/app_folder.h"
#include "base/ascii.h"
#include "flows/flows.h"
#include "flows/screen_texts.h"
#include "flows/screens.h"

namespace corvanto {

using namespace screen_texts;

namespace {

struct Screens {
  const Ui& ui;
  const ScreenIo& io;
  FlowState state;
  Screen mode = Screen::Question;
};

std::string invalidChoice(const std::string& choice) {
  return "\nOpción no válida: '" + choice + "'. ";
}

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

std::string boxText(const std::string& text) {
  return text.empty() ? "  (vacío)\n" : "  " + text + "\n";
}

void printControls(const Screens& s) {
  std::string text = std::string("\n") + kBrand + "\n" + kTagline + "\n\n";
  if (s.mode == Screen::Question) {
    text += std::string(kQuestion) + "\n\n  1) " + kAnswerNo + "\n  2) " + kAnswerYes + "\n\n" +
            kIntroHint + "\n\n  q) Salir\n";
  } else {
    text += std::string(kFolderLabel) + "\n" + boxText(s.ui.getText(UiBox::Folder));
    text += std::string(s.mode == Screen::Capture ? kCapturePrior : kAuditPrior) + "\n";
    if (s.mode != Screen::Capture) {
      text += boxText(s.ui.getText(UiBox::Before));
    }
  }
  s.io.write(text);
}

void printMenu(const Screens& s) {
  if (s.mode == Screen::Question) {
    return;
  }
  std::string text = std::string("\n  1) ") + kBrowse + "\n";
  if (s.mode != Screen::Capture) {
    text += std::string("  2) ") + kImport + "\n";
  }
  text += std::string("  3) ") + (s.mode == Screen::Capture ? kCaptureAction : kAuditAction) + "\n";
  if (s.state.exportButtonVisible) {
    text += std::string("  4) ") + kExport + "\n";
  }
  text += std::string("  5) ") + kHelp + "\n  0) " + kChangeAnswer + "\n  q) Salir\n";
  s.io.write(text);
}

// Switches the screen; the export button is hidden by every change and the before-inventory box
// is cleared on the audit screen, so an inventory is only used when the user names it again.
void showFlow(Screens& s, Screen next) {
  s.mode = next;
  const ScreenView view = EnterScreen(next, s.ui, s.state);
  printControls(s);
  if (next != Screen::Question) {
    s.ui.setText(UiBox::Status, view.StatusText);
  }
  printMenu(s);
}

// Handles one choice of a work screen; false when the user leaves.
bool handleWorkChoice(Screens& s, const std::string& choice) {
  if (choice == "1") {
    if (auto path = s.io.readLine(std::string(kFolderPickerTitle) + ":\n> "); path) {
      if (const std::string text = std::string(TrimAscii(*path)); !text.empty()) {
        s.ui.setText(UiBox::Folder, text);
      }
    }
  } else if (choice == "2" && s.mode != Screen::Capture) {
    // Typed rather than picked: Enter keeps the box, "-" empties it (an audit without
    // comparison).
    if (auto path =
            s.io.readLine(std::string(kImportTitle) + " (Intro: sin cambios; -: vaciar):\n> ");
        path) {
      if (const std::string text = std::string(TrimAscii(*path)); !text.empty()) {
        s.ui.setText(UiBox::Before, text == "-" ? "" : text);
      }
    }
  } else if (choice == "3") {
    RunScreenAction(s.mode, s.ui, s.state);
  } else if (choice == "4" && s.state.exportButtonVisible) {
    exportSnapshot(s.ui, s.state);
  } else if (choice == "5") {
    s.ui.msgbox(kHelpTitle, helpText(s.ui), kIconInformation);
  } else if (choice == "0") {
    showFlow(s, Screen::Question);
    return true;
  } else if (choice == "q") {
    return false;
  } else if (!choice.empty()) {
    s.io.write(invalidChoice(choice) + "Elige una opción del menú.\n");
  }
  // The boxes change only by the first two commands; after an action the menu is enough.
  if (choice == "1" || choice == "2") {
    printControls(s);
  }
  printMenu(s);
  return true;
}

} // namespace

void RunTerminalScreens(const Ui& ui, const ScreenIo& io) {
  Screens s{ui, io, {}, Screen::Question};
  io.write(std::string(kWindowTitle) + "\n");
  showFlow(s, Screen::Question);
  for (;;) {
    const std::optional<std::string> line = io.readLine("> ");
    if (!line) {
      return;
    }
    const std::string choice = std::string(TrimAscii(*line));
    if (s.mode == Screen::Question) {
      if (choice == "1") {
        showFlow(s, Screen::Capture);
      } else if (choice == "2") {
        showFlow(s, Screen::Audit);
      } else if (choice == "q") {
        return;
      } else if (!choice.empty()) {
        s.io.write(invalidChoice(choice) + "Elige 1, 2 o q.\n");
      }
      continue;
    }
    if (!handleWorkChoice(s, choice)) {
      return;
    }
  }
}

} // namespace corvanto
