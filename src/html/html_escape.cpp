// The one escape applied to every value inserted into the report page.
#include "html/html_escape.h"

#include "base/utf8.h"

namespace corvanto {

void AppendEscapedHTML(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&#34;";
      break;
    case '\'':
      out += "&#39;";
      break;
    // '+' is escaped too, so a value can never start a UTF-7 sequence in a lenient reader.
    case '+':
      out += "&#43;";
      break;
    case '\0':
      out += "\xEF\xBF\xBD";
      break; // U+FFFD
    default:
      out += c;
      break;
    }
  }
}

namespace {

bool changesDirection(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069) || // controls
         (c >= 0x0590 && c <= 0x08FF) || // Hebrew, Arabic, Syriac, Thaana...
         (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) || // presentation forms
         (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

} // namespace

bool NeedsBidiIsolation(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Char c = DecodeUtf8(text, i);
    if (c.Valid && c.Length > 1 && changesDirection(c.CodePoint)) return true;
    i += c.Length;
  }
  return false;
}

} // namespace corvanto
