// The text of a Windows error code, for error messages of the Windows platform files.
#pragma once

#include <string>

namespace corvanto {

// The system's message for `code` (from GetLastError), in UTF-8 without the final full stop or
// line break; "error N" when the system has no text for it.
std::string WindowsErrorText(unsigned long code);

} // namespace corvanto
