// Public operation of the report area: the self-contained Spanish HTML page of a report.
#pragma once

#include <string>

#include "analysis/report.h"
#include "base/error.h"
#include "base/file_io.h"

namespace corvanto {

// Hands the page of `r` to the sink of a new file in pieces (see StageNewFile), and returns the
// sink's first failure.
Error WritePage(const FileSink& sink, const Report& r);

// Writes the page of `r` to a new owner-only file at `path` (WriteNewFile); fails if anything
// exists there.
Error SaveHTML(const std::string& path, const Report& r);

} // namespace corvanto
