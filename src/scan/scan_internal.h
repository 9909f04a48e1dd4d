// Helpers of the configuration scan that tests and the extended stage reach directly.
#pragma once

#include <cstdint>
#include <string>

#include "scan/config_source.h"

namespace corvanto {

// The SHA-256 of the id's bytes as 64 lower-case hexadecimal digits; empty for an empty id.
std::string fingerprint(const std::string& id);

// The number of entries under `dir` (walked without following links) that are not directories
// and whose name ends with ".py" in any letter case. 0 when `dir` is missing or a link.
std::int64_t countPython(const std::string& dir, const ConfigSource& source = FolderSource());

} // namespace corvanto
