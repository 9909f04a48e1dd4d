// Helpers the flows share: UTF-8 paths, trimming, the bounded read of a saved inventory.
#include "ui/flows_internal.h"

#include <fstream>
#include <system_error>

namespace flows_internal {

namespace fs = std::filesystem;

// Built from char8_t so the bytes are taken as UTF-8 whatever the platform's narrow encoding is.
fs::path fsPath(std::string_view utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// The inverse of fsPath: the path's text back as UTF-8 bytes.
std::string utf8Text(const fs::path& p) {
  const std::u8string u = p.u8string();
  return std::string(u.begin(), u.end());
}

// lexically_normal works on the text alone and resolves no links, so "a/link/.." becomes "a" even
// if link is a symbolic link.
std::string joinClean(std::string_view base, std::string_view name) {
  return utf8Text((fsPath(base) / fsPath(name)).lexically_normal());
}

std::string lastElement(std::string_view path) {
  return utf8Text(fsPath(path).filename());
}

namespace {

// The Unicode white-space code points: tab to carriage return, space, NEL, no-break space, ogham
// space mark, en quad to hair space, the line and paragraph separators, and the narrow no-break,
// medium mathematical and ideographic spaces.
bool isUnicodeSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Bytes of the UTF-8 sequence a lead byte starts; 0 for a byte that cannot lead one.
std::size_t leadLength(unsigned char lead) {
  if (lead < 0x80) {
    return 1;
  }
  // For example, 0xC3 >> 5 is 6, giving 2; 0xE2 >> 4 is 14, giving 3; 0xF0 >> 3 is 30, giving 4.
  // Continuation bytes 0x80–0xBF and 0xF8–0xFF give 0.
  if ((lead >> 5) == 6) {
    return 2;
  }
  if ((lead >> 4) == 14) {
    return 3;
  }
  return (lead >> 3) == 30 ? 4 : 0;
}

// Decodes the well-formed UTF-8 sequence s[at, at+len); false for anything else.
bool decodeAt(std::string_view s, std::size_t at, std::size_t len, char32_t& out) {
  // A zero length from a bad lead, or a sequence that runs past the end, is refused before any
  // byte is read.
  if (len == 0 || at + len > s.size()) {
    return false;
  }
  const auto b0 = static_cast<unsigned char>(s[at]);
  // The lead must announce exactly len bytes, so a backward scan that stopped on the wrong byte
  // fails here.
  if (leadLength(b0) != len) {
    return false;
  }
  // Each mask keeps the payload bits of the lead byte: 7, 5, 4 and 3 bits for lengths 1 to 4.
  static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t c = b0 & kLeadMask[len];
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[at + i]);
    if ((b & 0xC0) != 0x80) {
      return false;
    }
    // For example, C2 A0: (0xC2 & 0x1F) is 0x02, shifted left 6 gives 0x80, and OR 0x20 gives
    // 0xA0, the no-break space.
    c = (c << 6) | (b & 0x3F);
  }
  out = c;
  return true;
}

} // namespace

std::string trimUnicodeSpace(std::string_view s) {
  std::size_t begin = 0;
  // Stops at the first character that is not white space or does not decode, so invalid UTF-8 is
  // kept rather than trimmed.
  while (begin < s.size()) {
    const std::size_t len = leadLength(static_cast<unsigned char>(s[begin]));
    char32_t c = 0;
    if (!decodeAt(s, begin, len, c) || !isUnicodeSpace(c)) {
      break;
    }
    begin += len;
  }
  std::size_t end = s.size();
  while (end > begin) {
    // Step back to the lead byte of the last character (at most four bytes).
    std::size_t start = end - 1;
    // end - start < 4 stops after three continuation bytes, and start > begin keeps the backward
    // walk out of the part already trimmed.
    while (start > begin && end - start < 4 &&
           (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) {
      --start;
    }
    char32_t c = 0;
    // For example, text ending E3 80 80: start walks back to 0xE3, the three bytes decode to
    // U+3000 and end moves onto it.
    if (!decodeAt(s, start, end - start, c) || !isUnicodeSpace(c)) {
      break;
    }
    end = start;
  }
  return std::string(s.substr(begin, end - begin));
}

std::string trimAsciiSpace(std::string_view s) {
  // The same six characters that std::isspace accepts in the C locale, without depending on the
  // current locale.
  constexpr std::string_view kSpace = " \t\n\v\f\r";
  const std::size_t begin = s.find_first_not_of(kSpace);
  if (begin == std::string_view::npos) {
    return {};
  }
  // Once begin is found, the last match sits at or after it, so end - begin + 1 is at least 1.
  const std::size_t end = s.find_last_not_of(kSpace);
  return std::string(s.substr(begin, end - begin + 1));
}

bool isFolder(std::string_view path) {
  std::error_code ec;
  // The error_code overload reports failure as false instead of throwing.
  return fs::is_directory(fsPath(path), ec);
}

Result<std::string> readSavedInventory(const std::string& path) {
  const fs::path p = fsPath(path);
  std::error_code ec;
  // status follows links; a missing file, a folder or a device is refused here, before any open.
  const fs::file_status st = fs::status(p, ec);
  if (ec || !fs::is_regular_file(st)) {
    return {{}, MakeError(ErrKind::System, "no se puede leer el archivo: " + path)};
  }
  std::ifstream in(p, std::ios::binary);
  if (!in) {
    return {{}, MakeError(ErrKind::System, "no se puede abrir el archivo: " + path)};
  }
  std::string bytes;
  // Read in 64 KiB chunks and checked after each one: a 40 MiB file still fits after 512 chunks
  // (exactly 32 MiB) and is refused at chunk 513.
  char buffer[1 << 16];
  while (in) {
    in.read(buffer, sizeof buffer);
    // The last read at end of file stops short, and gcount still holds those bytes, so they are
    // appended before the loop test ends it.
    bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > kMaxInventoryBytes) {
      return {{}, MakeError(ErrKind::TooLarge, "archivo superior a 32 MB")};
    }
  }
  // Only badbit means a read error; failbit is expected when the last read reaches end of file.
  if (in.bad()) {
    return {{}, MakeError(ErrKind::System, "error al leer el archivo: " + path)};
  }
  return {std::move(bytes), {}};
}

} // namespace flows_internal
