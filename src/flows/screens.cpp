// The screen model: what each screen shows when entered and what its action does.
#include "flows/screens.h"

#include <utility>

#include "flows/flows.h"
#include "flows/screen_texts.h"

namespace corvanto {

ScreenView EnterScreen(Screen next, const Ui& ui, FlowState& state) {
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
    ui.setText(UiBox::Before, "");
    view.StatusText = latest.empty() ? std::string(screen_texts::kAuditStatusNone)
                                     : screen_texts::kAuditStatusFoundHead + latest +
                                           screen_texts::kAuditStatusFoundTail;
    break;
  }
  }
  return view;
}

void RunScreenAction(Screen screen, const Ui& ui, FlowState& state) {
  switch (screen) {
  case Screen::Question:
    break;
  case Screen::Capture:
    captureBefore(ui, state);
    break;
  case Screen::Audit:
    auditAfter(ui);
    break;
  }
}

void StartScreenAction(Screen screen, const Ui& ui, FlowState& state, std::function<void()> done) {
  switch (screen) {
  case Screen::Question:
    if (done) done();
    break;
  case Screen::Capture:
    StartCapture(ui, state, [done = std::move(done)](bool) {
      if (done) done();
    });
    break;
  case Screen::Audit:
    StartAudit(ui, {}, [done = std::move(done)](const AuditResult&) {
      if (done) done();
    });
    break;
  }
}

} // namespace corvanto
