// Text wrapped to the width of a terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvanto {

// `text` with each line longer than `width` characters (UTF-8 code points) broken at spaces; a
// broken line's continuation keeps the line's leading spaces. Words longer than the width stay
// whole, and so does every line that begins with `keepWhole` when it is not empty: a command
// meant to be copied, which a break would ruin when pasted (the terminal folds a long line
// without adding a line end). "\r\n" and "\n" line ends are kept; a width of 0 leaves the text
// unchanged.
std::string WrapToWidth(std::string_view text, std::size_t width, std::string_view keepWhole = {});

} // namespace corvanto
