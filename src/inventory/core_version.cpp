// The version threshold of the move to the built-in Marketplace.
#include "inventory/core_version.h"

#include <charconv>
#include <cstdint>
#include <string>

namespace corvanto {

namespace {

// First year.month that ships the built-in Marketplace.
constexpr std::int64_t kThresholdYear = 2026;
constexpr std::int64_t kThresholdMonth = 11;

void skipBlanks(std::string_view s, std::size_t& at) {
  while (at < s.size() &&
         (s[at] == ' ' || s[at] == '\t' || s[at] == '\r' || s[at] == '\v' || s[at] == '\f')) {
    ++at;
  }
}

// An optionally signed decimal integer at `at`, after blanks; false when absent or beyond 64 bits.
bool readInteger(std::string_view s, std::size_t& at, std::int64_t& out) {
  skipBlanks(s, at);
  std::string digits;
  if (at < s.size() && (s[at] == '+' || s[at] == '-')) {
    if (s[at] == '-') {
      digits.push_back('-');
    }
    ++at;
  }
  const std::size_t first = at;
  while (at < s.size() && s[at] >= '0' && s[at] <= '9') {
    ++at;
  }
  if (at == first) {
    return false;
  }
  digits.append(s.substr(first, at - first));
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
  return ec == std::errc() && end == digits.data() + digits.size();
}

} // namespace

VersionCheck versionIsNewer(std::string_view s) {
  std::size_t at = 0;
  std::int64_t year = 0;
  std::int64_t month = 0;
  if (!readInteger(s, at, year) || at >= s.size() || s[at] != '.') {
    return {};
  }
  ++at;
  if (!readInteger(s, at, month)) {
    return {};
  }
  const bool newer = year > kThresholdYear || (year == kThresholdYear && month >= kThresholdMonth);
  return {newer, true};
}

} // namespace corvanto
