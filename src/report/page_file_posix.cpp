// POSIX side of the new file a report page is written into.
// Only POSIX calls and the making of their error texts live here; no rule is decided in this file.
#include "report/page_file.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace {

Error systemError(std::string_view what, int code) {
  std::string text(what);
  text.append(": ").append(std::generic_category().message(code));
  return MakeError(ErrKind::System, std::move(text));
}

} // namespace

PageFile::~PageFile() {
  close();
}

PageFile::PageFile(PageFile&& other) noexcept : handle_(other.handle_) {
  other.handle_ = -1;
}

PageFile& PageFile::operator=(PageFile&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = other.handle_;
    other.handle_ = -1;
  }
  return *this;
}

void PageFile::close() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  handle_ = -1;
}

Error PageFile::write(std::string_view data) {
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

Result<PageFile> CreatePageFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) {
    const int code = errno;
    Error e = systemError("no se puede crear el archivo", code);
    if (code == EEXIST) e.Kind = ErrKind::Exists;
    return {{}, e};
  }
  PageFile f;
  f.handle_ = fd;
  return {std::move(f), {}};
}
