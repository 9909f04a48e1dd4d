// The Windows-shaped presentation of POSIX file systems: mount table, servers, drive types.
#include <gtest/gtest.h>

#include "paths/path_platform.h"
#include "paths/posix_mapping.h"

namespace corvanto {

namespace {

// Mount table with optional tags (shared:, master:) before the lone '-', a \040 escape for a
// space, a line that is not a mount, /srv/ha sharing the root device with root /opt/ha, two btrfs
// mounts of one device with different roots, and /mnt/nas mounted twice, cifs over nfs4.
const char* kMountInfo =
    "27 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
    "30 27 0:27 / /dev/shm rw,relatime - tmpfs tmpfs rw\n"
    "40 27 0:45 / /mnt/nas rw shared:7 master:3 - nfs4 192.0.2.10:/export/ha rw\n"
    "41 27 8:17 / /media/ana/USB\\040STICK rw - vfat /dev/sdb1 rw\n"
    "42 27 254:0 /opt/ha /srv/ha rw - ext4 /dev/vda rw\n"
    "43 27 0:50 /@home /home rw - btrfs /dev/sda2 rw\n"
    "44 27 0:50 /@ /btrfs-root rw - btrfs /dev/sda2 rw\n"
    "this line is not a mount\n"
    "45 27 0:46 / /mnt/nas rw - cifs //nas/config rw\n";

TEST(PosixMapping, MountInfoLinesWithEscapesAndOptionalFields) {
  const std::vector<MountEntry> m = parseMountInfo(kMountInfo);
  // Nine lines give eight entries, so the malformed line is dropped; major and minor come from the
  // 254:0 field split at its colon.
  ASSERT_EQ(m.size(), 8u);
  EXPECT_EQ(m[0].MountPoint, "/");
  EXPECT_EQ(m[0].Major, 254u);
  EXPECT_EQ(m[0].Minor, 0u);
  EXPECT_EQ(m[2].FsType, "nfs4");
  EXPECT_EQ(m[2].Source, "192.0.2.10:/export/ha");
  // The \040 escape is decoded to a space.
  EXPECT_EQ(m[3].MountPoint, "/media/ana/USB STICK");
  // Root is the folder of the device that the mount point shows, here /opt/ha rather than /.
  EXPECT_EQ(m[4].Root, "/opt/ha");
}

// Matching is by whole folders: /homework is held by / not /home, which is only a character
// prefix. Where two entries share a mount point the later one, mounted on top, wins; a relative
// path matches nothing.
TEST(PosixMapping, MountHoldingTakesTheLongestFolderPrefixAndTheTopMount) {
  const std::vector<MountEntry> m = parseMountInfo(kMountInfo);
  const struct {
    const char* Path;
    const char* MountPoint;
  } cases[] = {
      {"/home/ana", "/home"},
      {"/homework", "/"},
      {"/dev/shm/x", "/dev/shm"},
      {"/media/ana/USB STICK/a", "/media/ana/USB STICK"},
      {"/", "/"},
  };
  for (const auto& c : cases) {
    const MountEntry* e = mountHolding(m, c.Path);
    ASSERT_NE(e, nullptr) << c.Path;
    EXPECT_EQ(e->MountPoint, c.MountPoint) << c.Path;
  }
  const MountEntry* top = mountHolding(m, "/mnt/nas/config");
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->FsType, "cifs"); // mounted over the NFS share
  EXPECT_EQ(mountHolding(m, "relative"), nullptr);
}

// /srv/ha shows /opt/ha of the device mounted at / with root /, so paths under it map to /opt/ha;
// the btrfs entries share a device but are not taken for binds of each other, so /home stays, as
// does a path under / alone.
TEST(PosixMapping, BindMountIsSeenThroughItsSource) {
  const std::vector<MountEntry> m = parseMountInfo(kMountInfo);
  EXPECT_EQ(canonicalPath(m, "/srv/ha/config"), "/opt/ha/config");
  EXPECT_EQ(canonicalPath(m, "/srv/ha"), "/opt/ha");
  EXPECT_EQ(canonicalPath(m, "/home/ana"), "/home/ana"); // subvolumes are not binds of each other
  EXPECT_EQ(canonicalPath(m, "/usr/lib"), "/usr/lib");
}

// The bind root /data/x belongs to sda1, but /data is now covered by sda2, so /data/x would name
// another folder and the path is kept unchanged.
TEST(PosixMapping, BindSourceCoveredByAnotherMountIsNotUsed) {
  const std::vector<MountEntry> m = parseMountInfo("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                                   "2 1 8:1 /data/x /srv/x rw - ext4 /dev/sda1 rw\n"
                                                   "3 1 8:2 / /data rw - ext4 /dev/sda2 rw\n");
  EXPECT_EQ(canonicalPath(m, "/srv/x/config"), "/srv/x/config");
}

// Bare fuse and fuse. types with a listed subtype count as network, but fuseblk does not; the
// empty type counts as local.
TEST(PosixMapping, NetworkFileSystems) {
  for (const char* t : {"nfs", "nfs4", "cifs", "smb3", "9p", "virtiofs", "ceph", "fuse.sshfs",
                        "fuse.rclone", "fuse.gvfsd-fuse", "fuse"})
    EXPECT_TRUE(isNetworkFileSystem(t)) << t;
  for (const char* t : {"ext4", "btrfs", "xfs", "fuseblk", "tmpfs", "overlay", "vfat", ""})
    EXPECT_FALSE(isNetworkFileSystem(t)) << t;
}

TEST(PosixMapping, ServerOfMountSource) {
  const struct {
    const char* Source;
    const char* Server;
  } cases[] = {
      {"192.0.2.10:/export/ha", "192.0.2.10"},
      {"nas:/export", "nas"},
      {"[2001:db8::1]:/export", "2001:db8::1"},
      {"//192.0.2.10/config", "192.0.2.10"},
      {"//nas/config", "nas"},
      {"\\\\nas\\config", "nas"},
      {"ana@192.0.2.10:/home/ana", "192.0.2.10"},
      {"ana@nas:", "nas"},
      {"https://ana@dav.example:8443/remote", "dav.example"},
      {"http://[2001:db8::2]:80/x", "2001:db8::2"},
      {"hostshare", "hostshare"},
      {"?", "servidor-desconocido"},
      {".", "servidor-desconocido"},
      {"//", "servidor-desconocido"},
      {":/export", "servidor-desconocido"},
      {"", "servidor-desconocido"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(serverOfSource(c.Source), c.Server) << c.Source;
}

// The type depends on file system and backing together: ext4 is fixed on a fixed disk but unknown
// with none, btrfs and overlay are fixed even with none, RAM and network file systems need no
// backing, and iso9660 on removable media is a CD-ROM.
TEST(PosixMapping, DriveTypes) {
  const struct {
    const char* FsType;
    Backing By;
    unsigned Type;
  } cases[] = {
      {"ext4", Backing::FixedDisk, kDriveFixed},
      {"vfat", Backing::RemovableDisk, kDriveRemovable},
      {"fuseblk", Backing::RemovableDisk, kDriveRemovable},
      {"btrfs", Backing::None, kDriveFixed},
      {"overlay", Backing::None, kDriveFixed},
      {"tmpfs", Backing::None, kDriveRamdisk},
      {"ramfs", Backing::None, kDriveRamdisk},
      {"iso9660", Backing::RemovableDisk, kDriveCdrom},
      {"nfs4", Backing::None, kDriveRemote},
      {"proc", Backing::None, kDriveUnknown},
      {"ext4", Backing::None, kDriveUnknown},
  };
  for (const auto& c : cases)
    EXPECT_EQ(driveTypeOf(c.FsType, c.By), c.Type) << c.FsType;
}

// Local paths are shown under drive Z with backslashes and read back with either slash and either
// letter case for z; a backslash in the POSIX path, a relative path, another drive, a bare "Z:"
// and a UNC path are refused.
TEST(PosixMapping, LocalPathsRoundTripThroughDriveZ) {
  const Result<std::string> shown = presentLocal("/home/ana/out");
  EXPECT_EQ(shown.Value, "Z:\\home\\ana\\out");
  EXPECT_EQ(presentLocal("/").Value, "Z:\\");
  EXPECT_EQ(posixFromPresented(shown.Value).Value, "/home/ana/out");
  EXPECT_EQ(posixFromPresented("Z:\\").Value, "/");
  EXPECT_EQ(posixFromPresented("z:/a").Value, "/a");
  EXPECT_EQ(presentLocal("/a\\b").Err.Message, "la ruta contiene una barra invertida (\\)");
  EXPECT_TRUE(Failed(presentLocal("relative").Err));
  EXPECT_TRUE(Failed(posixFromPresented("C:\\x").Err));
  EXPECT_TRUE(Failed(posixFromPresented("Z:").Err));
  EXPECT_TRUE(Failed(posixFromPresented("\\\\nas\\x").Err));
}

// The server becomes the UNC host followed by the whole mount path; a backslash in the path is
// refused here too.
TEST(PosixMapping, NetworkPathsBecomeShares) {
  EXPECT_EQ(presentNetwork("nas", "/mnt/nas/config").Value, "\\\\nas\\mnt\\nas\\config");
  EXPECT_TRUE(Failed(presentNetwork("nas", "/mnt/a\\b").Err));
}

} // namespace

} // namespace corvanto
