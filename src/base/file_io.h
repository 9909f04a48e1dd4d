// Reading regular files under a size bound, and creating new files. Opening never blocks on a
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

// An open, newly created file, written piece by piece. Move-only; closed when destroyed (a failure
// to close is ignored: everything written has already been handed to the system).
class OutputFile {
public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Writes all of `data` after what was written so far (ErrKind::System on failure).
  Error write(std::string_view data);
  void close();

private:
  friend Result<OutputFile> CreateNewOutputFile(const std::string& path);
  std::intptr_t handle_ = -1; // file descriptor or HANDLE; -1 when closed
};

// Creates a new file at `path` (UTF-8) for writing only, with owner read and write permission.
// Fails with ErrKind::Exists when anything is at the path (left untouched), ErrKind::System on
// other failures.
Result<OutputFile> CreateNewOutputFile(const std::string& path);

// Creates a new file at `path` as CreateNewOutputFile does and writes `data`. A file that fails
// while being written is closed and removed, so no half-written file is left behind.
Error CreateNewFile(const std::string& path, std::string_view data);

// Removes the file this run created at `path` and could not complete; `file` is closed first
// (an open file cannot be removed on Windows). A failure to remove is ignored: the write error
// is what the caller reports.
void DiscardUnfinished(OutputFile& file, const std::string& path);

} // namespace corvanto
