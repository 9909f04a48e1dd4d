// The key text of an encrypted backup, from what the user typed or from a key file (the key alone
// or the "emergency kit" text that holds it on a line of its own).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"

namespace corvanto {

// Key files are a line or a page of text; anything longer is not one.
inline constexpr std::uint64_t kMaxKeyFileBytes = 64 * 1024;

// The key in `text`: the first line that holds a key in Home Assistant's shape (seven groups of
// four letters or digits joined by '-', white space around it ignored, lines ending in "\n" or
// "\r\n"); otherwise the text's only non-blank line, trimmed, used as typed. A leading UTF-8
// byte-order mark is no part of the text. Fails when the text is blank or holds several lines and
// none in the key's shape.
Result<std::string> KeyFromText(std::string_view text);

// KeyFromText of the file at `path`, read within kMaxKeyFileBytes: UTF-8 (with or without a
// byte-order mark) or UTF-16 with its byte-order mark.
Result<std::string> KeyFromFile(const std::string& path);

} // namespace corvanto
