// The tool's version text, written into every inventory and every report.
#pragma once

namespace corvanto {

inline constexpr const char* kToolVersion = "3.4.2-dev-private";

} // namespace corvanto
