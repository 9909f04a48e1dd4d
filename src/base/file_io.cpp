// Bounded whole-file, tail and chunked reads on top of the platform's InputFile, and the one
// writer of new files on top of its OutputFile.
#include "base/file_io.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include "base/file_io_internal.h"
#include "base/utf8.h"

namespace corvanto {

// Ownership of the handle is the same on every platform; only close() differs.
InputFile::~InputFile() {
  close();
}

InputFile::InputFile(InputFile&& other) noexcept
    : handle_(other.handle_), openSize_(other.openSize_), position_(other.position_) {
  other.handle_ = -1;
}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = other.handle_;
    openSize_ = other.openSize_;
    position_ = other.position_;
    other.handle_ = -1;
  }
  return *this;
}

Result<std::uint64_t> InputFile::size() const {
  return {openSize_, {}};
}

Result<std::size_t> InputFile::read(char* buf, std::size_t n) {
  if (openSize_ > 0 && position_ >= openSize_) return {0, {}};
  Result<std::size_t> r = readFromSystem(buf, n);
  if (!Failed(r.Err)) position_ += r.Value;
  return r;
}

OutputFile::~OutputFile() {
  close();
}

OutputFile::OutputFile(OutputFile&& other) noexcept : handle_(other.handle_) {
  other.handle_ = -1;
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = other.handle_;
    other.handle_ = -1;
  }
  return *this;
}

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

Error tooLarge() {
  return MakeError(ErrKind::TooLarge, "el archivo supera el tamaño permitido");
}

// Reads from the current position until end of file or until more than `limit` bytes arrived.
// Returns the TooLarge error in the second case.
Error readUpTo(InputFile& f, std::uint64_t limit, std::string& out) {
  std::array<char, kChunkBytes> buf;
  while (true) {
    const std::uint64_t room = limit + 1 - out.size();
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(room, buf.size()));
    auto [got, err] = f.read(buf.data(), want);
    if (Failed(err)) return err;
    if (got == 0) return {};
    out.append(buf.data(), got);
    if (out.size() > limit) return tooLarge();
  }
}

} // namespace

Result<std::string> ReadFileBounded(const std::string& path, std::uint64_t limit) {
  auto [f, err] = OpenRegularFile(path);
  if (Failed(err)) return {{}, err};
  auto [size, sizeErr] = f.size();
  if (Failed(sizeErr)) return {{}, sizeErr};
  if (size > limit) return {{}, tooLarge()};
  std::string out;
  out.reserve(static_cast<std::size_t>(size));
  if (Error e = readUpTo(f, limit, out); Failed(e)) return {{}, e};
  return {std::move(out), {}};
}

Result<std::string> ReadFileTail(const std::string& path, std::uint64_t n) {
  auto [f, err] = OpenRegularFile(path);
  if (Failed(err)) return {{}, err};
  auto [size, sizeErr] = f.size();
  if (Failed(sizeErr)) return {{}, sizeErr};
  if (size > n) {
    if (Error e = f.seek(size - n); Failed(e)) return {{}, e};
  }
  std::string out;
  out.reserve(static_cast<std::size_t>(std::min(size, n)));
  // A file that grows meanwhile is cut at n bytes: the tail asked for is never exceeded.
  if (Error e = readUpTo(f, n, out); Failed(e) && e.Kind != ErrKind::TooLarge) return {{}, e};
  if (out.size() > n) out.resize(static_cast<std::size_t>(n));
  return {std::move(out), {}};
}

Error ReadFileChunks(const std::string& path, std::uint64_t limit,
                     const std::function<bool(std::string_view)>& chunk) {
  auto [f, err] = OpenRegularFile(path);
  if (Failed(err)) return err;
  auto [size, sizeErr] = f.size();
  if (Failed(sizeErr)) return sizeErr;
  if (size > limit) return tooLarge();
  std::array<char, kChunkBytes> buf;
  std::uint64_t total = 0;
  while (true) {
    const std::uint64_t room = limit + 1 - total;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(room, buf.size()));
    auto [got, readErr] = f.read(buf.data(), want);
    if (Failed(readErr)) return readErr;
    if (got == 0) return {};
    total += got;
    if (total > limit) return tooLarge();
    if (!chunk(std::string_view(buf.data(), got))) return {};
  }
}

namespace {

// Removes the file this run created at `path` and could not complete; `file` is closed first (an
// open file cannot be removed on Windows). A failure to remove is ignored: the write's failure is
// what the caller reports.
void discardUnfinished(OutputFile& file, const std::string& path) {
  file.close();
  std::error_code ignored;
  std::filesystem::remove(PathFromUtf8(path), ignored);
}

} // namespace

Error WriteNewFile(const std::string& path, const FileProducer& produce) {
  Result<OutputFile> created = CreateNewOutputFile(path);
  if (Failed(created.Err)) return created.Err;
  OutputFile& file = created.Value;
  Error sinkFailure;
  const FileSink sink = [&file, &sinkFailure](std::string_view piece) {
    if (!Failed(sinkFailure)) sinkFailure = file.write(piece);
    return sinkFailure;
  };
  Error failure = produce(sink);
  if (!Failed(failure)) failure = sinkFailure;
  if (Failed(failure)) {
    discardUnfinished(file, path);
    return failure;
  }
  // Everything has been handed to the system by now; a failure to close changes nothing the
  // caller could act on.
  file.close();
  return {};
}

Error WriteNewFile(const std::string& path, std::string_view bytes) {
  return WriteNewFile(path, [bytes](const FileSink& sink) { return sink(bytes); });
}

} // namespace corvanto
