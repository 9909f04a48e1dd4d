// The interface primitives of the window. Only Win32 calls and their UTF-8/UTF-16 conversion live
// here; what a flow does with an answer is decided in the flows.
#include "window/primitives.h"

#include <commdlg.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "base/host.h"
#include "base/utf8.h"
#include "flows/flows.h"
#include "flows/screen_texts.h"
#include "window/dialog_text.h"

namespace corvanto {

namespace {

// Both pickers return paths of up to 32,767 units and a NUL; the folder picker's display name is
// a short label.
constexpr std::size_t kPathUnits = 32768;
constexpr std::size_t kDisplayNameUnits = 300;

// Flags of the folder picker: BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE.
constexpr UINT kBrowseFlags = 0x51;

// A text as the platform takes it; c_str() of the result ends at the text's first NUL.
std::wstring wide(const std::string& s) {
  return WideFromUtf8(s);
}

// A text the platform filled in, read up to its first NUL.
std::string fromBuffer(const std::vector<wchar_t>& buffer) {
  return Utf8FromWide(std::wstring_view(buffer.data()));
}

HWND boxHandle(const WindowUiTargets& t, UiBox box) {
  switch (box) {
  case UiBox::Folder:
    return t.FolderEdit;
  case UiBox::Before:
    return t.BeforeEdit;
  case UiBox::Status:
    return t.StatusEdit;
  default:
    return nullptr;
  }
}

} // namespace

void msgbox(HWND owner, const std::string& title, const std::string& text, UINT flags) {
  MessageBoxW(owner, wide(text).c_str(), wide(title).c_str(), flags);
}

bool askYesNo(HWND owner, const std::string& title, const std::string& text) {
  return MessageBoxW(owner, wide(text).c_str(), wide(title).c_str(),
                     MB_YESNO | MB_ICONINFORMATION) == IDYES;
}

std::string getText(HWND h) {
  const int length = GetWindowTextLengthW(h);
  if (length < 1) return {};
  // Two units of room: the NUL, and a character typed between the two calls is cut rather
  // than overrunning.
  std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 2, L'\0');
  GetWindowTextW(h, buffer.data(), length + 2);
  return fromBuffer(buffer);
}

void setText(HWND h, const std::string& s) {
  const std::wstring w = wide(s);
  SendMessageW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(w.c_str()));
}

std::string browseFolder(HWND owner) {
  std::vector<wchar_t> displayName(kDisplayNameUnits, L'\0');
  const std::wstring title = wide(screen_texts::kFolderPickerTitle);
  BROWSEINFOW info{};
  info.hwndOwner = owner;
  info.pidlRoot = nullptr;
  info.pszDisplayName = displayName.data();
  info.lpszTitle = title.c_str();
  info.ulFlags = kBrowseFlags;
  info.lpfn = nullptr;

  PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&info);
  if (list == nullptr) return {};
  std::vector<wchar_t> path(kPathUnits, L'\0');
  const bool ok = SHGetPathFromIDListW(list, path.data()) != FALSE;
  // The item list belongs to the caller on every path, also when it names no file-system folder.
  CoTaskMemFree(list);
  return ok ? fromBuffer(path) : std::string();
}

std::string fileDialog(HWND owner, bool save, const std::string& title, const std::string& filename,
                       const std::string& ext) {
  std::vector<wchar_t> file(kPathUnits, L'\0');
  const std::wstring suggested = wide(filename);
  const std::size_t n = std::wstring_view(suggested.c_str()).size();
  std::copy_n(suggested.c_str(), n < kPathUnits ? n : kPathUnits - 1, file.begin());

  const std::wstring filter = fileDialogFilter(ext);
  const std::wstring wideTitle = wide(title);
  const std::wstring defaultExt = wide(ext);

  static_assert(sizeof(OPENFILENAMEW) == 152, "the 64-bit dialog structure");
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(OPENFILENAMEW);
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(kPathUnits);
  ofn.lpstrTitle = wideTitle.c_str();
  ofn.lpstrDefExt = defaultExt.c_str();
  // No overwrite prompt: an existing file is refused later by the output location rules.
  ofn.Flags = OFN_PATHMUSTEXIST | (save ? 0 : OFN_FILEMUSTEXIST);

  const BOOL chosen = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
  if (chosen == FALSE) return {};
  const std::string path = fromBuffer(file);
  return save ? WithDefaultExtension(path, ext) : path;
}

std::uintptr_t openPage(HWND owner, const std::string& path) {
  const std::wstring w = wide(path);
  const HINSTANCE result = ShellExecuteW(owner, L"open", w.c_str(), /*parameters=*/nullptr,
                                         /*directory=*/nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<std::uintptr_t>(result);
}

Ui MakeWindowUi(const WindowUiTargets& targets) {
  const WindowUiTargets t = targets;
  Ui ui;
  ui.msgbox = [t](const std::string& title, const std::string& text, int icon) {
    msgbox(t.MainWnd, title, text, static_cast<UINT>(icon));
  };
  ui.askYesNo = [t](const std::string& title, const std::string& text) {
    return askYesNo(t.MainWnd, title, text);
  };
  ui.getText = [t](UiBox box) { return getText(boxHandle(t, box)); };
  ui.setText = [t](UiBox box, const std::string& text) { setText(boxHandle(t, box), text); };
  ui.fileDialog = [t](bool save, const std::string& title, const std::string& filename,
                      const std::string& ext) {
    return fileDialog(t.MainWnd, save, title, filename, ext);
  };
  ui.openPage = [t](const std::string& path) { return openPage(t.MainWnd, path); };
  ui.repaint = [t] { UpdateWindow(t.MainWnd); };
  ui.showExportButton = [t] { ShowWindow(t.ExportButton, SW_SHOWNORMAL); };
  ui.localAppData = [] { return LocalAppDataRoot(); };
  ui.localTime = [] { return LocalTimeNow(); };
  ui.scanProgress = [](std::string_view) {};
  // The window replaces this with its worker once it exists.
  ui.runLong = RunInPlace;
  return ui;
}

} // namespace corvanto
