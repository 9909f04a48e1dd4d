// POSIX side of the folder listing: openat relative to the parent's descriptor, getdents64 straight
// from the open folder with each entry's kind in d_type (fstatat only where the file system leaves
// it unknown), fstat of the open folder for its identity.
#include "base/dir_list.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

#include "base/fs_stats.h"
#include "base/system_error_text.h"

namespace corvanto {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
// Listing pieces: a folder of a few hundred entries comes in one call.
constexpr std::size_t kListingBytes = 32 * 1024;

Error systemError(std::string_view what, int code) {
  std::string text(what);
  text.append(": ").append(ErrnoText(code));
  return MakeError(code == ELOOP || code == ENOTDIR ? ErrKind::Refused : ErrKind::System,
                   std::move(text));
}

EntryKind kindOfMode(mode_t mode) {
  if (S_ISDIR(mode)) return EntryKind::Directory;
  if (S_ISREG(mode)) return EntryKind::File;
  if (S_ISLNK(mode)) return EntryKind::Link;
  return EntryKind::Other;
}

EntryKind kindOfEntry(int dirFd, const dirent64& d) {
  switch (d.d_type) {
  case DT_DIR:
    return EntryKind::Directory;
  case DT_REG:
    return EntryKind::File;
  case DT_LNK:
    return EntryKind::Link;
  case DT_UNKNOWN: {
    // Some file systems do not fill d_type; only then is the entry examined on its own.
    ++FsCalls().EntryStats;
    struct stat st {};
    if (::fstatat(dirFd, d.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::Other;
    return kindOfMode(st.st_mode);
  }
  default:
    return EntryKind::Other;
  }
}

std::string joinPath(const std::string& dir, std::string_view name) {
  std::string p = dir;
  if (!p.empty() && p.back() != '/') p += '/';
  p.append(name);
  return p;
}

} // namespace

// Fills an OpenFolder from a descriptor just opened (taking ownership of it).
struct OpenFolderMaker {
  static Result<OpenFolder> make(int fd, std::string path) {
    if (fd < 0) return {{}, systemError("no se puede abrir la carpeta", errno)};
    ++FsCalls().HandleStats;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      const int code = errno;
      ::close(fd);
      return {{}, systemError("no se puede examinar la carpeta", code)};
    }
    OpenFolder f;
    f.open_ = true;
    f.handle_ = fd;
    f.id_ =
        FolderId{static_cast<std::uint64_t>(st.st_dev), 0, static_cast<std::uint64_t>(st.st_ino)};
    f.path_ = std::move(path);
    return {std::move(f), {}};
  }
};

void OpenFolder::close() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  handle_ = -1;
  open_ = false;
}

std::optional<std::vector<DirEntry>> OpenFolder::list() {
  if (!open_) return std::nullopt;
  const int fd = static_cast<int>(handle_);
  // Read straight from the folder's own descriptor, which stays open for opening its children; a
  // second listing starts from the first entry again.
  if (listed_ && ::lseek(fd, 0, SEEK_SET) != 0) return std::nullopt;
  listed_ = true;
  alignas(dirent64) char buffer[kListingBytes];
  std::vector<DirEntry> out;
  while (true) {
    const ssize_t got = ::getdents64(fd, buffer, sizeof(buffer));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break; // the end, or an error: what was read stands
    for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
      const auto* d = reinterpret_cast<const dirent64*>(buffer + at);
      at += d->d_reclen;
      const std::string_view name(d->d_name);
      if (name == "." || name == "..") continue;
      out.push_back(DirEntry{std::string(name), kindOfEntry(fd, *d)});
    }
  }
  std::sort(out.begin(), out.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.Name < b.Name; });
  return out;
}

Result<OpenFolder> OpenFolder::openChild(std::string_view name) const {
  if (!open_) return {{}, MakeError(ErrKind::System, "no se puede abrir la carpeta")};
  ++FsCalls().FolderOpens;
  const std::string child(name);
  // O_NOFOLLOW: a link put in place of the folder since it was listed is refused, not entered.
  const int fd = ::openat(static_cast<int>(handle_), child.c_str(), kFolderFlags | O_NOFOLLOW);
  return OpenFolderMaker::make(fd, joinPath(path_, name));
}

Result<OpenFolder> OpenFolderAt(const std::string& path, bool followLink) {
  ++FsCalls().FolderOpens;
  const int fd = ::open(path.c_str(), kFolderFlags | (followLink ? 0 : O_NOFOLLOW));
  return OpenFolderMaker::make(fd, path);
}

PathKind ExaminePath(const std::string& path) {
  ++FsCalls().PathStats;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return PathKind::Missing;
  return S_ISDIR(st.st_mode) ? PathKind::Directory : PathKind::File;
}

bool PathWithinLimit(std::string_view path) {
  return path.size() < PATH_MAX; // the limit counts the final NUL
}

} // namespace corvanto
