// Lone UTF-16 surrogate escapes in JSON text, decoded as U+FFFD. JSON's grammar allows "\ud800"
// without its pair, and Home Assistant writes such text; the parser refuses it, which would make
// a whole registry unreadable. Each lone escape is rewritten to "\uFFFD" before the text reaches
// the parser: the same length, so every byte position the parser reports stays true.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvanto {

// Mends a JSON text that arrives in pieces; an escape split between two pieces is held back and
// mended with the next one. A backslash only starts an escape inside a string, so text outside
// strings (invalid anyway) is never changed in a way the parser would judge differently.
class LoneSurrogateMender {
public:
  // The bytes of `piece`, preceded by those held back before, that are ready: lone surrogate
  // escapes rewritten, an escape that may be unfinished at the end held back. The view is valid
  // until the next call.
  std::string_view mend(std::string_view piece);
  // The bytes still held back, mended as the end of the text.
  std::string_view finish();
  // How many bytes are held back now.
  std::size_t held() const { return held_.size(); }

private:
  std::string_view mendBuffer(std::string_view text, bool last);
  std::string held_;
  std::string work_;
};

} // namespace corvanto
