// Formatting of the current time for inventories, reports and file names, and reading back the
// UTC times written in them.
#include "base/time_stamp.h"

#include <cstdio>

#include "base/host.h"

namespace corvanto {

namespace {

// The text snprintf wrote into `buf`, or nothing when it failed.
std::string written(const char* buf, int n) {
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar (the civil-from-days
// inverse of H. Hinnant's algorithm): pure arithmetic, so it needs no time zone of the system.
long long daysFromCivil(long long y, unsigned m, unsigned d) {
  y -= m <= 2 ? 1 : 0;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The number of exactly `digits` digits at text[at]; nothing otherwise.
std::optional<int> digitsAt(std::string_view text, std::size_t at, std::size_t digits) {
  if (at + digits > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = at; i < at + digits; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

} // namespace

std::optional<std::time_t> ParseRfc3339(std::string_view text) {
  // YYYY-MM-DDThh:mm:ss, then an optional fraction, then Z or +hh:mm / -hh:mm.
  const auto year = digitsAt(text, 0, 4);
  const auto month = digitsAt(text, 5, 2);
  const auto day = digitsAt(text, 8, 2);
  const auto hour = digitsAt(text, 11, 2);
  const auto minute = digitsAt(text, 14, 2);
  const auto second = digitsAt(text, 17, 2);
  if (!year || !month || !day || !hour || !minute || !second || text[4] != '-' || text[7] != '-' ||
      (text[10] != 'T' && text[10] != 't' && text[10] != ' ') || text[13] != ':' ||
      text[16] != ':') {
    return std::nullopt;
  }
  if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59 ||
      *second > 60) {
    return std::nullopt;
  }
  std::size_t at = 19;
  if (at < text.size() && text[at] == '.') {
    ++at;
    const std::size_t first = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
      ++at;
    if (at == first) return std::nullopt;
  }
  long long offset = 0;
  if (at + 1 == text.size() && (text[at] == 'Z' || text[at] == 'z')) {
    offset = 0;
  } else if (at + 6 == text.size() && (text[at] == '+' || text[at] == '-') && text[at + 3] == ':') {
    const auto oh = digitsAt(text, at + 1, 2);
    const auto om = digitsAt(text, at + 4, 2);
    if (!oh || !om || *oh > 23 || *om > 59) return std::nullopt;
    offset = (text[at] == '-' ? -1 : 1) * (*oh * 3600LL + *om * 60LL);
  } else {
    return std::nullopt;
  }
  const long long seconds =
      daysFromCivil(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day)) * 86400 +
      *hour * 3600LL + *minute * 60LL + *second - offset;
  if (seconds < 0) return std::nullopt;
  return static_cast<std::time_t>(seconds);
}

std::optional<LocalMoment> LocalMomentOf(std::time_t t) {
  LocalMoment m;
  if (!LocalTime(t, m.Local)) return std::nullopt;
  // The local clock read as if it were UTC, less the moment itself, is the offset.
  const long long asUtc =
      daysFromCivil(m.Local.tm_year + 1900LL, static_cast<unsigned>(m.Local.tm_mon + 1),
                    static_cast<unsigned>(m.Local.tm_mday)) *
          86400 +
      m.Local.tm_hour * 3600LL + m.Local.tm_min * 60LL + m.Local.tm_sec;
  m.OffsetSeconds = static_cast<long>(asUtc - static_cast<long long>(t));
  return m;
}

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

} // namespace corvanto
