// A model of a network share for the benchmark, loaded into any build of the program with
// LD_PRELOAD: every call that would be a round trip on a share waits a fixed time before it is
// made, in the thread that makes it, so calls made at once by several threads overlap as
// requests in flight do. What it counts as round trips, for paths under the modelled folder:
//   - opening a file: 1;  opening a folder (O_DIRECTORY): 2, the open and its listing;
//   - each read of an open file (read, pread);
//   - each question about a path (stat, lstat, fstatat on a name, statfs).
// The modelled folder also reports itself as an SMB share (statfs), as a mounted share does.
// Questions about an open handle (fstat) and closes are left free, as the reply to an open
// carries them on a share. At exit a process that made any writes the line "round_trips=N
// file_opens=N folder_opens=N reads=N path_stats=N" to the end of the file
// CORVANTO_SHARE_MODEL_REPORT names (standard error without it).
//
// Environment: CORVANTO_SHARE_MODEL_ROOT (the modelled folder, required), CORVANTO_SHARE_MODEL_US
// (the wait of one round trip in microseconds, 300 by default), CORVANTO_SHARE_MODEL_REPORT.
// Used by bench/share_model.sh. Linux only.
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <string_view>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// Descriptors below this are tracked; higher ones (never reached by a scan) count as outside.
constexpr int kTrackedFds = 1 << 16;

// The type statfs reports for an SMB2/3 share.
constexpr long kSmb2Type = 0xFE534D42;

std::atomic<bool> g_inside[kTrackedFds];
std::atomic<unsigned long> g_fileOpens{0}, g_folderOpens{0}, g_reads{0}, g_pathStats{0};
const char* g_root = nullptr;
std::size_t g_rootLength = 0;
long g_waitNs = 300'000;

template <class F> F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Waits one round trip: an absolute deadline, so a late wake-up is not added to the next one.
void roundTrip() {
  timespec at{};
  clock_gettime(CLOCK_MONOTONIC, &at);
  at.tv_nsec += g_waitNs;
  while (at.tv_nsec >= 1'000'000'000L) {
    at.tv_nsec -= 1'000'000'000L;
    ++at.tv_sec;
  }
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
  }
}

bool insideFd(int fd) {
  return fd >= 0 && fd < kTrackedFds && g_inside[fd].load(std::memory_order_relaxed);
}

void markFd(int fd, bool inside) {
  if (fd >= 0 && fd < kTrackedFds) g_inside[fd].store(inside, std::memory_order_relaxed);
}

// Whether a path names something in the modelled folder (a relative one through a descriptor
// opened there).
bool insidePath(int dirFd, const char* path) {
  if (g_root == nullptr || path == nullptr) return false;
  if (path[0] != '/') return insideFd(dirFd);
  const std::string_view p(path);
  return p.substr(0, g_rootLength) == std::string_view(g_root, g_rootLength) &&
         (p.size() == g_rootLength || p[g_rootLength] == '/');
}

int modelledOpen(int dirFd, const char* path, int flags, mode_t mode, bool at) {
  using OpenAt = int (*)(int, const char*, int, ...);
  using Open = int (*)(const char*, int, ...);
  static const OpenAt realOpenAt = next<OpenAt>("openat");
  static const Open realOpen = next<Open>("open");
  const bool inside = insidePath(at ? dirFd : AT_FDCWD, path);
  if (inside) {
    const bool folder = (flags & O_DIRECTORY) != 0;
    (folder ? g_folderOpens : g_fileOpens)++;
    roundTrip();
    if (folder) roundTrip();
  }
  const int fd = at ? realOpenAt(dirFd, path, flags, mode) : realOpen(path, flags, mode);
  if (fd >= 0) markFd(fd, inside);
  return fd;
}

