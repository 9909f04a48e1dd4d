// The three screens of the window as text on a terminal.
#include "ui/cli_screens.h"

#include "ui/flows.h"
#include "ui/flows_internal.h"
#include "ui/screen_texts.h"

using namespace screen_texts;

namespace {

enum Screen { kIntro = 0, kCapture = 1, kAudit = 2 };

struct Screens {
  const Ui& ui;
  const ScreenIo& io;
  FlowState state;
  int mode = kIntro;
};

std::string boxText(const std::string& text) {
  return text.empty() ? "  (vacío)\n" : "  " + text + "\n";
}

void printControls(const Screens& s) {
  std::string text = std::string("\n") + kBrand + "\n" + kTagline + "\n\n";
  if (s.mode == kIntro) {
    text += std::string(kQuestion) + "\n\n  1) " + kAnswerNo + "\n  2) " + kAnswerYes + "\n\n" +
            kIntroHint + "\n\n  q) Salir\n";
  } else {
    text += std::string(kFolderLabel) + "\n" + boxText(s.ui.getText(UiBox::Folder));
    text += std::string(s.mode == kCapture ? kCapturePrior : kAuditPrior) + "\n";
    if (s.mode != kCapture) {
      text += boxText(s.ui.getText(UiBox::Before));
    }
  }
  s.io.write(text);
}

void printMenu(const Screens& s) {
  if (s.mode == kIntro) {
    return;
  }
  std::string text = std::string("\n  1) ") + kBrowse + "\n";
  if (s.mode != kCapture) {
    text += std::string("  2) ") + kImport + "\n";
  }
  text += std::string("  3) ") + (s.mode == kCapture ? kCaptureAction : kAuditAction) + "\n";
  if (s.state.exportButtonVisible) {
    text += std::string("  4) ") + kExport + "\n";
  }
  text += std::string("  5) ") + kHelp + "\n  0) " + kChangeAnswer + "\n  q) Salir\n";
  s.io.write(text);
}

// Switches the screen; the export button is hidden by every change and the before-inventory box
// is cleared on the audit screen, so an inventory is only used when the user names it again.
void showFlow(Screens& s, int next) {
  s.mode = next;
  s.state.exportButtonVisible = false;
  std::string latest;
  if (next == kAudit) {
    latest = latestSnapshot(s.ui);
    s.ui.setText(UiBox::Before, "");
  }
  printControls(s);
  if (next == kCapture) {
    s.ui.setText(UiBox::Status, kCaptureStatus);
  } else if (next == kAudit) {
    s.ui.setText(UiBox::Status, latest.empty()
                                    ? std::string(kAuditStatusNone)
                                    : kAuditStatusFoundHead + latest + kAuditStatusFoundTail);
  }
  printMenu(s);
}

// Handles one choice of a work screen; false when the user leaves.
bool handleWorkChoice(Screens& s, const std::string& choice) {
  if (choice == "1") {
    if (auto path = s.io.readLine(std::string(kFolderPickerTitle) + ":\n> "); path) {
      if (const std::string text = flows_internal::trimAsciiSpace(*path); !text.empty()) {
        s.ui.setText(UiBox::Folder, text);
      }
    }
  } else if (choice == "2" && s.mode != kCapture) {
    // Typed rather than picked: Enter keeps the box, "-" empties it (an audit without
    // comparison).
    if (auto path =
            s.io.readLine(std::string(kImportTitle) + " (Intro: sin cambios; -: vaciar):\n> ");
        path) {
      if (const std::string text = flows_internal::trimAsciiSpace(*path); !text.empty()) {
        s.ui.setText(UiBox::Before, text == "-" ? "" : text);
      }
    }
  } else if (choice == "3") {
    if (s.mode == kCapture) {
      captureBefore(s.ui, s.state);
    } else {
      auditAfter(s.ui);
    }
  } else if (choice == "4" && s.state.exportButtonVisible) {
    exportSnapshot(s.ui, s.state);
  } else if (choice == "5") {
    s.ui.msgbox(kHelpTitle, kHelpText, kIconInformation);
  } else if (choice == "0") {
    showFlow(s, kIntro);
    return true;
  } else if (choice == "q") {
    return false;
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
  Screens s{ui, io, {}, kIntro};
  io.write(std::string(kWindowTitle) + "\n");
  showFlow(s, kIntro);
  for (;;) {
    const std::optional<std::string> line = io.readLine("> ");
    if (!line) {
      return;
    }
    const std::string choice = flows_internal::trimAsciiSpace(*line);
    if (s.mode == kIntro) {
      if (choice == "1") {
        showFlow(s, kCapture);
      } else if (choice == "2") {
        showFlow(s, kAudit);
      } else if (choice == "q") {
        return;
      }
      continue;
    }
    if (!handleWorkChoice(s, choice)) {
      return;
    }
  }
}
