// The tar reader: header parsing, extended names and the per-member data reader.
#include "backup/tar_reader.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace corvanto {
namespace {

constexpr std::size_t kBlock = 512;
// Sizes above this cannot be real (2^52 bytes); refusing them keeps all offset arithmetic exact.
constexpr std::uint64_t kMaxMemberBytes = std::uint64_t{1} << 52;

using Block = std::array<char, kBlock>;

// A NUL-terminated field of a header, cut at its first NUL.
std::string field(const Block& b, std::size_t offset, std::size_t size) {
  std::string_view v(b.data() + offset, size);
  return std::string(v.substr(0, v.find('\0')));
}

// An octal number field (spaces and NULs around it allowed), or a base-256 one whose first byte
// has its high bit set.
std::optional<std::uint64_t> number(const Block& b, std::size_t offset, std::size_t size) {
  const auto* p = reinterpret_cast<const unsigned char*>(b.data() + offset);
  std::uint64_t value = 0;
  if (p[0] & 0x80) {
    if (p[0] != 0x80) return std::nullopt; // negative or too wide for us
    for (std::size_t i = 1; i < size; ++i) {
      if (value > (kMaxMemberBytes >> 8)) return std::nullopt;
      value = (value << 8) | p[i];
    }
    return value;
  }
  std::size_t i = 0;
  while (i < size && (p[i] == ' ' || p[i] == '\0'))
    ++i;
  bool digits = false;
  for (; i < size && p[i] >= '0' && p[i] <= '7'; ++i) {
    if (value > (kMaxMemberBytes >> 3)) return std::nullopt;
    value = value * 8 + (p[i] - '0');
    digits = true;
  }
  for (; i < size; ++i) {
    if (p[i] != ' ' && p[i] != '\0') return std::nullopt;
  }
  if (!digits) return std::uint64_t{0};
  return value;
}

bool allZero(const Block& b) {
  return std::all_of(b.begin(), b.end(), [](char c) { return c == 0; });
}

// Header checksums are sums of the bytes with the checksum field counted as spaces; old writers
// summed signed bytes, so either sum is accepted.
bool checksumMatches(const Block& b) {
  auto stored = number(b, 148, 8);
  if (!stored) return false;
  std::uint64_t unsignedSum = 0;
  std::int64_t signedSum = 0;
  for (std::size_t i = 0; i < kBlock; ++i) {
    const bool inField = i >= 148 && i < 156;
    const char c = inField ? ' ' : b[i];
    unsignedSum += static_cast<unsigned char>(c);
    signedSum += static_cast<signed char>(c);
  }
  return *stored == unsignedSum || static_cast<std::int64_t>(*stored) == signedSum;
}

std::uint64_t padded(std::uint64_t size) {
  return (size + kBlock - 1) / kBlock * kBlock;
}

// Reads the data of a metadata member (PAX or GNU long name) whole, after bounding its size.
Result<std::string> readMeta(const ByteReader& source, std::uint64_t size) {
  if (size > kMaxTarMetaBytes)
    return {{}, DamagedBackup("cabecera tar extendida demasiado grande")};
  std::string data(static_cast<std::size_t>(padded(size)), '\0');
  auto [got, err] = ReadFull(source, data.data(), data.size());
  if (Failed(err)) return {{}, err};
  if (got != data.size()) return {{}, DamagedBackup("archivo tar cortado")};
  data.resize(static_cast<std::size_t>(size));
  return {std::move(data), {}};
}

// The attributes a PAX extended header may carry for the next member.
struct PaxAttributes {
  std::optional<std::string> Path;
  std::optional<std::string> LinkPath;
  std::optional<std::uint64_t> Size;
};

// Parses "<length> <key>=<value>\n" records; a malformed record is a damaged header.
Error parsePax(std::string_view data, PaxAttributes& out) {
  while (!data.empty()) {
    const auto space = data.find(' ');
    if (space == std::string_view::npos || space == 0 || space > 20) {
      return DamagedBackup("cabecera PAX no válida");
    }
    std::uint64_t length = 0;
    for (char c : data.substr(0, space)) {
      if (c < '0' || c > '9') return DamagedBackup("cabecera PAX no válida");
      length = length * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (length <= space + 1 || length > data.size() || data[length - 1] != '\n') {
      return DamagedBackup("cabecera PAX no válida");
    }
    const std::string_view record = data.substr(space + 1, length - space - 2);
    data.remove_prefix(length);
    const auto eq = record.find('=');
    if (eq == std::string_view::npos) return DamagedBackup("cabecera PAX no válida");
    const std::string_view key = record.substr(0, eq);
    const std::string_view value = record.substr(eq + 1);
    if (key == "path") {
      out.Path = std::string(value);
    } else if (key == "linkpath") {
      out.LinkPath = std::string(value);
    } else if (key == "size") {
      std::uint64_t size = 0;
      if (value.empty() || value.size() > 16) return DamagedBackup("tamaño PAX no válido");
      for (char c : value) {
        if (c < '0' || c > '9') return DamagedBackup("tamaño PAX no válido");
        size = size * 10 + static_cast<std::uint64_t>(c - '0');
      }
      out.Size = size;
    }
  }
  return {};
}

// The kind a type flag stands for; nullopt for the metadata flags handled by the caller.
EntryKind kindOf(char type, bool& hardLink) {
  hardLink = false;
  switch (type) {
  case '0':
  case '\0':
  case '7': // contiguous file: a regular file everywhere we care about
    return EntryKind::File;
  case '5':
    return EntryKind::Directory;
  case '1':
    hardLink = true;
    return EntryKind::Link;
  case '2':
    return EntryKind::Link;
  default: // devices, FIFOs and types we do not know
    return EntryKind::Other;
  }
}

} // namespace

Error ReadTar(const ByteReader& source, const TarVisitor& visit) {
  PaxAttributes pax;
  std::optional<std::string> longName;
  std::optional<std::string> longLink;
  Block header{};
  for (;;) {
    auto [got, readErr] = ReadFull(source, header.data(), kBlock);
    if (Failed(readErr)) return readErr;
    if (got != kBlock) return DamagedBackup("archivo tar cortado");
    if (allZero(header)) return {}; // end of archive; what follows is padding
    if (!checksumMatches(header)) return DamagedBackup("cabecera tar no válida");
    auto size = number(header, 124, 12);
    if (!size) return DamagedBackup("tamaño tar no válido");
    const char type = header[156];

    if (type == 'x' || type == 'g' || type == 'L' || type == 'K') {
      auto [data, metaErr] = readMeta(source, *size);
      if (Failed(metaErr)) return metaErr;
      if (type == 'x') {
        if (Error e = parsePax(data, pax); Failed(e)) return e;
      } else if (type == 'L') {
        longName = std::string(data.c_str()); // cut at the terminating NUL
      } else if (type == 'K') {
        longLink = std::string(data.c_str());
      } // a global header ('g') sets nothing we use
      continue;
    }

    TarEntry entry;
    entry.Kind = kindOf(type, entry.HardLink);
    if (pax.Path) {
      entry.Name = *pax.Path;
    } else if (longName) {
      entry.Name = *longName;
    } else {
      entry.Name = field(header, 0, 100);
      const bool ustar = std::string_view(header.data() + 257, 5) == "ustar";
      const std::string prefix = ustar ? field(header, 345, 155) : std::string();
      if (!prefix.empty()) entry.Name = prefix + "/" + entry.Name;
    }
    if (pax.LinkPath) {
      entry.LinkTarget = *pax.LinkPath;
    } else if (longLink) {
      entry.LinkTarget = *longLink;
    } else {
      entry.LinkTarget = field(header, 157, 100);
    }
    std::uint64_t dataSize = pax.Size ? *pax.Size : *size;
    if (dataSize > kMaxMemberBytes) return DamagedBackup("tamaño tar no válido");
    // Only regular files and unknown types carry data blocks; directories, links and devices
    // never do, whatever their size field says.
    const bool hasData =
        entry.Kind == EntryKind::File ||
        (entry.Kind == EntryKind::Other && type != '3' && type != '4' && type != '6');
    if (!hasData) dataSize = 0;
    entry.Size = entry.Kind == EntryKind::File ? dataSize : 0;
    pax = {};
    longName.reset();
    longLink.reset();
    if (entry.Name.empty()) return DamagedBackup("miembro tar sin nombre");

    // The visitor sees a file's data only; the data of unknown types is skipped unread.
    std::uint64_t remaining = entry.Size;
    bool broken = false;
    const ByteReader data = [&](char* buf, std::size_t n) -> Result<std::size_t> {
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(n, remaining));
      if (want == 0) return {0, {}};
      auto [count, err] = source(buf, want);
      if (Failed(err)) return {0, err};
      if (count == 0) {
        broken = true;
        return {0, DamagedBackup("archivo tar cortado")};
      }
      remaining -= count;
      return {count, {}};
    };
    if (Error e = visit(entry, data); Failed(e)) return e;
    if (broken) return DamagedBackup("archivo tar cortado");
    const std::uint64_t rest = padded(dataSize) - (entry.Size - remaining);
    auto [skipped, skipErr] = SkipBytes(source, rest);
    if (Failed(skipErr)) return skipErr;
    if (skipped != rest) return DamagedBackup("archivo tar cortado");
  }
}

} // namespace corvanto
