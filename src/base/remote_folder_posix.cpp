// Whether a folder is on a network share, from the type statfs reports.
// Only the system call and the types' numbers live here; no rule is decided in this file.
#include "base/remote_folder.h"

#include <sys/vfs.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace corvanto {

namespace {

// The types of network file systems as statfs reports them. FUSE is counted among them: the SMB,
// SSH and cloud clients a user mounts are FUSE file systems.
constexpr std::array<std::uint64_t, 10> kNetworkTypes = {
    0x6969,     // NFS
    0x517B,     // SMB
    0xFE534D42, // SMB2
    0xFF534D42, // CIFS
    0x65735546, // FUSE
    0x01021997, // 9P (shares of virtual machines and WSL)
    0x00C36400, // Ceph
    0x5346414F, // AFS
    0x73757245, // Coda
    0x564C,     // NCP
};

} // namespace

bool FolderIsRemote(const std::string& path) {
  struct statfs fs {};
  if (::statfs(path.c_str(), &fs) != 0) return false;
  const auto type = static_cast<std::uint64_t>(static_cast<std::uint32_t>(fs.f_type));
  return std::find(kNetworkTypes.begin(), kNetworkTypes.end(), type) != kNetworkTypes.end();
}

} // namespace corvanto
