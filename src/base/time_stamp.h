// Time stamps: UTC in RFC 3339 form for file contents, local time for file names.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace corvanto {

// `t` in UTC as RFC 3339 to the second with a final "Z", e.g. "2026-11-05T10:20:30Z".
std::string FormatUtcRfc3339(std::time_t t);

// `t` in local time as "20261105_102030" (year, month, day, underscore, hour, minute, second).
std::string FormatLocalFileStamp(std::time_t t);

// The moment an RFC 3339 text names ("2026-11-05T10:20:30Z"; a fraction of a second is ignored,
// and an offset such as "+01:00" may stand for the "Z"), in seconds since 1970-01-01 UTC. Nothing
// when the text has another form or names a moment before 1970.
std::optional<std::time_t> ParseRfc3339(std::string_view text);

// A moment in the computer's local time, with the offset from UTC in force at that moment.
struct LocalMoment {
  std::tm Local{};
  long OffsetSeconds = 0; // east of UTC positive: Madrid in winter is 3600
};

// `t` in the computer's local time; nothing when the system cannot convert it.
std::optional<LocalMoment> LocalMomentOf(std::time_t t);

// The same for the current moment.
std::string NowUtcRfc3339();

} // namespace corvanto
