// Shell words for the Windows command prompt and PowerShell: double quotes, which a file name
// can never contain.
#include "cli/shell_quote.h"

namespace corvanto {

namespace {

bool plain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '\\' ||
         c == '/' || c == '.' || c == '_' || c == '-' || c == ':';
}

} // namespace

std::string ShellQuoted(std::string_view text) {
  bool quote = text.empty();
  for (const char c : text) {
    if (!plain(c)) quote = true;
  }
  if (!quote) return std::string(text);
  // A final backslash would escape the closing quote for programs that parse their arguments
  // the usual way: it is doubled.
  std::string out = "\"" + std::string(text);
  if (!out.empty() && out.back() == '\\') out.push_back('\\');
  return out + "\"";
}

} // namespace corvanto
