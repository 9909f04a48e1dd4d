// Public operation of the report area: the self-contained Spanish HTML page of a report.
#pragma once

#include <string>

#include "analysis/report.h"
#include "base/error.h"

namespace corvanto {

// Writes the page of `r` to a new owner-only file at `path`; fails if anything exists there.
Error SaveHTML(const std::string& path, const Report& r);

} // namespace corvanto
