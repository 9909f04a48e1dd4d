// Finding the key in typed text or in a key file.
#include "backup/backup_key.h"

#include <cstdint>
#include <vector>

#include "base/ascii.h"
#include "base/file_io.h"
#include "base/utf8.h"

namespace corvanto {
namespace {

bool isAlnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// XXXX-XXXX-XXXX-XXXX-XXXX-XXXX-XXXX
bool hasKeyShape(std::string_view s) {
  // Seven groups of four plus six dashes make 34 characters, so any other length is refused before
  // a character is looked at.
  if (s.size() != 7 * 4 + 6) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Indexes 4, 9, 14, 19, 24 and 29 (i % 5 == 4) must be '-', and every other index must be an
    // ASCII letter or digit, so the last index, 33, is a digit or letter.
    if (i % 5 == 4 ? s[i] != '-' : !isAlnum(s[i])) return false;
  }
  return true;
}

// The text of a key file as UTF-8: a text editor may save it as UTF-16 (with its byte-order
// mark) or mark UTF-8 with one; both marks go.
std::string textOfKeyFile(std::string_view bytes) {
  const auto utf16 = [bytes](bool bigEndian) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // Starting at 2 skips the two-byte mark, and an odd final byte is dropped because it has no
    // partner.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      const auto first = static_cast<unsigned char>(bytes[i]);
      const auto second = static_cast<unsigned char>(bytes[i + 1]);
      // For bytes 0x41 0x00, little-endian gives the unit 0x0041 and big-endian gives 0x4100.
      units.push_back(
          static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first));
    }
    return Utf16ToUtf8(units);
  };
  if (bytes.starts_with("\xFF\xFE")) return utf16(/*bigEndian=*/false);
  if (bytes.starts_with("\xFE\xFF")) return utf16(/*bigEndian=*/true);
  // Without a UTF-16 mark the bytes pass through as they are, and KeyFromText strips any UTF-8
  // mark.
  return std::string(bytes);
}

} // namespace

Result<std::string> KeyFromText(std::string_view text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    const std::string_view line = TrimAscii(text.substr(0, nl));
    // A final line with no '\n' empties `text`, which ends the loop.
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (line.empty()) continue;
    // The first key-shaped line is taken at once, whatever lines surround it.
    if (hasKeyShape(line)) return {std::string(line), {}};
    lines.push_back(line);
  }
  // A single non-blank line is returned even when it is not key-shaped, so a typed key is tried as
  // given.
  if (lines.size() == 1) return {std::string(lines.front()), {}};
  if (lines.empty()) return {{}, MakeError(ErrKind::Refused, "la clave está vacía")};
  return {{},
          MakeError(ErrKind::Refused,
                    "no se encuentra la clave de la copia de seguridad en el texto dado")};
}

Result<std::string> KeyFromFile(const std::string& path) {
  auto [text, err] = ReadFileBounded(path, kMaxKeyFileBytes);
  if (Failed(err)) return {{}, Wrap("no se puede leer el archivo de la clave", err)};
  // UTF-16 is converted first, so a UTF-8 mark produced by that step or present in the file is
  // removed by KeyFromText.
  return KeyFromText(textOfKeyFile(text));
}

} // namespace corvanto
