// The screen model both front ends drive: the opening question, the capture screen and the audit
// screen, what each shows when it is entered and what its action button does.
#pragma once

#include <functional>
#include <string>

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
};

// Enters `next`: every screen change hides the export button; the audit screen looks for the
// latest local inventory and empties the before-inventory box, so an inventory is only used when
// the user names it again. The front end shows the returned view.
ScreenView EnterScreen(Screen next, const Ui& ui, FlowState& state);

// The action button of `screen`: a capture on the capture screen, an audit on the audit screen,
// nothing on the question.
void RunScreenAction(Screen screen, const Ui& ui, FlowState& state);

// The same action with its long steps run by the Ui's runLong; `done` is called once the action
// has ended (at once on the question screen).
void StartScreenAction(Screen screen, const Ui& ui, FlowState& state, std::function<void()> done);

} // namespace corvanto
