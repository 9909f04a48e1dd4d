// Reading regular files under a size bound, and writing new files. Opening never blocks on a
// FIFO or a device: anything but a regular file is refused before a byte is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace corvanto {

// What an open file is at one moment: enough to tell that it was written meanwhile.
struct FileVersion {
  std::uint64_t Size = 0;
  std::int64_t WriteTime = 0;  // in the platform's finest unit
  std::int64_t ChangeTime = 0; // of the last change of the data or attributes; a program can set
                               // the write time back, not this one
  bool operator==(const FileVersion&) const = default;
};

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
  // The file as it is now, asked of the open file (ErrKind::System on failure).
  Result<FileVersion> version() const;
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

// The rest of the open file `f`, when it holds at most `limit` bytes: read as it was when opened,
// one whose size read as zero at most limit + 1 bytes, more being ErrKind::TooLarge (nothing is
// returned then). Other failures are ErrKind::System.
Result<std::string> ReadAllBounded(InputFile& f, std::uint64_t limit);

// Takes the next piece of a file being written and returns the failure of writing it. After a
// failure every later piece is refused with the same failure and nothing more is written.
using FileSink = std::function<Error(std::string_view piece)>;

// Hands the bytes of a file to the sink in order, in as many pieces as suits it (so a large file
// is never held whole), and returns its own failure: a failure of the sink, passed on or wrapped,
// or one of the producer's own.
using FileProducer = std::function<Error(const FileSink& sink)>;

// What a file-system object is, whatever name reaches it (letter case, Unicode form, links, bind
// mounts, a share of this computer): the device and inode on POSIX, the volume serial number and
// file id on Windows.
struct ObjectIdentity {
  std::uint64_t Volume = 0;
  std::uint64_t Object = 0;
  bool operator==(const ObjectIdentity&) const = default;
};

// The identity of the object at `path` (UTF-8; links followed). ErrKind::System on failure.
Result<ObjectIdentity> IdentityOf(const std::string& path);

// Judges the folder a new file goes into, through that folder as the writer opened it: `chain`
// holds the identity of the folder first, then of each folder above it, up to the root. Returns
// the refusal, or nothing when the file may go there.
using FolderCheck = std::function<Error(const std::vector<ObjectIdentity>& chain)>;

// A new file, written and synced to disk under a temporary name in its folder, that does not yet
// carry its own name. Move-only. Destroyed before it is published, it removes its temporary file.
//
// The temporary name starts with "." and ends with ".tmp-" and a random part
// (IsTemporaryOutputName), so no listing of saved files ever takes it for one of them. Until the
// file is published, the command line removes it on Ctrl+C and termination (see
// RemoveTemporariesOnInterrupt); a process killed outright may leave it, never a file under its
// own name.
class StagedFile {
public:
  StagedFile();
  ~StagedFile();
  StagedFile(StagedFile&& other) noexcept;
  StagedFile& operator=(StagedFile&& other) noexcept;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Gives the file its own name, never replacing anything (ErrKind::Exists when something took
  // the name meanwhile), and syncs the folder: when this returns without error the file is on
  // disk under its name. The folder is judged again first. On failure no file carries the name
  // and the temporary file is gone.
  Error publish();

  // Removes the file published by this value, after checking that its name still holds this very
  // file: a companion that could not be published must not leave this one behind.
  Error withdraw();

  // The path the file was asked for.
  const std::string& path() const;

  struct State; // the platform's handles; defined by file_io_posix.cpp / file_io_windows.cpp

private:
  friend Result<StagedFile> StageNewFile(const std::string& path, const FileProducer& produce,
                                         const FolderCheck& check);
  std::unique_ptr<State> state_;
};

// Writes a new file for `path` (UTF-8), owner read and write only, under a temporary name in its
// folder, and syncs it. The folder is opened once: `check` (when set) judges it through that
// handle, and the file is created, named and synced relative to it. Fails with ErrKind::Exists
// when anything is at the path (left untouched, and `produce` is never called), ErrKind::System
// when the system refuses to open the folder or to create, write or sync the file, or with the
// refusal of `check`. When `produce` fails its failure is returned, and a sink failure it did not
// pass on is returned in its place; nothing is left behind then.
Result<StagedFile> StageNewFile(const std::string& path, const FileProducer& produce,
                                const FolderCheck& check = {});

// The one way a file is written: StageNewFile, then publish. On any failure no file carries the
// name `path` and no temporary file is left.
Error WriteNewFile(const std::string& path, const FileProducer& produce,
                   const FolderCheck& check = {});

// The same for bytes already held whole.
Error WriteNewFile(const std::string& path, std::string_view bytes, const FolderCheck& check = {});

// Whether `name` (the last element of a path) is the name of a temporary output file.
bool IsTemporaryOutputName(std::string_view name);

// Makes Ctrl+C and termination requests (SIGINT, SIGTERM, SIGHUP; the console's control events on
// Windows) remove the temporary files not yet published before the process ends as it would have
// without this. Called once by a program's entry point.
void RemoveTemporariesOnInterrupt();

} // namespace corvanto
