// Folder listing, one platform call per folder: each entry's kind comes from the listing itself
// (d_type on POSIX, the directory information on Windows), never from a stat per entry, since on a
// network share every call is a round trip. Folders are opened relative to their parent's handle
// where the platform allows it, so a walk's cost does not grow with the depth of the path.
//
// Implemented by dir_list_posix.cpp and dir_list_windows.cpp; the walk above them
// (dir_walk.cpp) is written once.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace corvanto {

// The kind of an entry, taken from the entry itself: a link is a Link whatever it points to (on
// Windows: any reparse point, such as a junction or a mount point).
enum class EntryKind { Directory, File, Link, Other };

// One entry of a folder. Any kind but Directory counts as a file when names are listed.
struct DirEntry {
  std::string Name; // UTF-8
  EntryKind Kind = EntryKind::Other;
};

// What makes a folder itself, whatever path reaches it: device + inode, or volume serial + file
// id. Two paths to one folder (a loop a share shows as plain folders) give the same id.
struct FolderId {
  std::uint64_t Volume = 0;
  std::uint64_t FileHigh = 0;
  std::uint64_t FileLow = 0;
  auto operator<=>(const FolderId&) const = default;
};

// A folder opened for listing. Move-only; closed when destroyed.
class OpenFolder {
public:
  OpenFolder() = default;
  ~OpenFolder();
  OpenFolder(OpenFolder&& other) noexcept;
  OpenFolder& operator=(OpenFolder&& other) noexcept;
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;

  bool isOpen() const { return open_; }
  const FolderId& id() const { return id_; }
  // The folder's full path (UTF-8, the platform's separators) as it was reached.
  const std::string& path() const { return path_; }

  // The entries of the folder in ascending byte order of their names; nothing when it cannot be
  // read. An entry whose kind the listing does not give and cannot be examined is Other.
  std::optional<std::vector<DirEntry>> list();

  // Opens the subfolder `name` relative to this one. A link (any reparse point on Windows) or a
  // non-folder is refused with ErrKind::Refused; other failures are ErrKind::System.
  Result<OpenFolder> openChild(std::string_view name) const;

  void close();

private:
  friend struct OpenFolderMaker; // the platform file's way of filling one in
  bool open_ = false;
  std::intptr_t handle_ = -1; // descriptor or HANDLE, -1 where the platform keeps none
  bool listed_ = false;       // listed once already: the next listing starts again from the top
  FolderId id_;
  std::string path_;
};

// Opens the folder at `path` (UTF-8). With `followLink` a link given as the path itself is
// followed (the folder the user named); without it such a link is refused like a non-folder,
// with ErrKind::Refused. Other failures are ErrKind::System.
Result<OpenFolder> OpenFolderAt(const std::string& path, bool followLink);

// What a path names, links followed (the information of the link's target is used).
enum class PathKind { Missing, Directory, File };

// The kind of `path` (UTF-8): Missing when it cannot be examined for any reason (missing, no
// permission, broken link); File for anything that is not a directory.
PathKind ExaminePath(const std::string& path);

// Whether a path of this text can still be handed to the platform: its length limit (4095 bytes
// on POSIX, the long-path form's 32,767 UTF-16 units on Windows) is not exceeded.
bool PathWithinLimit(std::string_view path);

} // namespace corvanto
