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

// The folder picker: the system's item dialog in folder mode, opened at `start` when that is an
// existing folder; the older folder tree only where the item dialog cannot be made. The chosen
// folder, or the empty text when cancelled or not a file-system folder.
std::string browseFolder(HWND owner, const std::string& start = {});

// What each file dialog of the window is for: the system remembers the last folder of each apart,
// so choosing a backup never moves where an inventory or a report is looked for.
enum class DialogPurpose { Inventory, Backup, Report, Other };

// One open or save dialog.
struct FileDialogRequest {
  bool Save = false;
  std::string Title;
  std::string FileName; // the suggested name
  std::string Ext;      // "json", "html", without its dot
  // Where the dialog opens, whatever folder it showed last; empty: where it was last (the
  // Documents folder the first time).
  std::string StartFolder;
  DialogPurpose Purpose = DialogPurpose::Other;
};

// The open or save dialog: the system's item dialog, or the older common dialog where that cannot
// be made. The chosen path, or the empty text when cancelled or failed. In save mode a chosen name
// without an extension gets "." + ext; an existing file is not questioned (the output location
// rules refuse it).
std::string fileDialog(HWND owner, const FileDialogRequest& request);
std::string fileDialog(HWND owner, bool save, const std::string& title, const std::string& filename,
                       const std::string& ext);

// The user's Documents folder; empty when the system cannot tell.
std::string DocumentsFolder();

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
