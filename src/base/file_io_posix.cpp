// POSIX side of the file reader and the create-new writer.
// Only POSIX calls and the making of their error texts live here; no rule is decided in this file.
#include "base/file_io.h"
#include "base/file_io_internal.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "base/fs_stats.h"

namespace corvanto {

namespace {

Error systemError(std::string_view what, int code) {
  std::string text(what);
  text.append(": ").append(std::generic_category().message(code));
  return MakeError(ErrKind::System, std::move(text));
}

int fdOf(std::intptr_t h) {
  return static_cast<int>(h);
}

// Closes a descriptor on every path out of the function that owns it.
struct FdGuard {
  int fd;
  ~FdGuard() {
    if (fd >= 0) ::close(fd);
  }
  int release() {
    const int out = fd;
    fd = -1;
    return out;
  }
};

} // namespace

bool InputFile::isOpen() const {
  return handle_ >= 0;
}

void InputFile::close() {
  if (handle_ >= 0) ::close(fdOf(handle_));
  handle_ = -1;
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

void OutputFile::close() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  handle_ = -1;
}

Error OutputFile::write(std::string_view data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(static_cast<int>(handle_), data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return systemError("no se puede escribir el archivo", errno);
    }
    done += static_cast<std::size_t>(n);
  }
  return {};
}

Result<OutputFile> CreateNewOutputFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) {
    const int code = errno;
    Error e = systemError("no se puede crear el archivo", code);
    if (code == EEXIST) e.Kind = ErrKind::Exists;
    return {{}, e};
  }
  OutputFile f;
  f.handle_ = fd;
  return {std::move(f), {}};
}

} // namespace corvanto
