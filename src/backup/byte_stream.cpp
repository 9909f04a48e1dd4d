// Full reads and skips over pull readers, and the one message for a damaged backup.
#include "backup/byte_stream.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace corvanto {

// Loops because one source call may give fewer bytes than asked; a count below n with no error
// means the stream ended, while an error discards what was already copied and reports 0.
Result<std::size_t> ReadFull(const ByteReader& source, char* buf, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    auto [count, err] = source(buf + got, n - got);
    if (Failed(err)) return {0, err};
    if (count == 0) break;
    got += count;
  }
  return {got, {}};
}

Result<std::uint64_t> SkipBytes(const ByteReader& source, std::uint64_t n) {
  // One 64 KiB scratch buffer is reused for every read; the bytes are never looked at.
  std::array<char, 64 * 1024> scratch{};
  std::uint64_t done = 0;
  while (done < n) {
    // want is at most 65536, so the narrowing cast loses nothing.
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(n - done, scratch.size()));
    auto [count, err] = source(scratch.data(), want);
    if (Failed(err)) return {0, err};
    if (count == 0) break;
    done += count;
  }
  return {done, {}};
}

Error DamagedBackup(std::string_view detail) {
  return MakeError(ErrKind::Other,
                   "la copia de seguridad está dañada o incompleta (" + std::string(detail) + ")");
}

} // namespace corvanto
