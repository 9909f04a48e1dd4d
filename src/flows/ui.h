// The seam between the flows and a front end: the interface primitives and platform steps the
// capture, audit and export actions use, and the state they keep between actions.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace corvanto {

// Icon values of a message box, as the window passes them on.
inline constexpr int kIconError = 16;       // failures
inline constexpr int kIconInformation = 64; // results and help

// The three text boxes a flow reads or writes.
enum class UiBox {
  Folder, // the configuration folder box (read)
  Before, // the before-inventory box (read)
  Status, // the status box (written; lines end in "\r\n")
};

// The places where a flow tells the user how to take the next step; a front end may word them
// in its own terms (a command to type instead of a button to press).
enum class NextStep {
  AfterCapture,   // the capture was saved at `path`: what to do once Home Assistant is updated
  AuditInstead,   // the folder is already updated: how to audit it instead of capturing
  OtherInventory, // the before-inventory is of another installation: how to choose again
};

// A backup file chosen in place of the configuration folder.
struct BackupChoice {
  std::string Path; // the empty text: none chosen, the folder box names the configuration
  // Gives the key when the backup turns out to be encrypted; asked only then.
  std::function<Result<std::string>()> Key;
};

// The primitives a front end supplies. Every member must be set; a front end that has no use for
// a step (a repaint on a terminal) supplies one that does nothing. Texts are UTF-8. Members are
// lower-case so that macros of the Windows headers (MessageBox, ...) cannot rewrite them.
struct Ui {
  // A modal message with only an OK button; `icon` is kIconError or kIconInformation. Bodies use
  // "\n" alone between lines.
  std::function<void(const std::string& title, const std::string& text, int icon)> msgbox;

  // A yes/no question (information icon). True only when the user answered yes (IDYES); a
  // closed box, a failure or no answer at all is false.
  std::function<bool(const std::string& title, const std::string& text)> askYesNo;

  // The current text of a box; the empty text when it holds none.
  std::function<std::string(UiBox box)> getText;
  // Replaces the text of a box.
  std::function<void(UiBox box, const std::string& text)> setText;

  // A file dialog: open (`save` false) or save (`save` true), with `filename` as the suggested
  // name and `ext` the extension without its dot ("json", "html"). The empty text means
  // cancelled or failed. In save mode a chosen name without an extension gets "." + ext.
  std::function<std::string(bool save, const std::string& title, const std::string& filename,
                            const std::string& ext)>
      fileDialog;

  // Hands the saved page to the program that shows it. The result is compared unsigned: above
  // 32 means it was handed over, 32 or less means it was not (the shell's convention).
  std::function<std::uintptr_t(const std::string& path)> openPage;

  // Paints the status text just set before a long step blocks the front end.
  std::function<void()> repaint;

  // Reveals the export button.
  std::function<void()> showExportButton;

  // The folder that holds the application folder (QuillmereHub/Corvanto): the LOCALAPPDATA
  // variable, or where the platform has none by convention its per-user data folder. The empty
  // text when it cannot be found.
  std::function<std::string()> localAppData;

  // The current local time of the computer (not UTC), for file-name stamps.
  std::function<std::tm()> localTime;

  // Told which stage of a long scan is starting; may do nothing. Called from the thread that
  // runs the long step (see runLong).
  std::function<void(std::string_view stage)> scanProgress;

  // Runs one long step of an action (a scan, the vetting of an inventory, an analysis, a write)
  // and then what follows it. `work` touches no other member of this Ui than scanProgress, so a
  // front end that must keep answering runs it on a thread of its own and `then` back on its own
  // thread once `work` has returned; when the front end is closed in between it drops `then`
  // (the action stops there). The command line and tests run both in place (RunInPlace).
  std::function<void(std::function<void()> work, std::function<void()> then)> runLong;

  // Optional. Whether the user has asked to stop the running action (a stop button); asked from
  // the thread of the long steps as well as from the front end's. A running scan then ends at its
  // next file, and the action ends before it creates anything.
  std::function<bool()> stopRequested;

  // Optional. The words of a next step for the folder `config` (and the file `path` where the
  // step names one); when empty, the window's words are used.
  std::function<std::string(NextStep step, const std::string& config, const std::string& path)>
      nextStep;

  // Optional. Announces the saved report and opens it the way this front end does; when empty,
  // the window's way: a box naming the file, then the page, then a second box when it could not
  // be handed over.
  std::function<void(const std::string& path)> reportSaved;

  // Optional. The backup file the capture and the audit read instead of the folder box; when
  // empty, or when it names no file, the folder box is read.
  std::function<BackupChoice()> backup;
};

// A runLong that runs the step and then its continuation on the calling thread.
inline void RunInPlace(const std::function<void()>& work, const std::function<void()>& then) {
  work();
  then();
}

// What outlives one action.
struct FlowState {
  // Full path of the inventory written by the last successful capture of this run; empty until
  // then. Never cleared, never persisted.
  std::string lastSavedSnapshot;
  // Whether the export button is shown: set by a successful capture, cleared by the front end on
  // every screen change.
  bool exportButtonVisible = false;
};

} // namespace corvanto