mode_t modeOf(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

void pathStat(int dirFd, const char* path) {
  if (insidePath(dirFd, path)) {
    ++g_pathStats;
    roundTrip();
  }
}

__attribute__((constructor)) void start() {
  g_root = std::getenv("CORVANTO_SHARE_MODEL_ROOT");
  if (g_root != nullptr) {
    g_rootLength = std::strlen(g_root);
    while (g_rootLength > 1 && g_root[g_rootLength - 1] == '/')
      --g_rootLength;
  }
  if (const char* us = std::getenv("CORVANTO_SHARE_MODEL_US")) g_waitNs = std::atol(us) * 1000L;
  // Waits end when asked, not up to 50 µs later; threads started afterwards inherit this.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

__attribute__((destructor)) void finish() {
  const unsigned long trips = g_fileOpens + 2 * g_folderOpens + g_reads + g_pathStats;
  if (trips == 0) return; // a process that never reached the folder (a wrapper such as time)
  const char* report = std::getenv("CORVANTO_SHARE_MODEL_REPORT");
  FILE* out = report != nullptr ? std::fopen(report, "a") : stderr;
  if (out == nullptr) return;
  std::fprintf(out, "round_trips=%lu file_opens=%lu folder_opens=%lu reads=%lu path_stats=%lu\n",
               trips, g_fileOpens.load(), g_folderOpens.load(), g_reads.load(), g_pathStats.load());
  if (out != stderr) std::fclose(out);
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeOf(flags, args);
  va_end(args);
  return modelledOpen(AT_FDCWD, path, flags, mode, false);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeOf(flags, args);
  va_end(args);
  return modelledOpen(AT_FDCWD, path, flags, mode, false);
}

int openat(int dirFd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeOf(flags, args);
  va_end(args);
  return modelledOpen(dirFd, path, flags, mode, true);
}

int openat64(int dirFd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeOf(flags, args);
  va_end(args);
  return modelledOpen(dirFd, path, flags, mode, true);
}

int close(int fd) {
  using Close = int (*)(int);
  static const Close realClose = next<Close>("close");
  markFd(fd, false);
  return realClose(fd);
}

ssize_t read(int fd, void* buf, size_t n) {
  using Read = ssize_t (*)(int, void*, size_t);
  static const Read realRead = next<Read>("read");
  if (insideFd(fd)) {
    ++g_reads;
    roundTrip();
  }
  return realRead(fd, buf, n);
}

ssize_t pread(int fd, void* buf, size_t n, off_t offset) {
  using PRead = ssize_t (*)(int, void*, size_t, off_t);
  static const PRead realPRead = next<PRead>("pread");
  if (insideFd(fd)) {
    ++g_reads;
    roundTrip();
  }
  return realPRead(fd, buf, n, offset);
}

ssize_t pread64(int fd, void* buf, size_t n, off_t offset) {
  return pread(fd, buf, n, offset);
}

int stat(const char* path, struct stat* st) {
  using Stat = int (*)(const char*, struct stat*);
  static const Stat realStat = next<Stat>("stat");
  pathStat(AT_FDCWD, path);
  return realStat(path, st);
}

int lstat(const char* path, struct stat* st) {
  using Stat = int (*)(const char*, struct stat*);
  static const Stat realLstat = next<Stat>("lstat");
  pathStat(AT_FDCWD, path);
  return realLstat(path, st);
}

int fstatat(int dirFd, const char* path, struct stat* st, int flags) {
  using StatAt = int (*)(int, const char*, struct stat*, int);
  static const StatAt realStatAt = next<StatAt>("fstatat");
  // An empty name with AT_EMPTY_PATH asks about the handle itself.
  if (!((flags & AT_EMPTY_PATH) != 0 && path[0] == '\0')) pathStat(dirFd, path);
  return realStatAt(dirFd, path, st, flags);
}

int fstatat64(int dirFd, const char* path, struct stat64* st, int flags) {
  using StatAt = int (*)(int, const char*, struct stat64*, int);
  static const StatAt realStatAt = next<StatAt>("fstatat64");
  if (!((flags & AT_EMPTY_PATH) != 0 && path[0] == '\0')) pathStat(dirFd, path);
  return realStatAt(dirFd, path, st, flags);
}

int statfs(const char* path, struct statfs* fs) {
  using StatFs = int (*)(const char*, struct statfs*);
  static const StatFs realStatFs = next<StatFs>("statfs");
  pathStat(AT_FDCWD, path);
  const int r = realStatFs(path, fs);
  if (r == 0 && insidePath(AT_FDCWD, path)) fs->f_type = kSmb2Type;
  return r;
}

int statfs64(const char* path, struct statfs64* fs) {
  using StatFs = int (*)(const char*, struct statfs64*);
  static const StatFs realStatFs = next<StatFs>("statfs64");
  pathStat(AT_FDCWD, path);
  const int r = realStatFs(path, fs);
  if (r == 0 && insidePath(AT_FDCWD, path)) fs->f_type = kSmb2Type;
  return r;
}

} // extern "C"
