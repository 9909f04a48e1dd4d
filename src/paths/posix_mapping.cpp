// Mount table parsing and the Windows-shaped presentation of POSIX paths and file systems.
#include "paths/posix_mapping.h"

#include <array>
#include <cstddef>

#include "paths/path_platform.h"

namespace corvanto {

namespace {

// Turns /proc/self/mountinfo text into MountEntry records and answers the POSIX platform's
// questions in Windows shape from them. parseMountInfo splits each line into fields and decodes
// escapes; mountHolding finds the mount covering a path, and canonicalPath re-expresses a
// bind-mounted path through the mount showing the widest part of the same file system.
// isNetworkFileSystem and driveTypeOf classify a mount by type and backing disk, while
// presentLocal, posixFromPresented and presentNetwork convert between POSIX paths, "Z:\" text and
// UNC paths. Nothing keeps state between calls; kUnknownServer is the server shown when a mount
// source names no usable host.
constexpr std::string_view kUnknownServer = "servidor-desconocido";

// Undoes mountinfo's escapes, a backslash and three octal digits: "\040" becomes a space (4*8 =
// 32). The first digit is limited to 0–3 so the value fits in a byte; any other backslash is
// copied unchanged.
std::string decodeOctalEscapes(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size()) {
      const char a = s[i + 1], b = s[i + 2], c = s[i + 3];
      if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
        out.push_back(static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0')));
        i += 3;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

// Fields are split on spaces only; a run of spaces yields no empty field.
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ')
      ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ')
      ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

bool parseUnsigned(std::string_view s, unsigned& out) {
  // Nine digits at most keep the value below 10^9, so it cannot overflow an unsigned; empty text
  // or any non-digit fails.
  if (s.empty() || s.size() > 9) return false;
  out = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + unsigned(c - '0');
  }
  return true;
}

// Whether `prefix` is `path` or one of its parent folders ("/" is every path's).
bool isFolderPrefix(std::string_view prefix, std::string_view path) {
  if (prefix == "/") return !path.empty() && path[0] == '/';
  if (path.substr(0, prefix.size()) != prefix) return false;
  // "/mnt" is a prefix of "/mnt/x" but not of "/mntx".
  return path.size() == prefix.size() || path[prefix.size()] == '/';
}

// `folder` followed by `rest`, which is empty or starts with '/'.
std::string joinPosix(std::string_view folder, std::string_view rest) {
  if (folder == "/") return rest.empty() ? "/" : std::string(rest);
  return std::string(folder) + std::string(rest);
}

std::string_view afterPrefix(std::string_view prefix, std::string_view path) {
  return prefix == "/" ? path : path.substr(prefix.size());
}

// A host with an optional "user@" before it and an optional ":port" or ":/path" after it;
// bracketed IPv6 loses its brackets.
std::string_view hostOf(std::string_view s) {
  // Drops a "user@" found before the first '/': "ana@nas:/export" gives "nas". An unclosed '['
  // gives an empty host, which serverOfSource turns into kUnknownServer.
  const std::size_t at = s.rfind('@', s.find('/'));
  if (at != std::string_view::npos) s = s.substr(at + 1);
  if (!s.empty() && s[0] == '[') {
    const std::size_t close = s.find(']');
    return close == std::string_view::npos ? std::string_view{} : s.substr(1, close - 1);
  }
  return s.substr(0, s.find(':'));
}

} // namespace

std::vector<MountEntry> parseMountInfo(std::string_view text) {
  std::vector<MountEntry> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::vector<std::string_view> f = fields(text.substr(pos, end - pos));
    pos = end + 1;
    // id parent major:minor root mount-point options [optional...] - type source super-options
    std::size_t dash = 6;
    while (dash < f.size() && f[dash] != "-")
      ++dash;
    if (dash + 2 >= f.size()) continue;
    const std::string_view dev = f[2];
    const std::size_t colon = dev.find(':');
    MountEntry e;
    // A device field that is not two decimal numbers around ':' skips the line.
    if (colon == std::string_view::npos || !parseUnsigned(dev.substr(0, colon), e.Major) ||
        !parseUnsigned(dev.substr(colon + 1), e.Minor))
      continue;
    e.Root = decodeOctalEscapes(f[3]);
    e.MountPoint = decodeOctalEscapes(f[4]);
    e.FsType = decodeOctalEscapes(f[dash + 1]);
    e.Source = decodeOctalEscapes(f[dash + 2]);
    // Keeping only absolute roots and mount points lets every later prefix test assume a leading
    // '/'.
    if (e.MountPoint.empty() || e.MountPoint[0] != '/' || e.Root.empty() || e.Root[0] != '/')
      continue;
    out.push_back(std::move(e));
  }
  return out;
}

const MountEntry* mountHolding(const std::vector<MountEntry>& mounts, std::string_view path) {
  const MountEntry* best = nullptr;
  for (const MountEntry& m : mounts) {
    if (!isFolderPrefix(m.MountPoint, path)) continue;
    // The longest matching mount point wins; with ">=" a later entry for the same mount point
    // replaces an earlier one, as when one mount is stacked on another.
    if (best == nullptr || m.MountPoint.size() >= best->MountPoint.size()) best = &m;
  }
  return best;
}

std::string canonicalPath(const std::vector<MountEntry>& mounts, std::string_view path) {
  const MountEntry* m = mountHolding(mounts, path);
  // A root of "/" means the mount already shows the whole file system, so the path is left as it
  // is.
  if (m == nullptr || m->Root == "/") return std::string(path);
  // The path inside the file system, then the mount showing its widest part.
  const std::string inner = joinPosix(m->Root, afterPrefix(m->MountPoint, path));
  const MountEntry* widest = nullptr;
  for (const MountEntry& e : mounts) {
    // Only mounts of the same device whose root is strictly shorter show more of the file system.
    if (e.Major != m->Major || e.Minor != m->Minor || e.Root.size() >= m->Root.size()) continue;
    if (!isFolderPrefix(e.Root, inner)) continue;
    if (widest == nullptr || e.Root.size() < widest->Root.size()) widest = &e;
  }
  if (widest == nullptr) return std::string(path);
  std::string candidate = joinPosix(widest->MountPoint, afterPrefix(widest->Root, inner));
  // Only a path that really leads there: another mount may cover that folder.
  if (mountHolding(mounts, candidate) != widest) return std::string(path);
  return candidate;
}

bool isNetworkFileSystem(std::string_view fsType) {
  static constexpr std::array<std::string_view, 17> kNetwork = {
      "nfs",  "nfs4",   "cifs", "smb3", "smbfs", "ncpfs",  "9p",   "virtiofs", "vboxsf",
      "ceph", "lustre", "afs",  "coda", "davfs", "vmhgfs", "gfs2", "glusterfs"};
  // Types are matched whole, so "nfsd" or "fuseblk" do not count.
  for (std::string_view t : kNetwork)
    if (fsType == t) return true;
  // FUSE file systems may forward anywhere (sshfs, rclone, gvfs); fuseblk is a local disk.
  return fsType == "fuse" || fsType.substr(0, 5) == "fuse.";
}

std::string serverOfSource(std::string_view source) {
  std::string_view host = source;
  const std::size_t scheme = source.find("://");
  if (scheme != std::string_view::npos) {
    const std::string_view authority = source.substr(scheme + 3);
    host = hostOf(authority.substr(0, authority.find('/')));
  } else if (source.size() > 2 && (source.substr(0, 2) == "//" || source.substr(0, 2) == "\\\\")) {
    const std::string_view rest = source.substr(2);
    host = hostOf(rest.substr(0, rest.find_first_of("/\\")));
  } else if (source.find(':') != std::string_view::npos) {
    host = hostOf(source);
  }
  // A server that is empty, "?", "." or holds a slash (a device path such as "/dev/sda1") becomes
  // kUnknownServer, so the UNC path always has a single-component server.
  if (host.empty() || host == "?" || host == "." || host.find_first_of("/\\") != host.npos)
    return std::string(kUnknownServer);
  return std::string(host);
}

unsigned driveTypeOf(std::string_view fsType, Backing backing) {
  // The type is tested before the backing disk, so a network or RAM file system keeps its class
  // whatever device it reports.
  if (isNetworkFileSystem(fsType)) return kDriveRemote;
  // Gone at the next restart, like a RAM disk: an inventory kept there would not survive the
  // update it is meant to be compared across.
  if (fsType == "tmpfs" || fsType == "ramfs") return kDriveRamdisk;
  if (fsType == "iso9660" || fsType == "udf") return kDriveCdrom;
  if (backing == Backing::RemovableDisk) return kDriveRemovable;
  if (backing == Backing::FixedDisk) return kDriveFixed;
  // Local disk file systems whose mount names no single block device.
  if (fsType == "overlay" || fsType == "btrfs" || fsType == "zfs" || fsType == "bcachefs")
    return kDriveFixed;
  return kDriveUnknown;
}

// "/home/ana" gives "Z:\home\ana" and "/" gives "Z:\". A backslash is refused because
// posixFromPresented would read it back as a separator.
Result<std::string> presentLocal(std::string_view posixPath) {
  if (posixPath.empty() || posixPath[0] != '/')
    return {{}, MakeError(ErrKind::System, "la ruta no es absoluta")};
  if (posixPath.find('\\') != std::string_view::npos)
    return {{}, MakeError(ErrKind::System, "la ruta contiene una barra invertida (\\)")};
  std::string out = "Z:";
  for (char c : posixPath)
    out.push_back(c == '/' ? '\\' : c);
  return {out, {}};
}

Result<std::string> posixFromPresented(std::string_view presented) {
  // Accepts "z:" and either slash after the colon; everything after "Z:" is kept with '\' turned
  // to '/', so "Z:\" gives "/". UNC text fails.
  const bool onZ = presented.size() >= 3 && (presented[0] == 'Z' || presented[0] == 'z') &&
                   presented[1] == ':' && (presented[2] == '\\' || presented[2] == '/');
  if (!onZ)
    return {{}, MakeError(ErrKind::System, "la ruta no está en una unidad de este sistema")};
  std::string out;
  for (char c : presented.substr(2))
    out.push_back(c == '\\' ? '/' : c);
  return {out, {}};
}

Result<std::string> presentNetwork(std::string_view server, std::string_view posixPath) {
  if (posixPath.find('\\') != std::string_view::npos)
    return {{}, MakeError(ErrKind::System, "la ruta contiene una barra invertida (\\)")};
  // ("nas", "/export/a") gives "\\nas\export\a"; the server text is appended unchecked.
  std::string out = "\\\\";
  out.append(server);
  for (char c : posixPath)
    out.push_back(c == '/' ? '\\' : c);
  return {out, {}};
}

} // namespace corvanto
