// The key dialog: a popup window of its own with a modal loop, laid out in the window's units so
// it scales with the window and the screen's density.
#include "window/key_dialog.h"

#include <string_view>
#include <vector>

#include "backup/backup_key.h"
#include "base/utf8.h"
#include "window/dialog_text.h"
#include "window/key_handoff.h"
#include "window/layout.h"

namespace corvanto {

namespace {

constexpr const wchar_t* kDialogClass = L"QuillmereHubCorvantoKeyDialog";
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kDialogExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

// The answer of one showing of the dialog.
struct DialogRun {
  bool done = false;
  bool accepted = false;
};

LRESULT CALLBACK dialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* run = reinterpret_cast<DialogRun*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (msg) {
  case WM_COMMAND: {
    // Enter and Escape arrive here too, as IDOK and IDCANCEL (the loop's IsDialogMessage).
    const int id = LOWORD(wParam);
    if (run != nullptr && (id == IDOK || id == IDCANCEL)) {
      run->accepted = id == IDOK;
      run->done = true;
    }
    return 0;
  }
  case WM_CLOSE:
    // The caption's close button cancels; the caller destroys the dialog.
    if (run != nullptr) run->done = true;
    return 0;
  case DM_GETDEFID:
    return MAKELRESULT(IDOK, DC_HASDEFID);
  default:
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

bool registerDialogClass(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = dialogProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  wc.lpszClassName = kDialogClass;
  return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND createItem(HWND dialog, HFONT font, double scale, const wchar_t* cls, const char* text,
                const KeyDialogItem& at, DWORD style, DWORD exStyle, int id) {
  const std::wstring wideText = WideFromUtf8(text);
  const HWND h = CreateWindowExW(
      exStyle, cls, wideText.c_str(), style | WS_CHILD | WS_VISIBLE, scaleUnits(at.X, scale),
      scaleUnits(at.Y, scale), scaleUnits(at.Width, scale), scaleUnits(at.Height, scale), dialog,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  if (h != nullptr && font != nullptr)
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), /*redraw=*/TRUE);
  return h;
}

// The dialog's rectangle on the screen: its client area at `scale` with the frame around it,
// centred over the owner.
RECT placeDialog(HWND owner, double scale) {
  RECT r{0, 0, scaleUnits(kKeyDialogWidth, scale), scaleUnits(kKeyDialogHeight, scale)};
  AdjustWindowRectEx(&r, kDialogStyle, /*menu=*/FALSE, kDialogExStyle);
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  RECT o{};
  GetWindowRect(owner, &o);
  const int x = o.left + ((o.right - o.left) - width) / 2;
  const int y = o.top + ((o.bottom - o.top) - height) / 2;
  return {x, y, x + width, y + height};
}

// Runs the dialog's messages until it is answered. A quit message ends the wait as a cancel and
// is posted again for the program's own loop.
void runModalLoop(HWND dialog, const DialogRun& run) {
  MSG message;
  while (!run.done) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    if (IsDialogMessageW(dialog, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// The text typed in `field`, read up to its first NUL; the field is then overwritten in place
// and emptied, and the buffer wiped.
std::string takeTyped(HWND field) {
  const int length = GetWindowTextLengthW(field);
  if (length < 1) return {};
  std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 2, L'\0');
  GetWindowTextW(field, buffer.data(), length + 2);
  std::string typed = Utf8FromWide(std::wstring_view(buffer.data()));
  SecureZeroMemory(buffer.data(), buffer.size() * sizeof(wchar_t));
  // Same length first, so the field's own buffer is written over rather than given back as is.
  const std::wstring blank(static_cast<std::size_t>(length), L' ');
  SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(blank.c_str()));
  SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  return typed;
}

} // namespace

Result<std::string> AskBackupKey(HWND owner, HFONT font, double scale,
                                 const std::function<void(HWND dialog)>& shown) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!registerDialogClass(instance))
    return {{}, MakeError(ErrKind::System, "no se pudo mostrar la petición de la clave")};

  const RECT place = placeDialog(owner, scale);
  const std::wstring title = WideFromUtf8(kKeyDialogTitle);
  DialogRun run;
  const HWND dialog = CreateWindowExW(kDialogExStyle, kDialogClass, title.c_str(), kDialogStyle,
                                      place.left, place.top, place.right - place.left,
                                      place.bottom - place.top, owner, nullptr, instance, &run);
  if (dialog == nullptr)
    return {{}, MakeError(ErrKind::System, "no se pudo mostrar la petición de la clave")};

  createItem(dialog, font, scale, L"STATIC", kKeyDialogExplanation, kKeyTextRect, 0, 0, 0);
  const HWND field = createItem(dialog, font, scale, L"EDIT", "", kKeyFieldRect,
                                WS_BORDER | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL,
                                WS_EX_CLIENTEDGE, kIdKeyField);
  SendMessageW(field, EM_LIMITTEXT, kMaxTypedKeyUnits, 0);
  createItem(dialog, font, scale, L"BUTTON", kKeyDialogAccept, kKeyAcceptRect,
             WS_TABSTOP | BS_DEFPUSHBUTTON, 0, IDOK);
  createItem(dialog, font, scale, L"BUTTON", kKeyDialogCancel, kKeyCancelRect,
             WS_TABSTOP | BS_PUSHBUTTON, 0, IDCANCEL);

  EnableWindow(owner, FALSE);
  ShowWindow(dialog, SW_SHOWNORMAL);
  SetFocus(field);
  if (shown) shown(dialog);
  runModalLoop(dialog, run);

  std::string typed = takeTyped(field);
  // The owner comes back before the dialog goes, so the activation returns to it.
  EnableWindow(owner, TRUE);
  DestroyWindow(dialog);
  if (!run.accepted) {
    WipeText(typed);
    return {{}, KeyCancelled()};
  }
  Result<std::string> key = KeyFromText(typed);
  WipeText(typed);
  return key;
}

Error KeyCancelled() {
  return MakeError(ErrKind::Refused, kKeyCancelledMessage);
}

} // namespace corvanto
