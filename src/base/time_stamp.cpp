// Formatting of the current time for inventories, reports and file names.
#include "base/time_stamp.h"

#include <cstdio>

#include "base/host.h"

namespace corvanto {

namespace {

// The text snprintf wrote into `buf`, or nothing when it failed.
std::string written(const char* buf, int n) {
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

} // namespace

std::string FormatUtcRfc3339(std::time_t t) {
  std::tm tm{};
  if (!UtcTime(t, tm)) return "1970-01-01T00:00:00Z";
  char buf[96]; // room for the widest int in every field
  return written(buf, std::snprintf(buf, sizeof(buf), "%04d-%02d-%02dT%02d:%02d:%02dZ",
                                    tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                                    tm.tm_min, tm.tm_sec));
}

std::string FormatLocalFileStamp(std::time_t t) {
  std::tm tm{};
  if (!LocalTime(t, tm)) return "19700101_000000";
  char buf[96]; // room for the widest int in every field
  return written(buf,
                 std::snprintf(buf, sizeof(buf), "%04d%02d%02d_%02d%02d%02d", tm.tm_year + 1900,
                               tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec));
}

std::string NowUtcRfc3339() {
  return FormatUtcRfc3339(std::time(nullptr));
}

std::string NowLocalFileStamp() {
  return FormatLocalFileStamp(std::time(nullptr));
}

} // namespace corvanto
