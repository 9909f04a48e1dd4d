// Reading regular files under a size bound, and writing new files. Opening never blocks on a
// FIFO or a device: anything but a regular file is refused before a byte is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace corvanto {

// An open regular file, read from its current position. Move-only; closed when destroyed (a
// failure to close is ignored, since nothing was written).
class InputFile {
public:
  InputFile() = default;
  ~InputFile();
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  bool isOpen() const;
  // The size of the file when it was opened, in bytes: the open already asked the system.
  Result<std::uint64_t> size() const;
  // Moves the read position to `offset` bytes from the start.
  Error seek(std::uint64_t offset);
  // Reads up to `n` bytes into `buf`; 0 bytes means end of file. The end is the size the file had
  // when it was opened: the read that would only confirm it is left out, as on a network share it
  // is a round trip of its own for every file. A file whose size read as zero (the system's pseudo
  // files say so) is read until the system reports its end.
  Result<std::size_t> read(char* buf, std::size_t n);
  void close();

private:
  friend Result<InputFile> OpenRegularFile(const std::string& path);
  Result<std::size_t> readFromSystem(char* buf, std::size_t n);
  std::intptr_t handle_ = -1; // file descriptor or HANDLE; -1 when closed
  std::uint64_t openSize_ = 0;
  std::uint64_t position_ = 0; // the next byte read, from the start
};

// Opens `path` (UTF-8; links followed) for reading. Fails with ErrKind::System when it cannot be
// opened or is not a regular file (folder, FIFO, socket, device).
Result<InputFile> OpenRegularFile(const std::string& path);

// The whole file, when it holds at most `limit` bytes. The size is checked on the open file before
// anything is read (ErrKind::TooLarge, nothing read); the file is read as it was when opened, and
// one whose size read as zero is read at most limit + 1 bytes, more being ErrKind::TooLarge. Other
// failures are ErrKind::System.
Result<std::string> ReadFileBounded(const std::string& path, std::uint64_t limit);

// The last `n` bytes of the file (the whole file when it is shorter). ErrKind::System on failure.
Result<std::string> ReadFileTail(const std::string& path, std::uint64_t n);

// Streams the file in chunks to `chunk`, which returns false to stop early. The size is checked
// before reading and at most `limit` + 1 bytes are read: more than `limit` is ErrKind::TooLarge
// (some chunks may have been delivered by then). Other failures are ErrKind::System.
Error ReadFileChunks(const std::string& path, std::uint64_t limit,
                     const std::function<bool(std::string_view)>& chunk);

// Takes the next piece of a file being written and returns the failure of writing it. After a
// failure every later piece is refused with the same failure and nothing more is written.
using FileSink = std::function<Error(std::string_view piece)>;

// Hands the bytes of a file to the sink in order, in as many pieces as suits it (so a large file
// is never held whole), and returns its own failure: a failure of the sink, passed on or wrapped,
// or one of the producer's own.
using FileProducer = std::function<Error(const FileSink& sink)>;

// The one way a file is written: creates a new file at `path` (UTF-8), owner read and write only,
// and fills it from `produce`. Fails with ErrKind::Exists when anything is at the path (left
// untouched, and `produce` is never called), ErrKind::System when the system refuses to create
// or write it. A file this call created but could not complete is removed: when `produce` fails
// its failure is returned, and a sink failure it did not pass on is returned in its place.
Error WriteNewFile(const std::string& path, const FileProducer& produce);

// The same for bytes already held whole.
Error WriteNewFile(const std::string& path, std::string_view bytes);

} // namespace corvanto
