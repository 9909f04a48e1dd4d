// A path written into a command the user can copy and run in the usual shell of the platform.
#pragma once

#include <string>
#include <string_view>

namespace corvanto {

// `text` as one word of a shell command: unchanged when it holds only characters no shell
// treats specially, otherwise quoted the way the platform's shell reads it back byte for byte
// (single quotes on POSIX systems, double quotes on Windows).
std::string ShellQuoted(std::string_view text);

} // namespace corvanto
