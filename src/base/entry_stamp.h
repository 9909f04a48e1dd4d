// What a path shows from outside (its kind, size and last write time), read with one platform call
// and without following a link, for telling whether two paths show the same thing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace corvanto {

struct EntryStamp {
  std::uint32_t Kind = 0;     // the platform's type bits (mode type / file attributes)
  std::uint64_t Size = 0;     // bytes
  std::int64_t WriteTime = 0; // in the platform's finest unit (ns on POSIX, 100 ns on Windows)
  bool operator==(const EntryStamp&) const = default;
};

// The stamp of `path` (UTF-8); nothing when it cannot be examined.
std::optional<EntryStamp> StampOf(const std::string& path);

} // namespace corvanto
