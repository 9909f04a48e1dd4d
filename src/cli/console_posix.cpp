// The standard streams on POSIX systems: terminals take UTF-8 bytes as they are.
// Only POSIX calls live here; no rule of the product is decided in this file.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "cli/console.h"

namespace corvanto {

bool WriteStream(StdStream stream, std::string_view text) {
  std::FILE* f = stream == StdStream::Err ? stderr : stdout;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fflush(f) == 0 && written;
}

void ClearTerminal() {
  if (isatty(STDOUT_FILENO) != 1) return;
  // A terminal that cannot move its cursor shows the next screen below the last one.
  const char* term = std::getenv("TERM");
  if (term == nullptr || std::string_view(term).empty() || std::string_view(term) == "dumb") {
    return;
  }
  // Cursor home, then erase the whole screen: the sequence every terminal in use understands.
  WriteStream(StdStream::Out, "\x1b[H\x1b[2J");
}

} // namespace corvanto
