// Texts the file dialogs are built from, kept apart from the Win32 calls so they are checked on
// every platform.
#pragma once

#include <string>

namespace corvanto {

// The filter of a file dialog for extension `ext` (without its dot): "Archivos EXT (*.ext)",
// "*.ext", "Todos los archivos (*.*)", "*.*", each ended by a NUL, and a final NUL. EXT is `ext`
// in ASCII upper case.
std::wstring fileDialogFilter(const std::string& ext);

} // namespace corvanto
