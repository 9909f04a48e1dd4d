// The interface primitives of the window. Only Win32 calls and their UTF-8/UTF-16 conversion live
// here; what a flow does with an answer is decided in the flows.
#include "window/primitives.h"

#include <commdlg.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "base/dir_list.h"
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

// Interface pointers of the shell, released when they go.
struct Releaser {
  void operator()(IUnknown* p) const {
    if (p != nullptr) p->Release();
  }
};
using ItemDialog = std::unique_ptr<IFileDialog, Releaser>;
using ShellItem = std::unique_ptr<IShellItem, Releaser>;

// A text the shell allocated for the caller.
struct TaskMemFree {
  void operator()(wchar_t* p) const { CoTaskMemFree(p); }
};
using TaskMemText = std::unique_ptr<wchar_t, TaskMemFree>;

// The purposes the system remembers a last folder for, one apart from another.
constexpr GUID kFolderPicker = {
    0x3b8e6a1c, 0x9f2d, 0x4e57, {0xa1, 0xc4, 0x6d, 0x3b, 0x9e, 0x8f, 0x2a, 0x75}};
constexpr GUID kInventoryFiles = {
    0x5d2a7c41, 0x8b3e, 0x4f6a, {0x9c, 0x12, 0x3e, 0x7b, 0x8a, 0x1d, 0x4f, 0x60}};
constexpr GUID kBackupFiles = {
    0xa4e1c9b2, 0x6d7f, 0x4b38, {0x8e, 0x2a, 0x1f, 0x5c, 0x3d, 0x9b, 0x7a, 0x24}};
constexpr GUID kReportFiles = {
    0xc7f3b5d8, 0x2a4e, 0x4c1b, {0xb6, 0xd9, 0x8e, 0x0a, 0x2f, 0x4c, 0x6b, 0x13}};

const GUID* purposeGuid(DialogPurpose purpose) {
  switch (purpose) {
  case DialogPurpose::Inventory:
    return &kInventoryFiles;
  case DialogPurpose::Backup:
    return &kBackupFiles;
  case DialogPurpose::Report:
    return &kReportFiles;
  default:
    return nullptr;
  }
}

// The system's item dialog; null where COM cannot make it (the older dialogs serve then).
ItemDialog makeItemDialog(bool save) {
  void* raw = nullptr;
  const HRESULT made = save ? CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER,
                                               IID_IFileSaveDialog, &raw)
                            : CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                               IID_IFileOpenDialog, &raw);
  if (FAILED(made) || raw == nullptr) return nullptr;
  // Both interfaces begin with IFileDialog's.
  return ItemDialog(save ? static_cast<IFileDialog*>(static_cast<IFileSaveDialog*>(raw))
                         : static_cast<IFileDialog*>(static_cast<IFileOpenDialog*>(raw)));
}

ShellItem itemFor(const std::string& path) {
  if (path.empty()) return nullptr;
  void* raw = nullptr;
  if (FAILED(SHCreateItemFromParsingName(wide(path).c_str(), /*bindContext=*/nullptr,
                                         IID_IShellItem, &raw)))
    return nullptr;
  return ShellItem(static_cast<IShellItem*>(raw));
}

// Opens the dialog in `folder`, whatever it showed last; false when the folder is not usable.
bool openAt(IFileDialog& dialog, const std::string& folder) {
  if (folder.empty() || ExaminePath(folder) != PathKind::Directory) return false;
  const ShellItem item = itemFor(folder);
  return item && SUCCEEDED(dialog.SetFolder(item.get()));
}

// Shows the dialog; the chosen file-system path, or the empty text when cancelled or failed.
std::string showItemDialog(IFileDialog& dialog, HWND owner) {
  if (FAILED(dialog.Show(owner))) return {};
  IShellItem* raw = nullptr;
  if (FAILED(dialog.GetResult(&raw)) || raw == nullptr) return {};
  const ShellItem chosen(raw);
  PWSTR path = nullptr;
  if (FAILED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &path)) || path == nullptr) return {};
  const TaskMemText owned(path);
  return Utf8FromWide(path);
}

