// Time stamps: UTC in RFC 3339 form for file contents, local time for file names.
#pragma once

#include <ctime>
#include <string>

namespace corvanto {

// `t` in UTC as RFC 3339 to the second with a final "Z", e.g. "2026-11-05T10:20:30Z".
std::string FormatUtcRfc3339(std::time_t t);

// `t` in local time as "20261105_102030" (year, month, day, underscore, hour, minute, second).
std::string FormatLocalFileStamp(std::time_t t);

// The same for the current moment.
std::string NowUtcRfc3339();
std::string NowLocalFileStamp();

} // namespace corvanto
