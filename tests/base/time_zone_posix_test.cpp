// Local time with its offset in a time zone chosen by the test (POSIX: the TZ variable).
#include <gtest/gtest.h>

#include <optional>

#include "base/time_stamp.h"
#include "support/time_zone_posix.h"

namespace corvanto {

namespace {

using testing_support::TimeZone;

TEST(LocalMoment, OffsetFollowsTheZoneAndItsSummerTime) {
  // Central European time in the POSIX form, which needs no zone database.
  const TimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
  const std::optional<LocalMoment> winter = LocalMomentOf(*ParseRfc3339("2026-11-05T10:20:30Z"));
  ASSERT_TRUE(winter.has_value());
  EXPECT_EQ(winter->OffsetSeconds, 3600);
  EXPECT_EQ(winter->Local.tm_hour, 11);
  const std::optional<LocalMoment> summer = LocalMomentOf(*ParseRfc3339("2026-07-01T23:30:00Z"));
  ASSERT_TRUE(summer.has_value());
  EXPECT_EQ(summer->OffsetSeconds, 7200);
  EXPECT_EQ(summer->Local.tm_mday, 2); // past midnight locally
  EXPECT_EQ(summer->Local.tm_hour, 1);
}

TEST(LocalMoment, ZonesWestOfUtcHaveNegativeOffsets) {
  const TimeZone zone("<-03>3");
  const std::optional<LocalMoment> m = LocalMomentOf(*ParseRfc3339("2026-11-05T01:00:00Z"));
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->OffsetSeconds, -3 * 3600);
  EXPECT_EQ(m->Local.tm_mday, 4);
  EXPECT_EQ(m->Local.tm_hour, 22);
}

} // namespace

} // namespace corvanto
