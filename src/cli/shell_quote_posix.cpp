// Shell words for POSIX shells: single quotes keep every byte but the quote itself.
#include "cli/shell_quote.h"

namespace corvanto {

namespace {

bool plain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
         c == '.' || c == '_' || c == '-' || c == '+' || c == ',' || c == ':' || c == '@' ||
         c == '%';
}

} // namespace

std::string ShellQuoted(std::string_view text) {
  bool quote = text.empty();
  for (const char c : text) {
    if (!plain(c)) quote = true;
  }
  if (!quote) return std::string(text);
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out.push_back(c);
    }
  }
  return out + "'";
}

} // namespace corvanto
