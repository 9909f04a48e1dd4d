// URL references as a person types them and a browser loads them: spaces, accented letters and
// other printable bytes that the strict grammar refuses are taken, as a browser takes them, by
// percent-encoding them first.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvanto {

// The percent-decoded path of the URL reference `raw`; nothing when it is refused. Only three
// things refuse a reference: a control character (bytes below 0x20 and 0x7F), a '%' not followed
// by two hexadecimal digits, and a malformed scheme (text before the first ':' that is not a
// letter followed by letters, digits, '+', '-' or '.', when no '/', '?' or '#' comes first).
std::optional<std::string> LenientUrlPath(std::string_view raw);

// `raw` with every byte that a URL reference cannot hold as it is percent-encoded: bytes outside
// ASCII, space, '"', '<', '>', '\', '^', '`', '{', '|', '}', a '#' after the first, and '[' or
// ']' outside the host. What is left is in the grammar's alphabet.
std::string EncodeTypedUrl(std::string_view raw);

} // namespace corvanto
