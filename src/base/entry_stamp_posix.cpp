// POSIX side of the entry stamp: one lstat.
#include "base/entry_stamp.h"

#include <sys/stat.h>

namespace corvanto {

std::optional<EntryStamp> StampOf(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  EntryStamp s;
  s.Kind = static_cast<std::uint32_t>(st.st_mode & S_IFMT);
  s.Size = static_cast<std::uint64_t>(st.st_size);
  s.WriteTime = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return s;
}

} // namespace corvanto
