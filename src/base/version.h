// The tool's version text, written into every inventory and every report. The build reads the
// version of the project, the Windows version resources and the release file names from here.
#pragma once

namespace corvanto {

inline constexpr const char* kToolVersion = "3.4.2-dev-private";

} // namespace corvanto
