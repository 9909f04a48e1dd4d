// The output-location platform on POSIX systems, answering in Windows shape as path_platform.h
// describes: local folders on drive Z:, network file systems as UNC paths.
// Only POSIX calls and their presentation in Windows shape live here; no rule is decided in this
// file.
#include "paths/path_platform.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ifaddrs.h>
#include <memory>
#include <netinet/in.h>
#include <string_view>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <system_error>
#include <unistd.h>

#include "base/file_io.h"
#include "base/system_error_text.h"
#include "paths/posix_mapping.h"

namespace corvanto {

namespace {

// A mount table is a few hundred bytes a mount; this bounds it well above real systems.
constexpr std::size_t kMaxMountTableBytes = 8u << 20;
// The removable flag of a disk is one digit and a line feed; sysfs gives each attribute a page.
constexpr std::size_t kMaxFlagBytes = 4096;

Error errnoError(int code) {
  return MakeError(ErrKind::System, ErrnoText(code));
}

bool holdsNul(std::string_view s) {
  return s.find('\0') != std::string_view::npos;
}

Error nulError() {
  return MakeError(ErrKind::System, "la ruta contiene un carácter nulo");
}

Result<std::vector<MountEntry>> mountTable() {
  const Result<std::string> text = ReadFileBounded("/proc/self/mountinfo", kMaxMountTableBytes);
  if (Failed(text.Err)) return {{}, Wrap("no se puede leer la tabla de montajes", text.Err)};
  return {parseMountInfo(text.Value), {}};
}

// realpath(3): links followed, the object must exist.
Result<std::string> realPath(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                             &std::free);
  if (!resolved) return {{}, errnoError(errno)};
  return {std::string(resolved.get()), {}};
}

std::string parentOf(const std::string& path) {
  const std::size_t cut = path.rfind('/');
  return cut == 0 || cut == std::string::npos ? "/" : path.substr(0, cut);
}

// The absolute form the kernel will use: unlike Windows, POSIX resolves ".." after following the
// link before it, so every ".." is taken from the real folder when that folder exists.
Result<std::string> absolutePosix(const std::string& path) {
  std::string full;
  if (path.empty() || path[0] != '/') {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) == nullptr) return {{}, errnoError(errno)};
    full = cwd;
    full.push_back('/');
  }
  full += path;
  std::string out = "/";
  std::size_t i = 0;
  while (i < full.size()) {
    std::size_t end = full.find('/', i);
    if (end == std::string::npos) end = full.size();
    const std::string_view name = std::string_view(full).substr(i, end - i);
    i = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      const Result<std::string> real = realPath(out);
      out = parentOf(Failed(real.Err) ? out : real.Value);
      continue;
    }
    if (out.size() > 1) out.push_back('/');
    out.append(name);
  }
  return {out, {}};
}

Result<std::string> absolutePath(const std::string& path) {
  if (holdsNul(path)) return {{}, nulError()};
  // The rules hand back folders they derived from earlier answers; those are absolute already. No
  // POSIX path can look like one, since a '\' keeps it from being shown in Windows shape.
  if (path.rfind("Z:\\", 0) == 0) return {path, {}};
  const Result<std::string> abs = absolutePosix(path);
  if (Failed(abs.Err)) return abs;
  return presentLocal(abs.Value);
}

PresenceAnswer presence(const std::string& presented) {
  const Result<std::string> path = posixFromPresented(presented);
  if (Failed(path.Err)) return {PresenceState::Failed, path.Err};
  if (holdsNul(path.Value)) return {PresenceState::Failed, nulError()};
  struct stat st {};
  if (::lstat(path.Value.c_str(), &st) == 0) return {PresenceState::Exists, {}};
  const int code = errno;
  if (code == ENOENT || code == ENOTDIR) return {PresenceState::Absent, {}};
  return {PresenceState::Failed, errnoError(code)};
}

