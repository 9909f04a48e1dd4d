// The questions the output-location rules ask the operating system, as a plain struct of
// functions: the real Windows and POSIX platforms fill it in, and tests give a fake that answers
// like Windows.
//
// Every path crossing this seam is UTF-8 text in Windows shape: a drive-letter path "C:\x" or a
// UNC path "\\server\share\x". The rules themselves (output_rules.cpp) are written once against
// that shape.
//
// How the POSIX platform (path_posix.cpp) presents its file systems in that shape:
// - A folder on a local file system is shown on drive Z:, with '/' turned into '\'
//   ("/home/ana/out" is "Z:\home\ana\out"); paths handed back to the platform in that form are
//   turned back the same way. A POSIX path holding a '\' cannot be shown so and fails; text
//   already on "Z:\" is taken as shown. An absolute path takes each ".." from the real folder
//   before it, as the kernel will when the file is created (Windows reads ".." lexically).
// - A folder on a network file system (NFS, SMB/CIFS, SSHFS and other FUSE file systems except
//   fuseblk, 9p, virtiofs and other shared folders of virtual machines, Ceph, GlusterFS, AFS,
//   WebDAV) is shown as a UNC path whose server is the host named in the mount source
//   ("192.0.2.10:/export" or "//nas/share" give "192.0.2.10" and "nas"); a source without a
//   host keeps its whole text as the server, which counts as a name.
// - The drive type of a folder on Z: is that of the file system holding it: RAM disks (tmpfs,
//   ramfs) are DRIVE_RAMDISK, optical file systems DRIVE_CDROM, a block device whose disk reports
//   itself removable DRIVE_REMOVABLE, other block devices and the local file systems without one
//   (overlay, btrfs, zfs, bcachefs) DRIVE_FIXED, everything else (proc, sysfs, ...) unknown.
// - Final paths follow links (realpath) and, for a bind mount, are given through the mount that
//   shows the most of the same file system, as a substituted drive is resolved on Windows.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/error.h"
#include "paths/ip_address.h"

namespace corvanto {

// Drive types in the numbering of GetDriveTypeW.
constexpr unsigned kDriveUnknown = 0;
constexpr unsigned kDriveNoRootDir = 1;
constexpr unsigned kDriveRemovable = 2;
constexpr unsigned kDriveFixed = 3;
constexpr unsigned kDriveRemote = 4;
constexpr unsigned kDriveCdrom = 5;
constexpr unsigned kDriveRamdisk = 6;

// What a presence test found at a path, without following a final link.
enum class PresenceState {
  Exists, // a file, folder or link is there
  Absent, // the system says the object or a folder on the way is not there
  Failed, // the answer is unknown; Err says why
};

struct PresenceAnswer {
  PresenceState State = PresenceState::Absent;
  Error Err; // set when State is Failed
};

// Where finding the final path of an object stopped.
enum class FinalPathFailure {
  None,    // Path holds the answer
  Open,    // the object could not be opened; Err is the system's error, passed up as it is
  Resolve, // it was opened but its final path is unknown; Err is the system's error
};

struct FinalPathAnswer {
  FinalPathFailure Failure = FinalPathFailure::None;
  // The final path as the system reports it, in the extended forms "\\?\C:\x" and
  // "\\?\UNC\server\share\x" or already in the ordinary form; links, junctions, substituted and
  // mapped drives are resolved.
  std::string Path;
  Error Err;
};

struct PathPlatform {
  // The absolute form of `path` (relative to the current folder); a failure is passed up as it is.
  std::function<Result<std::string>(const std::string& path)> AbsolutePath;
  // Whether anything is at the absolute `path`.
  std::function<PresenceAnswer(const std::string& path)> Presence;
  // The final path of the existing file or folder at the absolute `path`, links followed.
  std::function<FinalPathAnswer(const std::string& path)> FinalPath;
  // The drive type of the volume `volumeRoot` ("D:\") that holds the resolved folder `folder`:
  // Windows asks about the volume, POSIX about the file system that holds the folder. A failure
  // (a path that cannot be handed to the system) is passed up as it is.
  std::function<Result<unsigned>(const std::string& volumeRoot, const std::string& folder)>
      DriveType;
  // This computer's host name.
  std::function<Result<std::string>()> HostName;
  // The unicast addresses of every network adapter of this computer.
  std::function<Result<std::vector<IpAddress>>()> LocalAddresses;
};

// The platform of the running system (path_windows.cpp or path_posix.cpp).
const PathPlatform& realPathPlatform();

} // namespace corvanto
