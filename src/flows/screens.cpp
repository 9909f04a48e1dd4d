// The screen model: what each screen shows when entered and what its action does.
#include "flows/screens.h"

#include <memory>
#include <utility>

#include "flows/flows.h"
#include "flows/screen_texts.h"

namespace corvanto {

namespace {

// True only for a non-empty run of ASCII decimal digits; an empty view gives false, so a
// zero-length field never passes.
bool allDigits(std::string_view s) {
  for (const char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
}

// Whether the status box changed since the last long step of an action began; an action that
// has run no long step has nothing stale to replace.
struct StatusWatch {
  // Set once any long step of the action has been handed to runLong.
  bool longStepBegun = false;
  // Cleared at the start of each long step and set by any later status text, so only texts written
  // after the latest long step count.
  bool changedSince = false;
};

// `ui` with its status texts and long steps watched.
Ui watching(const Ui& ui, const std::shared_ptr<StatusWatch>& watch) {
  // The watch is shared: the wrapped setText and runLong and the action's completion all hold it,
  // so it outlives the call that made it.
  Ui watched = ui;
  watched.setText = [inner = ui.setText, watch](UiBox box, const std::string& text) {
    if (box == UiBox::Status) watch->changedSince = true;
    inner(box, text);
  };
  watched.runLong = [inner = ui.runLong, watch](std::function<void()> work,
                                                std::function<void()> then) {
    watch->longStepBegun = true;
    watch->changedSince = false;
    inner(std::move(work), std::move(then));
  };
  return watched;
}

// Replaces a stale status after an action that was not done.
void settle(const Ui& ui, const StatusWatch& watch, bool done, const char* notDone) {
  // Only an action that failed, ran a long step and wrote no status since that step gets
  // `notDone`; otherwise the last status stays.
  if (!done && watch.longStepBegun && !watch.changedSince) ui.setText(UiBox::Status, notDone);
}

} // namespace

ScreenView EnterScreen(Screen next, const Ui& ui, FlowState& state) {
  // Entering any screen hides the export button, so it reappears only after a new capture
  // succeeds.
  state.exportButtonVisible = false;
  ScreenView view;
  switch (next) {
  case Screen::Question:
    break;
  case Screen::Capture:
    view.ActionText = screen_texts::kCaptureAction;
    view.PriorText = screen_texts::kCapturePrior;
    view.StatusText = screen_texts::kCaptureStatus;
    break;
  case Screen::Audit: {
    view.ActionText = screen_texts::kAuditAction;
    view.PriorText = screen_texts::kAuditPrior;
    view.BeforeBox = true;
    const std::string latest = latestSnapshot(ui);
    // The before-inventory box is emptied even when a capture exists; the newest one is only
    // offered (LatestCapture), never filled in.
    ui.setText(UiBox::Before, "");
    view.StatusText = latest.empty() ? std::string(screen_texts::kAuditStatusNone)
                                     : screen_texts::kAuditStatusFoundHead + latest +
                                           screen_texts::kAuditStatusFoundTail;
    view.LatestCapture = latest;
    // LatestSaved stays empty when the newest file's name does not parse as a capture name.
    if (const std::string at = CaptureSavedAt(latest); !at.empty())
      view.LatestSaved = screen_texts::kLatestSavedHead + at;
    break;
  }
  }
  return view;
}

std::string CaptureSavedAt(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // antes_YYYYMMDD_hhmmss_000000000.json
  constexpr std::string_view kPrefix = "antes_";
  constexpr std::string_view kSuffix = "_000000000.json";
  // Exactly 6 + 15 + 15 = 36 characters, with the stamp's 15 being "YYYYMMDD_hhmmss".
  if (name.size() != kPrefix.size() + 15 + kSuffix.size() || !name.starts_with(kPrefix) ||
      !name.ends_with(kSuffix))
    return {};
  const std::string_view stamp = name.substr(kPrefix.size(), 15);
  const std::string_view day = stamp.substr(0, 8);
  const std::string_view time = stamp.substr(9, 6);
  if (!allDigits(day) || stamp[8] != '_' || !allDigits(time)) return {};
  std::string text;
  // "antes_20261105_102030_000000000.json" becomes "05/11/2026 a las 10:20:30": day, month, year,
  // then the time.
  text.append(day.substr(6, 2)).append("/").append(day.substr(4, 2)).append("/");
  text.append(day.substr(0, 4)).append(" a las ");
  text.append(time.substr(0, 2)).append(":").append(time.substr(2, 2)).append(":");
  text.append(time.substr(4, 2));
  return text;
}

std::string BackupStatusText(const std::string& path) {
  return "Se leerá la copia de seguridad en lugar de la carpeta:\r\n" + path +
         "\r\n\r\nSe lee directamente del archivo, sin extraer nada al disco. Si está cifrada, se "
         "pedirá su clave.\r\n\r\nPara volver a la carpeta CONFIG, escribe su ruta o pulsa "
         "Examinar.";
}

bool BackupStillChosen(const std::string& chosenPath, const std::string& folderBoxText) {
  // An exact match of the folder box text; any edit to it, or an empty chosen path, drops the
  // backup.
  return !chosenPath.empty() && folderBoxText == chosenPath;
}

void RunScreenAction(Screen screen, const Ui& ui, FlowState& state) {
  Ui inPlace = ui;
  // With RunInPlace as runLong, the action and its completion finish before this call returns.
  inPlace.runLong = RunInPlace;
  StartScreenAction(screen, inPlace, state, {});
}

void StartScreenAction(Screen screen, const Ui& ui, FlowState& state,
                       std::function<void(const ActionOutcome&)> done) {
  const auto watch = std::make_shared<StatusWatch>();
  const Ui watched = watching(ui, watch);
  switch (screen) {
  case Screen::Question:
    // The question screen has no action; `done` gets a default outcome at once.
    if (done) done({});
    break;
  case Screen::Capture:
    // Settling goes through the unwatched `ui`, so its own status text does not mark the watch.
    StartCapture(watched, state, [ui, watch, done = std::move(done)](bool saved) {
      settle(ui, *watch, saved, screen_texts::kCaptureNotDone);
      if (done) done({saved, {}});
    });
    break;
  case Screen::Audit:
    StartAudit(watched, {}, [ui, watch, done = std::move(done)](const AuditResult& result) {
      settle(ui, *watch, result.Written, screen_texts::kAuditNotDone);
      // ReportPath is passed on only when the report was written.
      if (done) done({result.Written, result.Written ? result.ReportPath : std::string()});
    });
    break;
  }
}

} // namespace corvanto
