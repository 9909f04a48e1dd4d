// The screen model both front ends drive: the opening question, the capture screen and the audit
// screen, what each shows when it is entered and what its action button does.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "flows/ui.h"

namespace corvanto {

enum class Screen { Question, Capture, Audit };

// What a screen shows once entered. On the question screen only the question and its answers are
// shown; the texts below are empty there.
struct ScreenView {
  std::string ActionText; // the action button
  std::string PriorText;  // the label above the before-inventory box
  bool BeforeBox = false; // the before-inventory box and its import button are shown
  std::string StatusText; // the status box
  // The audit screen's offer of the newest capture of this computer: its path (empty when there
  // is none) and when it was saved, as "Guardada en este PC el 05/11/2026 a las 10:20:30" (empty
  // when its name does not carry the time).
  std::string LatestCapture;
  std::string LatestSaved;
};

// Enters `next`: every screen change hides the export button; the audit screen looks for the
// latest local inventory, offers it, and empties the before-inventory box, so an inventory is only
// used when the user names it again (or takes the one offered). The front end shows the view.
ScreenView EnterScreen(Screen next, const Ui& ui, FlowState& state);

// The date and time in the name of a capture ("antes_20261105_102030_000000000.json") as
// "05/11/2026 a las 10:20:30"; empty when the name (the last element of `path`) has another form.
std::string CaptureSavedAt(std::string_view path);

// A backup file read in place of the folder, chosen on the capture and audit screens: the button,
// its open dialog (filtered on the backup's extension), and the status while it is chosen.
inline constexpr const char* kChooseBackupButton = "Copia de seguridad...";
inline constexpr const char* kChooseBackupTitle = "Abrir copia de seguridad de Home Assistant";
inline constexpr const char* kBackupExtension = "tar";

// The status text while the backup at `path` is chosen in place of the folder.
std::string BackupStatusText(const std::string& path);

// Whether the chosen backup still stands: the folder box shows exactly its path. Typing in the
// box or choosing a folder changes the text, and the folder is read again.
bool BackupStillChosen(const std::string& chosenPath, const std::string& folderBoxText);

// How an action of a screen ended, for the front end that started it.
struct ActionOutcome {
  bool Done = false;      // the capture was saved, the report written
  std::string ReportPath; // the report written by an audit
};

// The action button of `screen`: a capture on the capture screen, an audit on the audit screen,
// nothing on the question. An action that ends with a message and without its result, having
// changed nothing in the status box since its last long step began, leaves there that it was not
// done instead of the text of a step that no longer runs.
void RunScreenAction(Screen screen, const Ui& ui, FlowState& state);

// The same action with its long steps run by the Ui's runLong; `done` is told how it ended once
// the action has ended (at once on the question screen, as not done).
void StartScreenAction(Screen screen, const Ui& ui, FlowState& state,
                       std::function<void(const ActionOutcome&)> done);

} // namespace corvanto
