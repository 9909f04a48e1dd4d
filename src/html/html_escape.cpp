// The one escape applied to every value inserted into the report page.
#include "html/html_escape.h"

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

} // namespace corvanto
