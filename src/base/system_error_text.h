// The words of a system error code, in Spanish: the system's own text follows the language of
// the C library (English in the static programs and in the "C" locale), and every message the
// user reads is ours.
#pragma once

#include <string>
#include <system_error>

namespace corvanto {

// The Spanish text of `ec` ("no existe el archivo o la carpeta"), lower case and without a final
// full stop, for any code that stands for an errno condition. Such a code without a text of ours
// is named by its number ("error del sistema 1234"), never by the library's words. A code of a
// system with codes of its own (Windows) that is no errno condition keeps the system's text,
// which Windows gives in the language of its user.
std::string SystemErrorText(std::error_code ec);

// The same for an errno value.
std::string ErrnoText(int code);

} // namespace corvanto
