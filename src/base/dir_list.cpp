// What an open folder does the same way on every platform: its ownership moves with it and it
// closes itself; closing and listing are in the platform files.
#include "base/dir_list.h"

#include <utility>

namespace corvanto {

OpenFolder::~OpenFolder() {
  close();
}

OpenFolder::OpenFolder(OpenFolder&& other) noexcept
    : open_(std::exchange(other.open_, false)), handle_(std::exchange(other.handle_, -1)),
      listed_(std::exchange(other.listed_, false)), id_(other.id_), path_(std::move(other.path_)) {}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
  if (this != &other) {
    close();
    open_ = std::exchange(other.open_, false);
    handle_ = std::exchange(other.handle_, -1);
    listed_ = std::exchange(other.listed_, false);
    id_ = other.id_;
    path_ = std::move(other.path_);
  }
  return *this;
}

} // namespace corvanto