// The older folder tree, for a system without the item dialog.
std::string browseFolderTree(HWND owner) {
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

// The older common dialog, for a system without the item dialog.
std::string commonFileDialog(HWND owner, const FileDialogRequest& request) {
  std::vector<wchar_t> file(kPathUnits, L'\0');
  const std::wstring suggested = wide(request.FileName);
  const std::size_t n = std::wstring_view(suggested.c_str()).size();
  std::copy_n(suggested.c_str(), n < kPathUnits ? n : kPathUnits - 1, file.begin());

  const std::wstring filter = fileDialogFilter(request.Ext);
  const std::wstring wideTitle = wide(request.Title);
  const std::wstring defaultExt = wide(request.Ext);
  const std::wstring start =
      wide(request.StartFolder.empty() ? DocumentsFolder() : request.StartFolder);

  static_assert(sizeof(OPENFILENAMEW) == 152, "the 64-bit dialog structure");
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(OPENFILENAMEW);
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(kPathUnits);
  ofn.lpstrInitialDir = start.empty() ? nullptr : start.c_str();
  ofn.lpstrTitle = wideTitle.c_str();
  ofn.lpstrDefExt = defaultExt.c_str();
  // No overwrite prompt: an existing file is refused later by the output location rules.
  ofn.Flags = OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | (request.Save ? 0 : OFN_FILEMUSTEXIST);

  const BOOL chosen = request.Save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
  if (chosen == FALSE) return {};
  const std::string path = fromBuffer(file);
  return request.Save ? WithDefaultExtension(path, request.Ext) : path;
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

std::string browseFolder(HWND owner, const std::string& start) {
  const ItemDialog dialog = makeItemDialog(/*save=*/false);
  if (!dialog) return browseFolderTree(owner);
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST |
                     FOS_NOCHANGEDIR);
  dialog->SetClientGuid(kFolderPicker);
  dialog->SetTitle(wide(screen_texts::kFolderPickerTitle).c_str());
  if (ExaminePath(start) == PathKind::Directory) openAt(*dialog, start);
  return showItemDialog(*dialog, owner);
}

std::string fileDialog(HWND owner, const FileDialogRequest& request) {
  const ItemDialog dialog = makeItemDialog(request.Save);
  if (!dialog) return commonFileDialog(owner, request);
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  // No overwrite prompt: an existing file is refused later by the output location rules.
  options &= ~static_cast<FILEOPENDIALOGOPTIONS>(FOS_OVERWRITEPROMPT);
  options |= FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR;
  if (!request.Save) options |= FOS_FILEMUSTEXIST;
  dialog->SetOptions(options);
  if (const GUID* purpose = purposeGuid(request.Purpose)) dialog->SetClientGuid(*purpose);
  dialog->SetTitle(wide(request.Title).c_str());

  const std::vector<std::pair<std::wstring, std::wstring>> types = fileDialogTypes(request.Ext);
  std::vector<COMDLG_FILTERSPEC> filters;
  for (const auto& [name, pattern] : types)
    filters.push_back({name.c_str(), pattern.c_str()});
  dialog->SetFileTypes(static_cast<UINT>(filters.size()), filters.data());
  dialog->SetFileTypeIndex(1);
  dialog->SetDefaultExtension(wide(request.Ext).c_str());
  if (!request.FileName.empty()) dialog->SetFileName(wide(request.FileName).c_str());
  if (!openAt(*dialog, request.StartFolder)) {
    // The first time, before the system remembers a folder for this purpose.
    if (const ShellItem documents = itemFor(DocumentsFolder())) {
      dialog->SetDefaultFolder(documents.get());
    }
  }
  const std::string path = showItemDialog(*dialog, owner);
  return request.Save && !path.empty() ? WithDefaultExtension(path, request.Ext) : path;
}

std::string fileDialog(HWND owner, bool save, const std::string& title, const std::string& filename,
                       const std::string& ext) {
  FileDialogRequest request;
  request.Save = save;
  request.Title = title;
  request.FileName = filename;
  request.Ext = ext;
  return fileDialog(owner, request);
}

std::string DocumentsFolder() {
  PWSTR path = nullptr;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_Documents, /*flags=*/0, /*token=*/nullptr, &path)))
    return {};
  const TaskMemText owned(path);
  return path == nullptr ? std::string() : Utf8FromWide(path);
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
