// POSIX side of the file reader and of the new-file writer (file_io_internal.h).
// Only POSIX calls and the making of their error texts live here; no rule is decided in this file.
#include "base/file_io.h"
#include "base/file_io_internal.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "base/fs_stats.h"
#include "base/system_error_text.h"

namespace corvanto {

namespace {

Error systemError(std::string_view what, int code) {
  std::string text(what);
  text.append(": ").append(ErrnoText(code));
  return MakeError(ErrKind::System, std::move(text));
}

int fdOf(std::intptr_t h) {
  return static_cast<int>(h);
}

// Closes a descriptor on every path out of the function that owns it.
struct FdGuard {
  int fd;
  explicit FdGuard(int f) : fd(f) {}
  FdGuard(const FdGuard&) = delete;
  FdGuard& operator=(const FdGuard&) = delete;
  FdGuard& operator=(FdGuard&& other) noexcept {
    if (this != &other) {
      if (fd >= 0) ::close(fd);
      fd = other.release();
    }
    return *this;
  }
  ~FdGuard() {
    if (fd >= 0) ::close(fd);
  }
  int release() {
    const int out = fd;
    fd = -1;
    return out;
  }
};

ObjectIdentity identityOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

} // namespace

bool InputFile::isOpen() const {
  return handle_ >= 0;
}

void InputFile::close() {
  if (handle_ >= 0) ::close(fdOf(handle_));
  handle_ = -1;
}

Result<FileVersion> InputFile::version() const {
  struct stat st {};
  if (::fstat(fdOf(handle_), &st) != 0) {
    return {{}, systemError("no se puede examinar el archivo", errno)};
  }
  const auto nanoseconds = [](const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
  };
  return {
      {static_cast<std::uint64_t>(st.st_size), nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)},
      {}};
}

Error InputFile::seek(std::uint64_t offset) {
  if (::lseek(fdOf(handle_), static_cast<off_t>(offset), SEEK_SET) < 0) {
    return systemError("no se puede situar la lectura en el archivo", errno);
  }
  position_ = offset;
  return {};
}

Result<std::size_t> InputFile::readFromSystem(char* buf, std::size_t n) {
  ++FsCalls().FileReads;
  while (true) {
    const ssize_t got = ::read(fdOf(handle_), buf, n);
    if (got >= 0) {
      FsCalls().BytesRead += static_cast<std::uint64_t>(got);
      return {static_cast<std::size_t>(got), {}};
    }
    const int code = errno;
    if (code == EINTR) continue;
    // The descriptor was opened without blocking (see OpenRegularFile); a file system that
    // honours that for a regular file gets a blocking descriptor from now on.
    const int flags = code == EAGAIN ? ::fcntl(fdOf(handle_), F_GETFL) : -1;
    if (flags < 0 || (flags & O_NONBLOCK) == 0 ||
        ::fcntl(fdOf(handle_), F_SETFL, flags & ~O_NONBLOCK) != 0)
      return {0, systemError("no se puede leer el archivo", code)};
  }
}

Result<InputFile> OpenRegularFile(const std::string& path) {
  // O_NONBLOCK so that a FIFO or a device cannot hold the open. It stays set: reads of a regular
  // file ignore it, and clearing it would cost two calls per file (a read that meets it anyway
  // clears it then).
  ++FsCalls().FileOpens;
  ++FsCalls().HandleStats;
  FdGuard guard{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (guard.fd < 0) return {{}, systemError("no se puede abrir el archivo", errno)};
  struct stat st {};
  if (::fstat(guard.fd, &st) != 0) {
    return {{}, systemError("no se puede examinar el archivo", errno)};
  }
  if (!S_ISREG(st.st_mode)) {
    return {{},
            MakeError(ErrKind::System, "no se puede abrir el archivo: no es un archivo normal")};
  }
  InputFile f;
  f.handle_ = guard.release();
  f.openSize_ = static_cast<std::uint64_t>(st.st_size);
  return {std::move(f), {}};
}

Result<ObjectIdentity> IdentityOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return {{}, systemError("no se puede examinar la ruta", errno)};
  return {identityOf(st), {}};
}

