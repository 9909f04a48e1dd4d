// The times of a report as the page shows them: in the local time of the computer that makes the
// page, with the offset from UTC beside them. The report keeps its UTC texts unchanged.
#pragma once

#include <string>
#include <string_view>

namespace corvanto {

// An RFC 3339 time ("2026-11-05T10:20:30Z") in local time, as "05/11/2026 11:20:30 (UTC+01:00)";
// the text unchanged when it names no moment the page can convert.
std::string LocalTimeText(std::string_view utc);

// The day and minute of the same time, for the window title of the page ("05/11/2026 11:20");
// empty when it names no moment the page can convert.
std::string LocalDayAndMinute(std::string_view utc);

} // namespace corvanto
