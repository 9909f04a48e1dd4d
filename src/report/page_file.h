// The new file a report page is written into, piece by piece, while it stays open.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"

// An open, newly created file. Move-only; closed when destroyed (a failure to close is ignored:
// everything written has already been handed to the system).
class PageFile {
public:
  PageFile() = default;
  ~PageFile();
  PageFile(PageFile&& other) noexcept;
  PageFile& operator=(PageFile&& other) noexcept;
  PageFile(const PageFile&) = delete;
  PageFile& operator=(const PageFile&) = delete;

  // Writes all of `data` at the end of what was written so far (ErrKind::System on failure).
  Error write(std::string_view data);
  void close();

private:
  friend Result<PageFile> CreatePageFile(const std::string& path);
  std::intptr_t handle_ = -1; // file descriptor or HANDLE; -1 when closed
};

// Creates a new file at `path` (UTF-8) for writing only, owner read and write. Fails with
// ErrKind::Exists when anything is at the path (left untouched), ErrKind::System otherwise.
Result<PageFile> CreatePageFile(const std::string& path);
