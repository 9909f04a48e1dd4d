// The page's times in the local time of the computer, with the offset beside them, in time zones
// chosen by the test.
#include <gtest/gtest.h>

#include "html/page_time.h"
#include "html/sample_report.h"
#include "support/time_zone_posix.h"

namespace corvanto {

namespace {

using testing_support::TimeZone;

TEST(PageTime, UtcTimesAreShownInLocalTimeWithTheirOffset) {
  {
    const TimeZone madrid("CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(LocalTimeText("2026-11-05T10:20:30Z"), "05/11/2026 11:20:30 (UTC+01:00)");
    EXPECT_EQ(LocalTimeText("2026-07-01T23:30:00Z"), "02/07/2026 01:30:00 (UTC+02:00)");
    EXPECT_EQ(LocalDayAndMinute("2026-11-05T10:20:30Z"), "05/11/2026 11:20");
  }
  {
    const TimeZone caracas("<-04>4");
    EXPECT_EQ(LocalTimeText("2026-11-05T01:00:00Z"), "04/11/2026 21:00:00 (UTC-04:00)");
  }
  {
    const TimeZone india("<+0530>-5:30");
    EXPECT_EQ(LocalTimeText("2026-11-05T10:20:30Z"), "05/11/2026 15:50:30 (UTC+05:30)");
  }
  // A text that names no moment is shown as stored.
  EXPECT_EQ(LocalTimeText("ayer"), "ayer");
  EXPECT_EQ(LocalTimeText(""), "");
  EXPECT_EQ(LocalDayAndMinute("ayer"), "");
}

TEST(PageTime, ThePageShowsLocalTimesAndItsTitleTheDay) {
  const TimeZone madrid("CET-1CEST,M3.5.0,M10.5.0/3");
  const std::string page = report_samples::RenderToString(report_samples::HostileReport());
  EXPECT_NE(page.find("<title>Corvanto · Quillmere Hub · 05/11/2026 11:20</title>"),
            std::string::npos);
  // The UTC text stays in the page for machines; people read the local time.
  EXPECT_NE(page.find("Generado: <time datetime=\"2026-11-05T10:20:30Z\">05/11/2026 11:20:30 "
                      "(UTC&#43;01:00)</time>"),
            std::string::npos);
  EXPECT_NE(page.find(" · fecha <time datetime=\"2026-11-01T09:00:00Z\">01/11/2026 10:00:00 "
                      "(UTC&#43;01:00)</time> · SHA-256 "),
            std::string::npos);
}

} // namespace

} // namespace corvanto
