// Pull readers that chain the layers of a backup (file, tar member, cipher, gzip) without holding
// more than one buffer of each in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "base/error.h"

namespace corvanto {

// Reads up to `n` bytes into `buf`; 0 bytes means the end of the stream. A failure is final.
using ByteReader = std::function<Result<std::size_t>(char* buf, std::size_t n)>;

// Reads until `n` bytes are in `buf` or the stream ends; the count tells which.
Result<std::size_t> ReadFull(const ByteReader& source, char* buf, std::size_t n);

// Reads and drops `n` bytes; fewer are left only when the stream ends first (the count read
// tells).
Result<std::uint64_t> SkipBytes(const ByteReader& source, std::uint64_t n);

// The error every layer reports when its input breaks off or makes no sense: the archive is
// damaged. `detail` says where, for whoever reads the message closely.
Error DamagedBackup(std::string_view detail);

} // namespace corvanto
