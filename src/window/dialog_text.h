// Texts the window's own dialogs are built from, kept apart from the Win32 calls so they are
// checked on every platform.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "flows/screens.h"

namespace corvanto {

// The filter of a file dialog for extension `ext` (without its dot): "Archivos EXT (*.ext)",
// "*.ext", "Todos los archivos (*.*)", "*.*", each ended by a NUL, and a final NUL. EXT is `ext`
// in ASCII upper case.
std::wstring fileDialogFilter(const std::string& ext);

// The same two entries as (name, pattern) pairs, as the system's item dialog takes them.
std::vector<std::pair<std::wstring, std::wstring>> fileDialogTypes(const std::string& ext);

// The backup's button, dialog and status text are shared with the terminal screens
// (flows/screens.h).

// The dialog that asks for the key of an encrypted backup.
inline constexpr const char* kKeyDialogTitle = "Clave de la copia de seguridad";
inline constexpr const char* kKeyDialogExplanation =
    "Esta copia de seguridad está cifrada. Escribe su clave tal como la muestra Home Assistant "
    "(XXXX-XXXX-XXXX-XXXX-XXXX-XXXX-XXXX) o pega la línea del kit de emergencia que la "
    "contiene.\n\nLa clave solo se usa para leer la copia: no se muestra ni se guarda en ningún "
    "archivo.";
inline constexpr const char* kKeyDialogAccept = "Aceptar";
inline constexpr const char* kKeyDialogCancel = "Cancelar";
// The failure of an action whose key was not given (the dialog cancelled, or the action stopped
// before the key was asked), and the status it leaves.
inline constexpr const char* kKeyCancelledMessage =
    "no se ha indicado la clave de la copia de seguridad: no se ha leído la copia ni se ha "
    "guardado nada";
inline constexpr const char* kKeyCancelledStatus =
    "Operación cancelada: no se ha indicado la clave de la copia de seguridad. No se ha guardado "
    "nada.";

} // namespace corvanto
