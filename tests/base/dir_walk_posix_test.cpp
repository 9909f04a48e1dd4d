// Walks over what only POSIX systems let a test build: a folder mounted inside itself (the loop a
// network share shows as plain folders) and a tree deeper than the path limit.
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/dir_walk.h"
#include "support/config_dir.h"

namespace corvanto {

using testing_support::ConfigDir;

namespace {

// A private mount namespace for this test process, where it may bind folders; false where the
// system does not allow it. Each test runs in a process of its own, so nothing leaks.
bool privateMounts() {
  if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
  return ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Removes the folder `name` of the folder open as `parentFd` and everything in it.
void removeTreeAt(int parentFd, const std::string& name) {
  const int fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  if (fd < 0) return;
  std::vector<std::pair<std::string, bool>> entries; // name, is a folder
  if (DIR* dir = ::fdopendir(::dup(fd))) {
    while (const dirent* e = ::readdir(dir)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") entries.emplace_back(n, e->d_type == DT_DIR);
    }
    ::closedir(dir);
  }
  for (const auto& [n, folder] : entries) {
    if (folder)
      removeTreeAt(fd, n);
    else
      ::unlinkat(fd, n.c_str(), 0);
  }
  ::close(fd);
  ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
}

TEST(WalkTreePosix, FolderThatIsItsOwnAncestorIsVisitedButNotEntered) {
  ConfigDir d;
  d.put("t/a.yaml", "").mkdirs("t/sub/loop");
  if (!privateMounts() ||
      ::mount(d.path("t").c_str(), d.path("t/sub/loop").c_str(), nullptr, MS_BIND, nullptr) != 0)
    GTEST_SKIP() << "folders cannot be bound here";
  std::vector<std::string> seen;
  WalkTree(d.path("t"), [&](const WalkEntry& e) {
    seen.push_back(e.Rel);
    return WalkStep::Continue;
  });
  ::umount(d.path("t/sub/loop").c_str());
  EXPECT_EQ(seen, (std::vector<std::string>{"a.yaml", "sub", "sub/loop"}));
}

TEST(WalkTreePosix, EntriesBeyondThePathLimitAreCutOffAndTold) {
  ConfigDir d;
  d.mkdirs("t");
  // Folders of 200-byte names, made one inside the other by descriptor: the deepest file's path
  // is longer than the system accepts. Each level's name differs, so no folder lists the same as
  // its parent (which the walk would take for a loop).
  const auto levelName = [](int level) {
    return std::string(199, 'n') + static_cast<char>('a' + level);
  };
  const std::string name = levelName(0);
  int fd = ::open(d.path("t").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  int levels = 0;
  for (; levels < 25; ++levels) {
    const std::string level = levelName(levels);
    ASSERT_EQ(::mkdirat(fd, level.c_str(), 0700), 0) << errno;
    const int next = ::openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    ASSERT_GE(next, 0);
    fd = next;
  }
  const int file = ::openat(fd, "deep.yaml", O_WRONLY | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(file, 0);
  ::close(file);
  ::close(fd);

  int folders = 0;
  bool deepFileSeen = false;
  std::vector<std::string> troubled;
  WalkTree(
      d.path("t"),
      [&](const WalkEntry& e) {
        if (e.Kind == EntryKind::Directory) ++folders;
        if (e.Name == "deep.yaml") deepFileSeen = true;
        return WalkStep::Continue;
      },
      [&](const std::string& path) { troubled.push_back(path); });
  EXPECT_FALSE(deepFileSeen);
  EXPECT_GT(folders, 5);
  EXPECT_LT(folders, levels);
  ASSERT_EQ(troubled.size(), 1u);
  EXPECT_LT(troubled.front().size(), 4096u);
  // Removed by descriptor too, since the deepest paths are too long to name.
  const int top = ::open(d.path("t").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(top, 0);
  removeTreeAt(top, name);
  ::close(top);
}

} // namespace

} // namespace corvanto
