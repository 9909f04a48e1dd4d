// The one escaping of control characters for text shown to a person.
#include "base/control_escape.h"

#include <cstdio>

#include "base/utf8.h"

namespace corvanto {

bool IsBidiControl(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

std::string EscapeControls(std::string_view text, LineBreaks breaks) {
  std::string out;
  out.reserve(text.size());
  const bool keep = breaks == LineBreaks::Keep;
  std::size_t i = 0;
  while (i < text.size()) {
    const Utf8Char ch = DecodeUtf8(text, i);
    const char32_t c = ch.CodePoint;
    // With Keep, a carriage return right before a line feed is dropped and the loop goes on to
    // decode the line feed, so "a\r\nb" becomes "a\nb".
    if (keep && c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i; // the line feed that follows is kept
      continue;
    }
    // Invalid UTF-8 is never treated as a control; it falls through to the copy below.
    const bool control = ch.Valid && (c < 0x20 || (c >= 0x7F && c <= 0x9F));
    char escaped[16];
    if (control && !(keep && (c == '\n' || c == '\t'))) {
      // U+0085 becomes "\x85" and DEL becomes "\x7f".
      std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(c));
      out += escaped;
    } else if (ch.Valid && IsBidiControl(c)) {
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      // Copies the original bytes of this character, so invalid sequences pass through unchanged.
      out.append(text.substr(i, ch.Length));
    }
    i += ch.Length;
  }
  return out;
}

} // namespace corvanto