// The temporaries the interrupt handler removes: a fixed table, since the handler may neither
// allocate nor lock. A slot's folder descriptor is -1 when the slot is free and -2 while it is
// being filled; the name is complete before the descriptor is stored.
namespace {

constexpr int kInterruptSlots = 16;
constexpr std::size_t kSlotNameBytes = 256;

struct InterruptSlot {
  std::atomic<int> FolderFd{-1};
  char Name[kSlotNameBytes] = {};
};

InterruptSlot gInterruptSlots[kInterruptSlots];

static_assert(std::atomic<int>::is_always_lock_free, "the interrupt handler reads the slots");

int claimInterruptSlot(int folderFd, const std::string& name) {
  if (name.size() >= kSlotNameBytes) return -1;
  for (int i = 0; i < kInterruptSlots; ++i) {
    int expected = -1;
    if (gInterruptSlots[i].FolderFd.compare_exchange_strong(expected, -2)) {
      std::memcpy(gInterruptSlots[i].Name, name.c_str(), name.size() + 1);
      gInterruptSlots[i].FolderFd.store(folderFd);
      return i;
    }
  }
  // More temporaries at once than slots: this one is left to the failure paths alone.
  return -1;
}

void releaseInterruptSlot(int& slot) {
  if (slot >= 0) gInterruptSlots[slot].FolderFd.store(-1);
  slot = -1;
}

// A signal handler has C linkage; declared first so the definition has its prototype.
extern "C" void removeTemporariesAndEnd(int signal);
extern "C" void removeTemporariesAndEnd(int signal) {
  for (InterruptSlot& slot : gInterruptSlots) {
    const int fd = slot.FolderFd.load();
    if (fd >= 0) ::unlinkat(fd, slot.Name, 0);
  }
  // The handler was installed with SA_RESETHAND: raised again once it returns, the signal ends
  // the process as it would have ended without it.
  ::raise(signal);
}

// Waits until what was written through `fd` is on disk. A file system that cannot sync a folder
// says EINVAL: nothing more can be done there.
Error syncDescriptor(int fd, bool folder) {
  while (::fsync(fd) != 0) {
    if (errno == EINTR) continue;
    if (folder && errno == EINVAL) return {};
    return systemError("no se puede guardar el archivo en el disco", errno);
  }
  return {};
}

void closeDescriptor(std::intptr_t& handle) {
  if (handle >= 0) ::close(fdOf(handle));
  handle = -1;
}

} // namespace

StagedFile::State::~State() {
  output_platform::closeAll(*this);
}

namespace output_platform {

void splitPath(const std::string& path, std::string& folder, std::string& name) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    folder = ".";
    name = path;
    return;
  }
  folder = slash == 0 ? "/" : path.substr(0, slash);
  name = path.substr(slash + 1);
}

Error openFolder(StagedFile::State& state) {
  const int fd = ::open(state.Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return systemError("no se puede crear el archivo", errno);
  state.FolderHandle = fd;
  return {};
}

Result<std::vector<ObjectIdentity>> folderChain(const StagedFile::State& state) {
  // Folders nest far less deeply than this; a loop of mounts must not hold the walk.
  constexpr int kMaxLevels = 4096;
  std::vector<ObjectIdentity> chain;
  struct stat st {};
  if (::fstat(fdOf(state.FolderHandle), &st) != 0) {
    return {{}, systemError("no se puede examinar la carpeta de destino", errno)};
  }
  chain.push_back(identityOf(st));
  // Each ".." is taken from the folder before it as opened, never by name from the start.
  FdGuard current{-1};
  int from = fdOf(state.FolderHandle);
  for (int level = 0; level < kMaxLevels; ++level) {
    FdGuard up{::openat(from, "..", O_PATH | O_DIRECTORY | O_CLOEXEC)};
    if (up.fd < 0 || ::fstat(up.fd, &st) != 0) {
      return {{}, systemError("no se puede examinar la carpeta de destino", errno)};
    }
    const ObjectIdentity above = identityOf(st);
    if (above == chain.back()) return {std::move(chain), {}}; // the root is its own parent
    chain.push_back(above);
    current = FdGuard{up.release()};
    from = current.fd;
  }
  return {{},
          MakeError(ErrKind::System, "no se puede examinar la carpeta de destino: demasiados "
                                     "niveles")};
}

Error nameFree(const StagedFile::State& state, const std::string& name) {
  struct stat st {};
  if (::fstatat(fdOf(state.FolderHandle), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    Error e = systemError("no se puede crear el archivo", EEXIST);
    e.Kind = ErrKind::Exists;
    return e;
  }
  if (errno == ENOENT) return {};
  return systemError("no se puede crear el archivo", errno);
}

Error createTemporary(StagedFile::State& state) {
  const int fd = ::openat(fdOf(state.FolderHandle), state.Temporary.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) {
    const int code = errno;
    Error e = systemError("no se puede crear el archivo", code);
    if (code == EEXIST) e.Kind = ErrKind::Exists;
    return e;
  }
  state.FileHandle = fd;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int code = errno;
    dropTemporary(state);
    return systemError("no se puede crear el archivo", code);
  }
  state.FileIdentity = identityOf(st);
  state.InterruptSlot = claimInterruptSlot(fdOf(state.FolderHandle), state.Temporary);
  return {};
}

Error writeTemporary(StagedFile::State& state, std::string_view data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fdOf(state.FileHandle), data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return systemError("no se puede escribir el archivo", errno);
    }
    done += static_cast<std::size_t>(n);
  }
  return {};
}

