// Time stamp formats of inventories and file names.
#include "base/time_stamp.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace corvanto {

namespace {

// Seconds since the epoch print in UTC with no fraction and a Z suffix. Zero gives the epoch
// itself.
TEST(TimeStamp, UtcIsRfc3339ToTheSecondWithZ) {
  EXPECT_EQ(FormatUtcRfc3339(0), "1970-01-01T00:00:00Z");
  // 2026-11-05T10:20:30Z
  EXPECT_EQ(FormatUtcRfc3339(1793874030), "2026-11-05T10:20:30Z");
}

// The expected stamp comes from strftime over the platform's own local-time conversion, so the
// check holds in whatever zone the machine runs.
TEST(TimeStamp, LocalFileStampHasDigitsUnderscoreDigits) {
  const std::time_t t = 1793874030;
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  char expected[32];
  std::strftime(expected, sizeof(expected), "%Y%m%d_%H%M%S", &tm);
  EXPECT_EQ(FormatLocalFileStamp(t), expected);
  // Only the length of the current UTC stamp is fixed: 20 characters, as in 1970-01-01T00:00:00Z.
  EXPECT_EQ(NowUtcRfc3339().size(), 20u);
}

TEST(TimeStamp, Rfc3339TextsReadBackAsTheMomentTheyName) {
  // A fraction is dropped, a numeric offset is applied, and a space may stand for T. For example,
  // 11:20:30+01:00 less one hour is 10:20:30Z, the same 1793874030. A missing zone, month 13,
  // trailing text, an empty fraction and moments before the epoch all give no value.
  const std::pair<const char*, std::optional<std::time_t>> cases[] = {
      {"2026-11-05T10:20:30Z", 1793874030},
      {"1970-01-01T00:00:00Z", 0},
      {"2026-11-05T10:20:30.123456789Z", 1793874030}, // the fraction is dropped
      {"2026-11-05T11:20:30+01:00", 1793874030},
      {"2026-11-05T07:20:30-03:00", 1793874030},
      {"2024-02-29T12:00:00Z", 1709208000}, // a leap day
      {"2026-11-05 10:20:30Z", 1793874030},
      {"", std::nullopt},
      {"2026-11-05", std::nullopt},
      {"2026-11-05T10:20:30", std::nullopt}, // no zone: the moment is unknown
      {"2026-13-05T10:20:30Z", std::nullopt},
      {"2026-11-05T10:20:30Zjunk", std::nullopt},
      {"2026-11-05T10:20:30.Z", std::nullopt},
      {"1969-12-31T23:59:59Z", std::nullopt},
      {"desconocida", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(ParseRfc3339(text), expected) << text;
  }
}

// LocalMomentOf must agree with localtime_r or localtime_s on the same instant, for both the
// fields and the offset.
TEST(TimeStamp, LocalMomentAgreesWithTheSystemsLocalTime) {
  const std::time_t t = 1793874030;
  const std::optional<LocalMoment> m = LocalMomentOf(t);
  ASSERT_TRUE(m.has_value());
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  EXPECT_EQ(m->Local.tm_hour, tm.tm_hour);
  EXPECT_EQ(m->Local.tm_mday, tm.tm_mday);
  // The offset takes the UTC clock to the local one.
  const long minutesOfDay = (10 * 60 + 20) + m->OffsetSeconds / 60;
  // 10:20 is the UTC clock of 1793874030. Adding 1440 before the second modulo keeps a negative
  // sum in range: an offset of -12 hours gives 620 - 720 = -100, which becomes 1340, or 22:20.
  EXPECT_EQ(((minutesOfDay % 1440) + 1440) % 1440, tm.tm_hour * 60 + tm.tm_min);
}

} // namespace

} // namespace corvanto
