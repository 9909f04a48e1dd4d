// Writes small tar archives in memory, header by header, so tests can build the edge cases (long
// names, odd types, broken checksums) that ordinary tools never write.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "backup/byte_stream.h"

namespace backup_testing {

// One 512-byte ustar header; `size` goes in the octal size field.
inline std::string TarHeader(std::string_view name, char type, std::uint64_t size,
                             std::string_view link = {}, std::string_view prefix = {}) {
  std::string h(512, '\0');
  name.copy(h.data(), 100);
  std::memcpy(h.data() + 100, "0000644", 7);
  std::memcpy(h.data() + 108, "0000000", 7);
  std::memcpy(h.data() + 116, "0000000", 7);
  std::snprintf(h.data() + 124, 12, "%011llo", static_cast<unsigned long long>(size));
  std::memcpy(h.data() + 136, "00000000000", 11);
  h[156] = type;
  link.copy(h.data() + 157, 100); // copy(), unlike memcpy, takes an empty view without a buffer
  std::memcpy(h.data() + 257,
              "ustar\0"
              "00",
              8);
  prefix.copy(h.data() + 345, 155);
  std::memset(h.data() + 148, ' ', 8);
  unsigned sum = 0;
  for (unsigned char c : h)
    sum += c;
  std::snprintf(h.data() + 148, 8, "%06o", sum);
  return h;
}

// Data padded with zero bytes to whole blocks.
inline std::string TarData(std::string_view data) {
  std::string out(data);
  out.resize((out.size() + 511) / 512 * 512, '\0');
  return out;
}

// A regular file member: header and data.
inline std::string TarFile(std::string_view name, std::string_view data) {
  return TarHeader(name, '0', data.size()) + TarData(data);
}

// A PAX extended header carrying `records` ("<len> key=value\n" each, see PaxRecord).
inline std::string TarPax(std::string_view records) {
  return TarHeader("PaxHeader", 'x', records.size()) + TarData(records);
}

// "<length> key=value\n" with the length counting itself.
inline std::string PaxRecord(std::string_view key, std::string_view value) {
  const std::size_t body = key.size() + value.size() + 3; // ' ', '=', '\n'
  std::size_t len = body + 1;
  while (std::to_string(len).size() + body != len)
    ++len;
  return std::to_string(len) + " " + std::string(key) + "=" + std::string(value) + "\n";
}

inline std::string TarEnd() {
  return std::string(1024, '\0');
}

// A reader over bytes held by the caller, handing out at most `step` bytes a call so layers
// meet short reads.
inline corvanto::ByteReader MemoryReader(const std::string& bytes, std::size_t step = 7001) {
  auto pos = std::make_shared<std::size_t>(0);
  return [&bytes, pos, step](char* buf, std::size_t n) -> corvanto::Result<std::size_t> {
    const std::size_t count = std::min({n, step, bytes.size() - *pos});
    std::memcpy(buf, bytes.data() + *pos, count);
    *pos += count;
    return {count, {}};
  };
}

} // namespace backup_testing
