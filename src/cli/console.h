// The command line's standard streams: every text the program prints goes through here, so each
// reaches the user in the form the stream needs. Bytes of UTF-8 everywhere, except a Windows
// console, which is written in UTF-16 so the accents show right whatever its code page.
// Implemented by console_posix.cpp and console_windows.cpp.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/host.h"

namespace corvanto {

// Writes `text` (UTF-8) to standard output or standard error and flushes it. A UTF-8 sequence
// that a call leaves unfinished is completed by the next call on the same stream (text written in
// pieces may split one). False when the stream refused the text.
bool WriteStream(StdStream stream, std::string_view text);

// Clears the terminal of standard output and puts the cursor at its top, so a screen is drawn
// anew instead of below the last one; nothing when standard output is no terminal.
void ClearTerminal();

// The length of the longest start of `text` that does not end inside a UTF-8 sequence cut short:
// what can be converted now, the rest waiting for the bytes that complete it.
std::size_t CompleteUtf8Length(std::string_view text);

} // namespace corvanto
