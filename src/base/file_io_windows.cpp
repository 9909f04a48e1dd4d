// Windows side of the file reader and of the new-file writer (file_io_internal.h).
// Only Win32 calls and their UTF-8/UTF-16 conversion live here; no rule is decided in this file.
#include "base/file_io.h"
#include "base/file_io_internal.h"

#include <windows.h>
#include <winternl.h>

#include <cstring>

#include "base/fs_stats.h"
#include "base/long_path_windows.h"
#include "base/utf8.h"
#include "base/win_error.h"
#include "base/windows_path.h"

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

// The volume serial number and file id the system gives the object behind `h`.
Result<ObjectIdentity> identityOfHandle(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) {
    return {{}, MakeError(ErrKind::System, "no se puede examinar el objeto")};
  }
  return {{info.dwVolumeSerialNumber,
           (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow},
          {}};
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

Result<FileVersion> InputFile::version() const {
  FILE_BASIC_INFO basic{};
  FILE_STANDARD_INFO standard{};
  if (!GetFileInformationByHandleEx(handleOf(handle_), FileBasicInfo, &basic, sizeof basic) ||
      !GetFileInformationByHandleEx(handleOf(handle_), FileStandardInfo, &standard,
                                    sizeof standard)) {
    return {{}, systemError("no se puede examinar el archivo", GetLastError())};
  }
  return {{static_cast<std::uint64_t>(standard.EndOfFile.QuadPart), basic.LastWriteTime.QuadPart,
           basic.ChangeTime.QuadPart},
          {}};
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

Result<ObjectIdentity> IdentityOf(const std::string& path) {
  HandleGuard guard{CreateFileW(LongPathW(path).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                /*security=*/nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                /*template=*/nullptr)};
  if (guard.h == INVALID_HANDLE_VALUE) {
    return {{}, systemError("no se puede examinar la ruta", GetLastError())};
  }
  Result<ObjectIdentity> id = identityOfHandle(guard.h);
  if (Failed(id.Err)) return {{}, systemError("no se puede examinar la ruta", GetLastError())};
  return id;
}

// The temporaries the console's control handler removes. The handler runs on a thread of its
// own, so the table is guarded by a lock; it marks each file for deletion through the handle the
// writer holds, and the file goes when the ending process closes that handle.
namespace {

constexpr int kInterruptSlots = 16;
SRWLOCK gInterruptLock = SRWLOCK_INIT;
HANDLE gInterruptFiles[kInterruptSlots] = {};

int claimInterruptSlot(HANDLE file) {
  AcquireSRWLockExclusive(&gInterruptLock);
  int slot = -1;
  for (int i = 0; i < kInterruptSlots && slot < 0; ++i) {
    if (gInterruptFiles[i] == nullptr) {
      gInterruptFiles[i] = file;
      slot = i;
    }
  }
  ReleaseSRWLockExclusive(&gInterruptLock);
  return slot;
}

void releaseInterruptSlot(int& slot) {
  if (slot < 0) return;
  AcquireSRWLockExclusive(&gInterruptLock);
  gInterruptFiles[slot] = nullptr;
  ReleaseSRWLockExclusive(&gInterruptLock);
  slot = -1;
}

bool markForDeletion(HANDLE file) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

BOOL WINAPI removeTemporariesOnControl(DWORD /*event*/) {
  AcquireSRWLockExclusive(&gInterruptLock);
  for (HANDLE file : gInterruptFiles) {
    if (file != nullptr) markForDeletion(file);
  }
  ReleaseSRWLockExclusive(&gInterruptLock);
  // Not handled: the next handler, the system's, ends the process as it would have.
  return FALSE;
}

Error ntError(std::string_view what, NTSTATUS status) {
  return systemError(what, RtlNtStatusToDosError(status));
}

// A name relative to the output folder's handle, for the native calls.
struct RelativeName {
  std::wstring Text;
  UNICODE_STRING Name{};
  OBJECT_ATTRIBUTES Attributes{};
  RelativeName(HANDLE folder, const std::string& name) : Text(WideFromUtf8(name)) {
    Name.Buffer = Text.data();
    Name.Length = static_cast<USHORT>(Text.size() * sizeof(wchar_t));
    Name.MaximumLength = Name.Length;
    Attributes.Length = sizeof(OBJECT_ATTRIBUTES);
    Attributes.RootDirectory = folder;
    Attributes.ObjectName = &Name;
    Attributes.Attributes = OBJ_CASE_INSENSITIVE;
  }
  RelativeName(const RelativeName&) = delete;
  RelativeName& operator=(const RelativeName&) = delete;
};

constexpr NTSTATUS kNameNotFound =
    static_cast<NTSTATUS>(0xC0000034); // STATUS_OBJECT_NAME_NOT_FOUND
constexpr NTSTATUS kNameCollision =
    static_cast<NTSTATUS>(0xC0000035); // STATUS_OBJECT_NAME_COLLISION
constexpr NTSTATUS kPathNotFound =
    static_cast<NTSTATUS>(0xC000003A); // STATUS_OBJECT_PATH_NOT_FOUND

void closeHandle(std::intptr_t& handle) {
  if (handle != -1) CloseHandle(handleOf(handle));
  handle = -1;
}

Error existsError() {
  Error e = systemError("no se puede crear el archivo", ERROR_FILE_EXISTS);
  e.Kind = ErrKind::Exists;
  return e;
}

} // namespace

StagedFile::State::~State() {
  output_platform::closeAll(*this);
}

namespace output_platform {

void splitPath(const std::string& path, std::string& folder, std::string& name) {
  const std::size_t slash = path.find_last_of("\\/");
  if (slash == std::string::npos) {
    // "C:informe.html" names the current folder of drive C:.
    const bool drive = path.size() >= 2 && path[1] == ':';
    folder = drive ? path.substr(0, 2) : ".";
    name = drive ? path.substr(2) : path;
    return;
  }
  folder = path.substr(0, slash);
  name = path.substr(slash + 1);
  // A volume's root is opened with its separator: "C:\", "\\server\share\".
  if (folder.empty() || winpath::volumeName(folder) == folder) folder.push_back('\\');
}

Error openFolder(StagedFile::State& state) {
  // Every sharing mode: the folder stays usable by everyone; what is judged and written is the
  // folder this handle holds, whatever its name becomes.
  HandleGuard guard{CreateFileW(
      LongPathW(state.Folder).c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, /*security=*/nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS, /*template=*/nullptr)};
  if (guard.h == INVALID_HANDLE_VALUE) {
    return systemError("no se puede crear el archivo", GetLastError());
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(guard.h, &info)) {
    return systemError("no se puede crear el archivo", GetLastError());
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return systemError("no se puede crear el archivo", ERROR_DIRECTORY);
  }
  state.FolderHandle = reinterpret_cast<std::intptr_t>(guard.release());
  return {};
}

Result<std::vector<ObjectIdentity>> folderChain(const StagedFile::State& state) {
  const HANDLE folder = handleOf(state.FolderHandle);
  std::vector<ObjectIdentity> chain;
  Result<ObjectIdentity> own = identityOfHandle(folder);
  if (Failed(own.Err)) {
    return {{}, systemError("no se puede examinar la carpeta de destino", GetLastError())};
  }
  chain.push_back(own.Value);
  // The folders above are reached from the final path of the folder as opened ("\\?\C:\a\b",
  // "\\?\UNC\server\share\a"): each is opened and asked for its own identity.
  std::wstring path(0x8000, L'\0');
  const DWORD n = GetFinalPathNameByHandleW(folder, path.data(), static_cast<DWORD>(path.size()),
                                            FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (n == 0 || n >= path.size()) {
    return {{}, systemError("no se puede examinar la carpeta de destino", GetLastError())};
  }
  path.resize(n);
  std::size_t root = 0; // the length of the volume's root, separator included
  if (path.starts_with(L"\\\\?\\UNC\\")) {
    const std::size_t server = path.find(L'\\', 8);
    const std::size_t share = server == std::wstring::npos ? server : path.find(L'\\', server + 1);
    root = share == std::wstring::npos ? path.size() : share + 1;
  } else if (path.starts_with(L"\\\\?\\") && path.size() >= 7) {
    root = 7;
  } else {
    root = path.size();
  }
  while (path.size() > root) {
    const std::size_t cut = path.find_last_of(L'\\', path.size() - 1);
    path.resize(cut == std::wstring::npos || cut + 1 <= root ? root : cut);
    HandleGuard up{CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               /*security=*/nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                               /*template=*/nullptr)};
    if (up.h == INVALID_HANDLE_VALUE) {
      return {{}, systemError("no se puede examinar la carpeta de destino", GetLastError())};
    }
    Result<ObjectIdentity> above = identityOfHandle(up.h);
    if (Failed(above.Err)) {
      return {{}, systemError("no se puede examinar la carpeta de destino", GetLastError())};
    }
    chain.push_back(above.Value);
  }
  return {std::move(chain), {}};
}

Error nameFree(const StagedFile::State& state, const std::string& name) {
  RelativeName relative(handleOf(state.FolderHandle), name);
  HANDLE h = INVALID_HANDLE_VALUE;
  IO_STATUS_BLOCK io{};
  // A link is asked about itself, never followed.
  const NTSTATUS status = NtCreateFile(
      &h, FILE_READ_ATTRIBUTES | SYNCHRONIZE, &relative.Attributes, &io,
      /*allocation=*/nullptr, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN,
      FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT,
      /*ea=*/nullptr, 0);
  if (status >= 0) {
    CloseHandle(h);
    return existsError();
  }
  if (status == kNameNotFound) return {};
  if (status == kPathNotFound) return ntError("no se puede crear el archivo", status);
  // Something is there that cannot be opened (held by another program, being deleted): taken.
  return existsError();
}

Error createTemporary(StagedFile::State& state) {
  RelativeName relative(handleOf(state.FolderHandle), state.Temporary);
  HANDLE h = INVALID_HANDLE_VALUE;
  IO_STATUS_BLOCK io{};
  // Written through, as MOVEFILE_WRITE_THROUGH would move it: the data and the rename made
  // through this handle reach the disk before the calls return. DELETE access lets the file be
  // taken back through the handle, whatever its name is by then. Others may read it (the handle
  // stays open after the file is named) but never write it.
  const NTSTATUS status = NtCreateFile(
      &h, GENERIC_WRITE | DELETE | SYNCHRONIZE | FILE_READ_ATTRIBUTES, &relative.Attributes, &io,
      /*allocation=*/nullptr, FILE_ATTRIBUTE_NORMAL, FILE_SHARE_READ | FILE_SHARE_DELETE,
      FILE_CREATE, FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT | FILE_WRITE_THROUGH,
      /*ea=*/nullptr, 0);
  if (status < 0) {
    Error e = ntError("no se puede crear el archivo", status);
    if (status == kNameCollision) e.Kind = ErrKind::Exists;
    return e;
  }
  state.FileHandle = reinterpret_cast<std::intptr_t>(h);
  state.InterruptSlot = claimInterruptSlot(h);
  Result<ObjectIdentity> id = identityOfHandle(h);
  state.FileIdentity = id.Value;
  return {};
}

Error writeTemporary(StagedFile::State& state, std::string_view data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const std::size_t left = data.size() - done;
    const DWORD want = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
    DWORD wrote = 0;
    if (!WriteFile(handleOf(state.FileHandle), data.data() + done, want, &wrote,
                   /*overlapped=*/nullptr)) {
      return systemError("no se puede escribir el archivo", GetLastError());
    }
    done += wrote;
  }
  return {};
}

Error syncTemporary(StagedFile::State& state) {
  if (!FlushFileBuffers(handleOf(state.FileHandle))) {
    return systemError("no se puede guardar el archivo en el disco", GetLastError());
  }
  return {};
}

Error nameTemporary(StagedFile::State& state) {
  // Named through the file's own handle, relative to the folder's, without replacing anything:
  // what MoveFileExW does without MOVEFILE_REPLACE_EXISTING, bound to the folder judged. The
  // handler must not take the file back once it may carry its name.
  releaseInterruptSlot(state.InterruptSlot);
  const std::wstring name = WideFromUtf8(state.Name);
  std::string buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t), '\0');
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = FALSE;
  rename->RootDirectory = handleOf(state.FolderHandle);
  rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  std::memcpy(rename->FileName, name.data(), name.size() * sizeof(wchar_t));
  const HANDLE file = handleOf(state.FileHandle);
  if (!SetFileInformationByHandle(file, FileRenameInfo, rename,
                                  static_cast<DWORD>(buffer.size()))) {
    const DWORD code = GetLastError();
    state.InterruptSlot = claimInterruptSlot(file);
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) return existsError();
    return systemError("no se puede dar al archivo su nombre", code);
  }
  if (!FlushFileBuffers(file)) {
    const DWORD code = GetLastError();
    markForDeletion(file);
    closeHandle(state.FileHandle);
    return systemError("no se puede guardar el archivo en el disco", code);
  }
  return {};
}

void dropTemporary(StagedFile::State& state) {
  releaseInterruptSlot(state.InterruptSlot);
  if (state.FileHandle != -1) markForDeletion(handleOf(state.FileHandle));
  closeHandle(state.FileHandle);
}

Error removePublished(StagedFile::State& state) {
  // The handle is the file itself: whatever name it carries now, it is the one this run wrote.
  if (state.FileHandle == -1 || !markForDeletion(handleOf(state.FileHandle))) {
    return systemError("no se puede retirar el archivo", GetLastError());
  }
  closeHandle(state.FileHandle);
  return {};
}

void closeAll(StagedFile::State& state) {
  releaseInterruptSlot(state.InterruptSlot);
  closeHandle(state.FileHandle);
  closeHandle(state.FolderHandle);
}

} // namespace output_platform

void RemoveTemporariesOnInterrupt() {
  SetConsoleCtrlHandler(removeTemporariesOnControl, TRUE);
}

} // namespace corvanto
