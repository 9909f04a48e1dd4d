// Text from outside the program (folder content, file names, system messages) made safe to show
// on a terminal or inside a message: no control character reaches the screen as it is.
#pragma once

#include <string>
#include <string_view>

namespace corvanto {

// Whether a message keeps its own line breaks.
enum class LineBreaks {
  Keep,   // "\n" and tab stay ("\r\n" becomes "\n"): a whole message, whose lines are its own
  Escape, // every control is escaped: a value placed inside a message, which must stay on its line
};

// `text` with every control character written as a visible escape: C0 controls and DEL as "\xNN",
// C1 controls (U+0080 to U+009F) as "\xNN" of their code point, and the controls of bidirectional
// text (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069), which could reorder what
// surrounds them, as "\uNNNN". Everything else, invalid UTF-8 included, is kept.
std::string EscapeControls(std::string_view text, LineBreaks breaks);

// Whether `c` is one of the bidirectional controls above.
bool IsBidiControl(char32_t c);

} // namespace corvanto
