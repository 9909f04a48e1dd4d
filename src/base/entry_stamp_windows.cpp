// Windows side of the entry stamp: one GetFileAttributesExW (it does not follow a reparse point).
#include "base/entry_stamp.h"

#include <windows.h>

#include "base/utf8.h"

namespace corvanto {

std::optional<EntryStamp> StampOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(WideFromUtf8(path).c_str(), GetFileExInfoStandard, &data))
    return std::nullopt;
  EntryStamp s;
  s.Kind = data.dwFileAttributes;
  s.Size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  s.WriteTime = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
      data.ftLastWriteTime.dwLowDateTime);
  return s;
}

} // namespace corvanto
