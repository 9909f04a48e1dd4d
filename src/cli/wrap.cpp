// Text wrapped to the width of a terminal.
#include "cli/wrap.h"

namespace corvanto {

namespace {

// Characters, not bytes: continuation bytes of UTF-8 are not counted.
std::size_t columns(std::string_view s) {
  std::size_t n = 0;
  for (const char c : s) {
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "año" is 4 bytes but
    // 3 columns.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

std::string wrapLine(std::string_view line, std::size_t width) {
  if (columns(line) <= width) return std::string(line);
  const std::size_t indentEnd = line.find_first_not_of(' ');
  const std::string indent(line.substr(0, indentEnd == std::string_view::npos ? 0 : indentEnd));
  std::string out;
  std::string current = indent;
  std::size_t at = indent.size();
  while (at < line.size()) {
    const std::size_t space = line.find(' ', at);
    const std::string_view word =
        line.substr(at, space == std::string_view::npos ? std::string_view::npos : space - at);
    at = space == std::string_view::npos ? line.size() : space + 1;
    // Runs of spaces give empty words, which are skipped: a broken line's inner spaces collapse to
    // one.
    if (word.empty()) continue;
    const bool fresh = current.size() == indent.size();
    // A line break comes only before a word when the line already holds one, so an overlong word
    // stays whole on its own line; with width 10, "  ab" (4) plus " cdefgh" (7) makes 11, and
    // "cdefgh" moves down.
    if (!fresh && columns(current) + 1 + columns(word) > width) {
      out += current + "\n";
      current = indent;
    }
    if (current.size() != indent.size()) current += ' ';
    current += word;
  }
  return out + current;
}

} // namespace

std::string WrapToWidth(std::string_view text, std::size_t width, std::string_view keepWhole) {
  if (width == 0) return std::string(text);
  std::string out;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    std::string_view line =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // The carriage return is removed before wrapping so it is neither counted nor glued to the
    // last word, then written back after the line.
    const bool cr = !line.empty() && line.back() == '\r';
    if (cr) line.remove_suffix(1);
    const bool command = !keepWhole.empty() && line.starts_with(keepWhole);
    out += command ? std::string(line) : wrapLine(line, width);
    if (end == std::string_view::npos) break;
    out += cr ? "\r\n" : "\n";
    start = end + 1;
  }
  return out;
}

} // namespace corvanto
