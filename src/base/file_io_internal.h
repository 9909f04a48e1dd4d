// The platform's newly created output file, under WriteNewFile (base/file_io.h): nothing else
// creates a file, so that every output file is made the same way in one place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"

namespace corvanto {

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

} // namespace corvanto
