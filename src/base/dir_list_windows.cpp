// Windows side of the folder listing: FindFirstFileExW with the basic information level and large
// fetches, where FILE_ATTRIBUTE_REPARSE_POINT marks a link (symbolic link, junction, mount point)
// that is never entered; the volume serial and file index of each opened folder for its
// identity. Paths go in the long-path form, so depth is not capped at MAX_PATH.
#include "base/dir_list.h"

#include <algorithm>
#include <utility>
#include <windows.h>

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

struct OpenFolderMaker {
  // Opens the folder for its identity only: listing goes by path, so no handle stays open.
  static Result<OpenFolder> make(std::string path, Naming naming) {
    const std::wstring wide = LongPathW(path);
    if (naming == Naming::RefuseLink) {
      // Asked of the entry itself: a link named as the folder is not entered.
      ++FsCalls().PathStats;
      const DWORD attributes = GetFileAttributesW(wide.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES)
        return {{}, systemError("no se puede abrir la carpeta", GetLastError())};
      if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
          (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return {{}, refused()};
    }
    ++FsCalls().FolderOpens;
    // A listed folder is opened as it is: one put there since the listing and now a reparse
    // point shows as one, and is refused below.
    const DWORD flags =
        FILE_FLAG_BACKUP_SEMANTICS | (naming == Naming::Listed ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    const HANDLE h = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 /*security=*/nullptr, OPEN_EXISTING, flags, /*template=*/nullptr);
    if (h == INVALID_HANDLE_VALUE)
      return {{}, systemError("no se puede abrir la carpeta", GetLastError())};
    ++FsCalls().HandleStats;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(h, &info) != 0;
    const DWORD code = GetLastError();
    CloseHandle(h);
    if (!known) return {{}, systemError("no se puede examinar la carpeta", code)};
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (naming == Naming::Listed && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0))
      return {{}, refused()};
    OpenFolder f;
    f.open_ = true;
    f.id_ = FolderId{info.dwVolumeSerialNumber, 0,
                     (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    f.path_ = std::move(path);
    return {std::move(f), {}};
  }
};

void OpenFolder::close() {
  handle_ = -1; // no handle is kept on this platform
  open_ = false;
}

std::optional<std::vector<DirEntry>> OpenFolder::list() {
  if (!open_) return std::nullopt;
  const std::wstring pattern = LongPathW(joinPath(path_, "*"));
  WIN32_FIND_DATAW data{};
  const HANDLE find =
      FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                       /*filter=*/nullptr, FIND_FIRST_EX_LARGE_FETCH);
  std::vector<DirEntry> out;
  if (find == INVALID_HANDLE_VALUE) {
    // The root of a drive has no "." or "..", so an empty one finds nothing at all.
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return out;
    return std::nullopt;
  }
  do {
    const std::wstring_view name(data.cFileName);
    if (name == L"." || name == L"..") continue;
    out.push_back(DirEntry{Utf8FromWide(name), kindOfAttributes(data.dwFileAttributes)});
  } while (FindNextFileW(find, &data));
  // An error in the middle of a listing leaves what was read; the order is fixed below anyway.
  FindClose(find);
  std::sort(out.begin(), out.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.Name < b.Name; });
  return out;
}

Result<OpenFolder> OpenFolder::openChild(std::string_view name) const {
  if (!open_) return {{}, MakeError(ErrKind::System, "no se puede abrir la carpeta")};
  return OpenFolderMaker::make(joinPath(path_, name), Naming::Listed);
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
