// The small modal dialog that asks for the key of an encrypted backup: an explanation, a masked
// field and "Aceptar" / "Cancelar". Window thread only.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "base/error.h"

namespace corvanto {

// The id of the dialog's key field.
inline constexpr int kIdKeyField = 401;
// The longest key text taken: a line of the emergency kit fits many times over.
inline constexpr int kMaxTypedKeyUnits = 1024;

// Shows the dialog over `owner` (disabled meanwhile) with `font`, laid out at `scale` (pixels per
// layout unit), and waits for the answer. The key found in what was typed (as KeyFromText reads
// it), or kKeyCancelledMessage when the dialog was cancelled or closed. What was typed is wiped
// from this side's buffers and from the field before the dialog goes. `shown`, when set, is
// called once the dialog is on screen (a test program answers it from there).
Result<std::string> AskBackupKey(HWND owner, HFONT font, double scale,
                                 const std::function<void(HWND dialog)>& shown = {});

// The answer of a key that was not given: the dialog cancelled, or the action stopped or the
// window closed while the key was awaited.
Error KeyCancelled();

} // namespace corvanto
