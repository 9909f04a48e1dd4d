// The local time zone of the test process, chosen by a test (POSIX systems: the TZ variable) and
// put back when the test ends.
#pragma once

#include <time.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace corvanto {

namespace testing_support {

class TimeZone {
public:
  // `zone` in the POSIX form ("CET-1CEST,M3.5.0,M10.5.0/3"), which needs no zone database.
  explicit TimeZone(const char* zone) {
    if (const char* was = std::getenv("TZ")) saved_ = was;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZone() {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  TimeZone(const TimeZone&) = delete;
  TimeZone& operator=(const TimeZone&) = delete;

private:
  std::optional<std::string> saved_;
};

} // namespace testing_support

} // namespace corvanto
