// Time stamp formats of inventories and file names.
#include "base/time_stamp.h"

#include <gtest/gtest.h>

namespace corvanto {

namespace {

TEST(TimeStamp, UtcIsRfc3339ToTheSecondWithZ) {
  EXPECT_EQ(FormatUtcRfc3339(0), "1970-01-01T00:00:00Z");
  // 2026-11-05T10:20:30Z
  EXPECT_EQ(FormatUtcRfc3339(1793874030), "2026-11-05T10:20:30Z");
}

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
  EXPECT_EQ(NowLocalFileStamp().size(), 15u);
  EXPECT_EQ(NowUtcRfc3339().size(), 20u);
}

} // namespace

} // namespace corvanto
