// How POSIX file systems are shown to the Windows-shaped output-location rules: the mount table,
// network servers, drive types and the Z: form of local paths (see path_platform.h). Pure text
// functions; path_posix.cpp asks the system and uses them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace corvanto {

// One line of /proc/self/mountinfo.
struct MountEntry {
  unsigned Major = 0;
  unsigned Minor = 0;
  std::string Root;       // the folder of the file system shown at the mount point
  std::string MountPoint; // where it is shown
  std::string FsType;
  std::string Source;
};

// The entries of a mountinfo text, with its octal escapes ("\040") decoded; malformed lines are
// skipped.
std::vector<MountEntry> parseMountInfo(std::string_view text);

// The mount that holds the absolute `path`: the longest mount point that is `path` or one of its
// parent folders; of two at the same point the later one, mounted on top. Null when none does.
const MountEntry* mountHolding(const std::vector<MountEntry>& mounts, std::string_view path);

// `path` as shown by the mount that shows the most of the same file system (for a bind mount, its
// source folder); `path` itself when no other mount shows it.
std::string canonicalPath(const std::vector<MountEntry>& mounts, std::string_view path);

// Whether folders of this file system type live on another machine (or one that might be).
bool isNetworkFileSystem(std::string_view fsType);

// The host named in a network mount source: "nas" for "//nas/share", "user@nas:/x" or
// "https://nas/dav", "2001:db8::1" for "[2001:db8::1]:/x". A source without a host is returned
// whole; one that cannot stand as a UNC server is "servidor-desconocido". Either counts as a name.
std::string serverOfSource(std::string_view source);

// What backs a local file system.
enum class Backing { None, FixedDisk, RemovableDisk };

// The drive type (kDrive* of path_platform.h) of a file system of `fsType` backed by `backing`.
unsigned driveTypeOf(std::string_view fsType, Backing backing);

// "/a/b" as "Z:\a\b". Fails for a relative path or one holding a '\'.
Result<std::string> presentLocal(std::string_view posixPath);

// "Z:\a\b" back to "/a/b" (either separator). Fails for anything not on Z:.
Result<std::string> posixFromPresented(std::string_view presented);

// "/mnt/nas/x" on `server` as "\\server\mnt\nas\x". Fails for a path holding a '\'.
Result<std::string> presentNetwork(std::string_view server, std::string_view posixPath);

} // namespace corvanto
