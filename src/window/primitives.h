// The interface primitives of the window: message boxes, control texts, the folder picker and the
// open and save dialogs, and the Ui the flows use in the window. Texts are UTF-8 on this side and
// UTF-16 at the call (invalid bytes become U+FFFD; a text is passed up to its first NUL).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "flows/ui.h"

namespace corvanto {

// A modal box owned by `owner` with `text` as its body; `flags` carries the icon
// (MB_ICONERROR, MB_ICONINFORMATION). The pressed button is not reported.
void msgbox(HWND owner, const std::string& title, const std::string& text, UINT flags);

// A yes/no question with the information icon; true only for IDYES.
bool askYesNo(HWND owner, const std::string& title, const std::string& text);

// The text of a control; the empty text when it holds none or `h` is not a window.
std::string getText(HWND h);

// Replaces the text of a control; it repaints when the message loop next runs.
void setText(HWND h, const std::string& s);

// The folder picker; the chosen folder, or the empty text when cancelled or not a file-system
// folder.
std::string browseFolder(HWND owner);

// The open (`save` false) or save (`save` true) dialog with `filename` as the suggested name and
// `ext` ("json", "html") as the extension without its dot. The chosen path, or the empty text when
// cancelled or failed. In save mode a chosen name without an extension gets "." + ext.
std::string fileDialog(HWND owner, bool save, const std::string& title, const std::string& filename,
                       const std::string& ext);

// Hands the page at `path` to its program with the shell's "open" verb; the shell's result
// (above 32 when handed over).
std::uintptr_t openPage(HWND owner, const std::string& path);

// The window handles the flows reach through their Ui.
struct WindowUiTargets {
  HWND MainWnd = nullptr; // owner of every box and dialog, repainted before long steps
  HWND FolderEdit = nullptr;
  HWND BeforeEdit = nullptr;
  HWND StatusEdit = nullptr;
  HWND ExportButton = nullptr;
};

// The flows' Ui in the window: the primitives above on `targets`, LOCALAPPDATA and the local time.
Ui MakeWindowUi(const WindowUiTargets& targets);

} // namespace corvanto
