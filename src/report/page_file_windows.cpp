// Windows side of the new file a report page is written into.
// Only Win32 calls and their UTF-8/UTF-16 conversion live here; no rule is decided in this file.
#include "report/page_file.h"

#include <windows.h>

#include "base/utf8.h"
#include "base/win_error.h"

namespace {

// Windows side of PageFile. CreatePageFile converts the UTF-8 path to UTF-16, creates the file
// with CreateFileW and stores the HANDLE in the integer field. write and close then cast that
// field back to a HANDLE. -1 marks a closed object, which is the same value as
// INVALID_HANDLE_VALUE, and both moves and close restore it.
Error systemError(std::string_view what, DWORD code) {
  std::string text(what);
  text.append(": ").append(WindowsErrorText(code));
  return MakeError(ErrKind::System, std::move(text));
}

HANDLE handleOf(std::intptr_t h) {
  return reinterpret_cast<HANDLE>(h);
}

} // namespace

PageFile::~PageFile() {
  close();
}

PageFile::PageFile(PageFile&& other) noexcept : handle_(other.handle_) {
  other.handle_ = -1;
}

PageFile& PageFile::operator=(PageFile&& other) noexcept {
  if (this != &other) {
    // Releases the handle this object holds before taking the other's; without this step the old
    // handle would stay open.
    close();
    handle_ = other.handle_;
    other.handle_ = -1;
  }
  return *this;
}

void PageFile::close() {
  if (handle_ != -1) CloseHandle(handleOf(handle_));
  handle_ = -1;
}

Error PageFile::write(std::string_view data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const std::size_t left = data.size() - done;
    // WriteFile takes a DWORD count, so each call asks for at most 1 GiB; for example, 3 GiB left
    // takes three calls.
    const DWORD want = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
    DWORD wrote = 0;
    if (!WriteFile(handleOf(handle_), data.data() + done, want, &wrote, /*overlapped=*/nullptr)) {
      return systemError("no se puede escribir el archivo", GetLastError());
    }
    // A short write only advances `done`, so the loop asks again for the rest.
    done += wrote;
  }
  return {};
}

Result<PageFile> CreatePageFile(const std::string& path) {
  const std::wstring wide = WideFromUtf8(path);
  // With CREATE_NEW the call fails if anything is already at the path, and leaves it untouched. A
  // share mode of 0 refuses other opens while this handle is held.
  HANDLE h = CreateFileW(wide.c_str(), GENERIC_WRITE, /*share=*/0, /*security=*/nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, /*template=*/nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    Error e = systemError("no se puede crear el archivo", code);
    // Either code can mean the path is taken, so both map to ErrKind::Exists.
    if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) e.Kind = ErrKind::Exists;
    return {{}, e};
  }
  PageFile f;
  f.handle_ = reinterpret_cast<std::intptr_t>(h);
  return {std::move(f), {}};
}
