// Public operation of the paths area: whether a file may be created at an output location.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "base/file_io.h"

namespace corvanto {

// No error when `out` (the file or folder about to be created) may be written: it does not exist,
// lies on a fixed local disk, outside the configuration folder `config`, and `config` is not on a
// share of this computer. Uses the real platform.
Error CheckOutputOutsideConfig(const std::string& out, const std::string& config);

// The second check of an output location, for WriteNewFile (base/file_io.h) to make through the
// folder it opened: neither that folder nor any folder above it may be the configuration folder
// `config`. Folders are compared by identity, which no name hides: letter case and Unicode forms
// on a file system that folds them, links, bind mounts, a folder swapped after the first check.
// Refuses with "guarda el resultado fuera de la configuración de Home Assistant", or with
// "no se puede verificar la configuración: %w" when `config` cannot be examined.
FolderCheck OutsideConfigCheck(const std::string& config);

// The refusal's message when something already exists at the output path; a front end with other
// ways to name a file words the advice its own way.
inline constexpr std::string_view kOutputExists = "el archivo ya existe; elige otro nombre";

} // namespace corvanto
