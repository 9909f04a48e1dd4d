// Public operation of the paths area: whether a file may be created at an output location.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace corvanto {

// No error when `out` (the file or folder about to be created) may be written: it does not exist,
// lies on a fixed local disk, outside the configuration folder `config`, and `config` is not on a
// share of this computer. Uses the real platform.
Error CheckOutputOutsideConfig(const std::string& out, const std::string& config);

// The refusal's message when something already exists at the output path; a front end with other
// ways to name a file words the advice its own way.
inline constexpr std::string_view kOutputExists = "el archivo ya existe; elige otro nombre";

} // namespace corvanto