FinalPathAnswer finalPath(const std::string& presented) {
  const Result<std::string> path = posixFromPresented(presented);
  if (Failed(path.Err)) return {FinalPathFailure::Open, {}, path.Err};
  if (holdsNul(path.Value)) return {FinalPathFailure::Open, {}, nulError()};
  const Result<std::string> real = realPath(path.Value);
  if (Failed(real.Err)) return {FinalPathFailure::Open, {}, real.Err};
  const Result<std::vector<MountEntry>> mounts = mountTable();
  if (Failed(mounts.Err)) return {FinalPathFailure::Resolve, {}, mounts.Err};
  const std::string canonical = canonicalPath(mounts.Value, real.Value);
  const MountEntry* m = mountHolding(mounts.Value, canonical);
  const Result<std::string> shown = m != nullptr && isNetworkFileSystem(m->FsType)
                                        ? presentNetwork(serverOfSource(m->Source), canonical)
                                        : presentLocal(canonical);
  if (Failed(shown.Err)) return {FinalPathFailure::Resolve, {}, shown.Err};
  return {FinalPathFailure::None, shown.Value, {}};
}

// Removable or fixed, from the flag the kernel keeps for the disk (a partition asks its disk).
Backing blockBacking(unsigned major, unsigned minor) {
  const std::string dev = "/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
  struct stat st {};
  if (::stat(dev.c_str(), &st) != 0) return Backing::None;
  const bool partition = ::stat((dev + "/partition").c_str(), &st) == 0;
  const std::string flag = dev + (partition ? "/../removable" : "/removable");
  const Result<std::string> text = ReadFileBounded(flag, kMaxFlagBytes);
  if (Failed(text.Err) || text.Value.empty()) return Backing::None;
  if (text.Value[0] == '1') return Backing::RemovableDisk;
  if (text.Value[0] == '0') return Backing::FixedDisk;
  return Backing::None;
}

Result<unsigned> driveType(const std::string& /*volumeRoot*/, const std::string& folder) {
  const Result<std::string> path = posixFromPresented(folder);
  if (Failed(path.Err)) return {{}, path.Err};
  const Result<std::vector<MountEntry>> mounts = mountTable();
  if (Failed(mounts.Err)) return {kDriveUnknown, {}};
  const MountEntry* m = mountHolding(mounts.Value, path.Value);
  if (m == nullptr) return {kDriveUnknown, {}};
  Backing backing = Backing::None;
  if (m->Major != 0) backing = blockBacking(m->Major, m->Minor);
  // File systems such as btrfs show an anonymous device; the source names the disk.
  struct stat st {};
  if (backing == Backing::None && !m->Source.empty() && m->Source[0] == '/' &&
      ::stat(m->Source.c_str(), &st) == 0 && S_ISBLK(st.st_mode))
    backing = blockBacking(major(st.st_rdev), minor(st.st_rdev));
  return {driveTypeOf(m->FsType, backing), {}};
}

Result<std::string> hostName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {{}, errnoError(errno)};
  return {std::string(name), {}};
}

Result<std::vector<IpAddress>> localAddresses() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return {{}, errnoError(errno)};
  const std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> guard(list, &::freeifaddrs);
  std::vector<IpAddress> out;
  for (const ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    if (a->ifa_addr == nullptr) continue;
    if (a->ifa_addr->sa_family == AF_INET) {
      sockaddr_in in{};
      std::memcpy(&in, a->ifa_addr, sizeof in);
      const auto* b = reinterpret_cast<const std::uint8_t*>(&in.sin_addr.s_addr);
      out.push_back(ipv4Address(b[0], b[1], b[2], b[3]));
    } else if (a->ifa_addr->sa_family == AF_INET6) {
      sockaddr_in6 in6{};
      std::memcpy(&in6, a->ifa_addr, sizeof in6);
      IpAddress ip;
      std::memcpy(ip.Bytes.data(), &in6.sin6_addr, ip.Bytes.size());
      out.push_back(ip);
    }
  }
  return {out, {}};
}

} // namespace

const PathPlatform& realPathPlatform() {
  static const PathPlatform platform{absolutePath, presence, finalPath,
                                     driveType,    hostName, localAddresses};
  return platform;
}

} // namespace corvanto