Error syncTemporary(StagedFile::State& state) {
  if (Error e = syncDescriptor(fdOf(state.FileHandle), /*folder=*/false); Failed(e)) return e;
  // A network file system may report a failed write only when the file is closed.
  const int fd = fdOf(state.FileHandle);
  state.FileHandle = -1;
  if (::close(fd) != 0 && errno != EINTR) {
    return systemError("no se puede escribir el archivo", errno);
  }
  return {};
}

Error nameTemporary(StagedFile::State& state) {
  const int folder = fdOf(state.FolderHandle);
  const char* from = state.Temporary.c_str();
  const char* to = state.Name.c_str();
  if (::renameat2(folder, from, folder, to, RENAME_NOREPLACE) != 0) {
    int code = errno;
    // A file system that cannot refuse to replace in a rename can still refuse in a hard link.
    if (code == EINVAL || code == ENOSYS) {
      code = ::linkat(folder, from, folder, to, 0) == 0 ? 0 : errno;
      if (code == 0) (void)::unlinkat(folder, from, 0);
    }
    if (code != 0) {
      Error e = systemError(code == EEXIST ? "no se puede crear el archivo"
                                           : "no se puede dar al archivo su nombre",
                            code);
      if (code == EEXIST) e.Kind = ErrKind::Exists;
      return e;
    }
  }
  releaseInterruptSlot(state.InterruptSlot);
  // Until the folder is synced the name may not survive a power cut: the file only counts as
  // saved afterwards, and is taken back when that fails.
  if (Error e = syncDescriptor(folder, /*folder=*/true); Failed(e)) {
    (void)::unlinkat(folder, to, 0);
    return e;
  }
  return {};
}

void dropTemporary(StagedFile::State& state) {
  releaseInterruptSlot(state.InterruptSlot);
  closeDescriptor(state.FileHandle);
  if (state.FolderHandle >= 0 && !state.Temporary.empty()) {
    (void)::unlinkat(fdOf(state.FolderHandle), state.Temporary.c_str(), 0);
  }
}

Error removePublished(StagedFile::State& state) {
  const int folder = fdOf(state.FolderHandle);
  struct stat st {};
  if (::fstatat(folder, state.Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return systemError("no se puede retirar el archivo", errno);
  }
  if (identityOf(st) != state.FileIdentity) {
    return MakeError(ErrKind::Refused,
                     "no se puede retirar el archivo: su nombre ya es de otro archivo");
  }
  if (::unlinkat(folder, state.Name.c_str(), 0) != 0) {
    return systemError("no se puede retirar el archivo", errno);
  }
  return syncDescriptor(folder, /*folder=*/true);
}

void closeAll(StagedFile::State& state) {
  releaseInterruptSlot(state.InterruptSlot);
  closeDescriptor(state.FileHandle);
  closeDescriptor(state.FolderHandle);
}

} // namespace output_platform

void RemoveTemporariesOnInterrupt() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current {};
    // A signal the caller chose to ignore (nohup) stays ignored.
    if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = removeTemporariesAndEnd;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    ::sigaction(signal, &action, nullptr);
  }
}

} // namespace corvanto
