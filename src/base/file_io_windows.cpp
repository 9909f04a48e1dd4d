// Windows side of the file reader and the create-new writer.
// Only Win32 calls and their UTF-8/UTF-16 conversion live here; no rule is decided in this file.
#include "base/file_io.h"
#include "base/file_io_internal.h"

#include <windows.h>

#include "base/fs_stats.h"
#include "base/long_path_windows.h"
#include "base/utf8.h"
#include "base/win_error.h"

namespace corvanto {

namespace {

Error systemError(std::string_view what, DWORD code) {
  std::string text(what);
  text.append(": ").append(WindowsErrorText(code));
  return MakeError(ErrKind::System, std::move(text));
}

HANDLE handleOf(std::intptr_t h) {
  return reinterpret_cast<HANDLE>(h);
}

// Closes a handle on every path out of the function that owns it.
struct HandleGuard {
  HANDLE h;
  ~HandleGuard() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  HANDLE release() {
    HANDLE out = h;
    h = INVALID_HANDLE_VALUE;
    return out;
  }
};

} // namespace

bool InputFile::isOpen() const {
  return handle_ != -1;
}

void InputFile::close() {
  if (handle_ != -1) CloseHandle(handleOf(handle_));
  handle_ = -1;
}

Error InputFile::seek(std::uint64_t offset) {
  LARGE_INTEGER to{};
  to.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(handleOf(handle_), to, /*newPosition=*/nullptr, FILE_BEGIN)) {
    return systemError("no se puede situar la lectura en el archivo", GetLastError());
  }
  position_ = offset;
  return {};
}

Result<std::size_t> InputFile::readFromSystem(char* buf, std::size_t n) {
  // InputFile takes a 32-bit count; callers read in chunks far below that.
  const DWORD want = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
  DWORD got = 0;
  ++FsCalls().FileReads;
  if (!::ReadFile(handleOf(handle_), buf, want, &got, /*overlapped=*/nullptr)) {
    return {0, systemError("no se puede leer el archivo", GetLastError())};
  }
  FsCalls().BytesRead += got;
  return {static_cast<std::size_t>(got), {}};
}

Result<InputFile> OpenRegularFile(const std::string& path) {
  // The long-path form: files nested beyond MAX_PATH are reached like the folders that hold them.
  const std::wstring wide = LongPathW(path);
  ++FsCalls().FileOpens;
  ++FsCalls().HandleStats;
  // Backup semantics let a folder open too, so that it is refused by the checks below with the
  // same message as any other non-file; other programs may keep writing, renaming or deleting.
  HandleGuard guard{CreateFileW(
      wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      /*security=*/nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS,
      /*template=*/nullptr)};
  if (guard.h == INVALID_HANDLE_VALUE) {
    return {{}, systemError("no se puede abrir el archivo", GetLastError())};
  }
  // The size and kind in one query: the fuller handle information also asks for the volume, which
  // costs requests of its own on a share.
  FILE_STANDARD_INFO info{};
  if (GetFileType(guard.h) != FILE_TYPE_DISK ||
      !GetFileInformationByHandleEx(guard.h, FileStandardInfo, &info, sizeof(info)) ||
      info.Directory) {
    return {{},
            MakeError(ErrKind::System, "no se puede abrir el archivo: no es un archivo normal")};
  }
  InputFile f;
  f.handle_ = reinterpret_cast<std::intptr_t>(guard.release());
  f.openSize_ = static_cast<std::uint64_t>(info.EndOfFile.QuadPart);
  return {std::move(f), {}};
}

void OutputFile::close() {
  if (handle_ != -1) CloseHandle(handleOf(handle_));
  handle_ = -1;
}

Error OutputFile::write(std::string_view data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const std::size_t left = data.size() - done;
    const DWORD want = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
    DWORD wrote = 0;
    if (!WriteFile(handleOf(handle_), data.data() + done, want, &wrote, /*overlapped=*/nullptr)) {
      return systemError("no se puede escribir el archivo", GetLastError());
    }
    done += wrote;
  }
  return {};
}

Result<OutputFile> CreateNewOutputFile(const std::string& path) {
  const std::wstring wide = WideFromUtf8(path);
  HANDLE h = CreateFileW(wide.c_str(), GENERIC_WRITE, /*share=*/0, /*security=*/nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, /*template=*/nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    Error e = systemError("no se puede crear el archivo", code);
    if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) e.Kind = ErrKind::Exists;
    return {{}, e};
  }
  OutputFile f;
  f.handle_ = reinterpret_cast<std::intptr_t>(h);
  return {std::move(f), {}};
}

} // namespace corvanto
