// The part of the standard streams common to every platform.
#include "cli/console.h"

namespace corvanto {

std::size_t CompleteUtf8Length(std::string_view text) {
  // A sequence is at most four bytes, so only the last three can begin one still cut short.
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const std::size_t at = text.size() - back;
    const auto byte = static_cast<unsigned char>(text[at]);
    if ((byte & 0xC0) == 0x80) continue; // a continuation byte: its lead is further back
    const std::size_t expected = (byte & 0xE0) == 0xC0   ? 2
                                 : (byte & 0xF0) == 0xE0 ? 3
                                 : (byte & 0xF8) == 0xF0 ? 4
                                                         : 1;
    return back < expected ? at : text.size();
  }
  return text.size();
}

} // namespace corvanto
