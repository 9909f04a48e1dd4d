// Windows side of the folder listing: each folder is opened once and listed through its handle in
// large pieces, where FILE_ATTRIBUTE_REPARSE_POINT marks a link (symbolic link, junction, mount
// point) that is never entered; the volume serial and file index of each opened folder for its
// identity. Paths go in the long-path form, so depth is not capped at MAX_PATH.
#include "base/dir_list.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <windows.h>
#include <winternl.h>

#include "base/fs_stats.h"
#include "base/long_path_windows.h"
#include "base/utf8.h"
#include "base/win_error.h"

namespace corvanto {

namespace {

// The long-path form allows 32,767 UTF-16 units; the allowance covers the prefix and the current
// folder a relative path is resolved against.
constexpr std::size_t kMaxLongPathUnits = 32767;
constexpr std::size_t kPrefixAllowance = 300;

Error systemError(std::string_view what, DWORD code) {
  std::string text(what);
  text.append(": ").append(WindowsErrorText(code));
  return MakeError(ErrKind::System, std::move(text));
}

Error refused() {
  return MakeError(ErrKind::Refused, "no se puede abrir la carpeta: no es una carpeta");
}

EntryKind kindOfAttributes(DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return EntryKind::Link;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryKind::Directory;
  return EntryKind::File;
}

std::string joinPath(const std::string& dir, std::string_view name) {
  std::string p = dir;
  if (!p.empty() && p.back() != '\\' && p.back() != '/') p += '\\';
  p.append(name);
  return p;
}

} // namespace

// How a folder about to be opened was named.
enum class Naming {
  FollowLink, // the folder the user named: a link there is followed
  RefuseLink, // a start folder: a link there is not entered
  Listed,     // a folder its parent's listing showed as a folder, not a reparse point
};

namespace {

// Listing pieces: large enough that a folder of a few hundred entries comes in one request.
constexpr DWORD kListingBytes = 64 * 1024;

HANDLE handleOf(std::intptr_t h) {
  return reinterpret_cast<HANDLE>(h);
}

// The file index of an open folder, without asking for the volume: a folder reached from its
// parent's listing is on its parent's volume (a mount point is a reparse point, never entered),
// and the volume query costs requests of its own on a share.
bool queryIndex(HANDLE h, std::uint64_t& index) {
  IO_STATUS_BLOCK status{};
  FILE_INTERNAL_INFORMATION internal{};
  if (!NT_SUCCESS(NtQueryInformationFile(h, &status, &internal, sizeof(internal),
                                         FileInternalInformation))) {
    SetLastError(ERROR_GEN_FAILURE);
    return false;
  }
  index = static_cast<std::uint64_t>(internal.IndexNumber.QuadPart);
  return true;
}

// The folder's attributes and identity from its open handle.
bool queryFolder(HANDLE h, Naming naming, std::uint64_t parentVolume, DWORD& attributes,
                 FolderId& id) {
  if (naming == Naming::Listed) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    std::uint64_t index = 0;
    if (!GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof(tag)) ||
        !queryIndex(h, index))
      return false;
    attributes = tag.FileAttributes;
    id = FolderId{parentVolume, 0, index};
    return true;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return false;
  attributes = info.dwFileAttributes;
  id = FolderId{info.dwVolumeSerialNumber, 0,
                (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  return true;
}

} // namespace

struct OpenFolderMaker {
  // Opens the folder and keeps its handle: its identity and its listing both come from it, so
  // the folder is opened once. `parentVolume` is the volume of the folder whose listing showed
  // this one (Naming::Listed).
  static Result<OpenFolder> make(std::string path, Naming naming, std::uint64_t parentVolume = 0) {
    const std::wstring wide = LongPathW(path);
    ++FsCalls().FolderOpens;
    // A folder that must not be a link is opened as it is (a reparse point shows as one and is
    // refused below); only the folder the user named is followed.
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS |
                        (naming == Naming::FollowLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    HANDLE h = CreateFileW(wide.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           /*security=*/nullptr, OPEN_EXISTING, flags, /*template=*/nullptr);
    if (h == INVALID_HANDLE_VALUE)
      return {{}, systemError("no se puede abrir la carpeta", GetLastError())};
    ++FsCalls().HandleStats;
    DWORD attributes = 0;
    FolderId id;
    const bool known = queryFolder(h, naming, parentVolume, attributes, id);
    const DWORD code = GetLastError();
    if (!known || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (naming != Naming::FollowLink && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)) {
      CloseHandle(h);
      if (!known) return {{}, systemError("no se puede examinar la carpeta", code)};
      return {{}, refused()};
    }
    OpenFolder f;
    f.open_ = true;
    f.handle_ = reinterpret_cast<std::intptr_t>(h);
    f.id_ = id;
    f.path_ = std::move(path);
    return {std::move(f), {}};
  }
};

void OpenFolder::close() {
  if (handle_ != -1) CloseHandle(handleOf(handle_));
  handle_ = -1;
  open_ = false;
}

std::optional<std::vector<DirEntry>> OpenFolder::list() {
  if (!open_) return std::nullopt;
  // DWORD-aligned, as the entries the call writes are.
  std::vector<DWORD> buffer(kListingBytes / sizeof(DWORD));
  std::vector<DirEntry> out;
  // The first request starts from the beginning, so a folder listed twice is listed whole.
  FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
  while (GetFileInformationByHandleEx(handleOf(handle_), kind, buffer.data(), kListingBytes)) {
    kind = FileIdBothDirectoryInfo;
    const char* at = reinterpret_cast<const char*>(buffer.data());
    const char* const end = at + kListingBytes;
    constexpr std::size_t kNameAt = offsetof(FILE_ID_BOTH_DIR_INFO, FileName);
    while (at + kNameAt <= end) {
      const auto* e = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
      if (e->FileNameLength > static_cast<std::size_t>(end - at) - kNameAt) break;
      const std::wstring_view name(e->FileName, e->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..")
        out.push_back(DirEntry{Utf8FromWide(name), kindOfAttributes(e->FileAttributes)});
      if (e->NextEntryOffset == 0) break;
      at += e->NextEntryOffset;
    }
  }
  const DWORD code = GetLastError();
  // The end of the listing; an error in the middle of one leaves what was read (the order is
  // fixed below anyway), one before any entry means the folder cannot be listed. An empty
  // folder (the root of a drive has no "." or "..") ends at once without an error of its own.
  if (code != ERROR_NO_MORE_FILES && code != ERROR_FILE_NOT_FOUND && out.empty() &&
      kind == FileIdBothDirectoryRestartInfo)
    return std::nullopt;
  std::sort(out.begin(), out.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.Name < b.Name; });
  return out;
}

Result<OpenFolder> OpenFolder::openChild(std::string_view name) const {
  if (!open_) return {{}, MakeError(ErrKind::System, "no se puede abrir la carpeta")};
  return OpenFolderMaker::make(joinPath(path_, name), Naming::Listed, id_.Volume);
}

Result<OpenFolder> OpenFolderAt(const std::string& path, bool followLink) {
  return OpenFolderMaker::make(path, followLink ? Naming::FollowLink : Naming::RefuseLink);
}

PathKind ExaminePath(const std::string& path) {
  const std::wstring wide = LongPathW(path);
  ++FsCalls().PathStats;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::Directory : PathKind::File;
  // A link: its target answers, as the question follows links.
  ++FsCalls().PathStats;
  const HANDLE h = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               /*security=*/nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                               /*template=*/nullptr);
  if (h == INVALID_HANDLE_VALUE) return PathKind::Missing;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  if (!known) return PathKind::Missing;
  return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::Directory
                                                                 : PathKind::File;
}

bool PathWithinLimit(std::string_view path) {
  return WideFromUtf8(path).size() + kPrefixAllowance < kMaxLongPathUnits;
}

} // namespace corvanto
