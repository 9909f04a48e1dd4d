// The times of a report in the local time of the computer that makes the page.
#include "html/page_time.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "base/time_stamp.h"

namespace corvanto {

namespace {

std::optional<LocalMoment> localOf(std::string_view utc) {
  const std::optional<std::time_t> t = ParseRfc3339(utc);
  if (!t) return std::nullopt;
  return LocalMomentOf(*t);
}

std::string dayAndMinute(const std::tm& tm) {
  char buf[96]; // room for the widest int in every field
  const int n = std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d", tm.tm_mday,
                              tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour, tm.tm_min);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

} // namespace

std::string LocalTimeText(std::string_view utc) {
  const std::optional<LocalMoment> m = localOf(utc);
  if (!m) return std::string(utc);
  const long offsetMinutes = std::labs(m->OffsetSeconds) / 60;
  char buf[96];
  const int n =
      std::snprintf(buf, sizeof buf, ":%02d (UTC%c%02ld:%02ld)", m->Local.tm_sec,
                    m->OffsetSeconds < 0 ? '-' : '+', offsetMinutes / 60, offsetMinutes % 60);
  return dayAndMinute(m->Local) +
         (n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string());
}

std::string LocalDayAndMinute(std::string_view utc) {
  const std::optional<LocalMoment> m = localOf(utc);
  return m ? dayAndMinute(m->Local) : std::string();
}

} // namespace corvanto
