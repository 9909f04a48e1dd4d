// Hand-built reports for the page tests, including one full of hostile values.
#pragma once

#include <string>

#include "analysis/report.h"
#include "base/error.h"

namespace corvanto {

namespace report_samples {

inline constexpr const char* kScriptDetail = "Falla <script>alert(1)</script> aquí";
inline constexpr const char* kImgTitle = "Tarjeta <img src=x onerror=alert(2)>";
inline constexpr const char* kQuotedGuideName = "mi \"tarjeta\" 'especial'";
inline constexpr const char* kAmpersandRepo = "dueño/luces & sombras";

// A report with every section filled: four findings (two errors, a warning and an info, one
// without action), three guides, three repositories, and hostile text in a finding, a guide and a
// repository. Its summary has no "prerelease_disabled" entry.
Report HostileReport();

// Renders the page of `r` into a string through the page writer, for inspection.
std::string RenderToString(const Report& r);

// Number of non-overlapping occurrences of `needle` in `hay`.
std::size_t CountOf(const std::string& hay, const std::string& needle);

} // namespace report_samples

} // namespace corvanto
