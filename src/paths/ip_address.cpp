// Parsing and classification of IP address text, with no help from the operating system.
#include "paths/ip_address.h"

#include <cstddef>
#include <vector>

namespace corvanto {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Gives -1 for any character that is not a hex digit, and parseGroups rejects the group on that.
int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Four dotted decimal parts into out[0..3].
bool parseIpv4(std::string_view s, std::uint8_t* out) {
  int part = 0;
  std::size_t i = 0;
  while (part < 4) {
    const std::size_t start = i;
    unsigned value = 0;
    // Stops after three digits, so value stays at most 999 and "1234.0.0.1" fails because '4' is
    // not the expected dot.
    while (i < s.size() && isDigit(s[i]) && i - start < 3)
      value = value * 10 + unsigned(s[i++] - '0');
    const std::size_t digits = i - start;
    if (digits == 0 || value > 255) return false;
    if (digits > 1 && s[start] == '0') return false; // leading zeros read as octal by some systems
    out[part++] = static_cast<std::uint8_t>(value);
    if (part < 4) {
      if (i >= s.size() || s[i] != '.') return false;
      ++i;
    }
  }
  // The whole text must be used: in "1.2.3.4.5" the fourth part ends at a dot, so it is refused.
  return i == s.size();
}

// A run of colon-separated groups (possibly ending in dotted IPv4) into 16-bit words.
bool parseGroups(std::string_view s, bool ipv4Allowed, std::vector<std::uint16_t>& words) {
  // Empty text gives no words and succeeds, which lets either side of "::" be empty, as in "::1".
  if (s.empty()) return true;
  std::size_t i = 0;
  while (true) {
    const std::size_t end = s.find(':', i);
    const std::string_view group = s.substr(i, end == std::string_view::npos ? s.npos : end - i);
    // Only the last group may be dotted IPv4, and it adds two words.
    if (end == std::string_view::npos && ipv4Allowed && group.find('.') != group.npos) {
      std::uint8_t v4[4];
      if (!parseIpv4(group, v4)) return false;
      words.push_back(static_cast<std::uint16_t>(v4[0] << 8 | v4[1]));
      words.push_back(static_cast<std::uint16_t>(v4[2] << 8 | v4[3]));
      return true;
    }
    // Empty groups are refused, so a single leading or trailing colon fails.
    if (group.empty() || group.size() > 4) return false;
    unsigned value = 0;
    for (char c : group) {
      const int h = hexValue(c);
      if (h < 0) return false;
      value = value * 16 + unsigned(h);
    }
    words.push_back(static_cast<std::uint16_t>(value));
    if (end == std::string_view::npos) return true;
    i = end + 1;
  }
}

std::optional<IpAddress> parseIpv6(std::string_view s) {
  std::vector<std::uint16_t> head;
  std::vector<std::uint16_t> tail;
  // "2001:db8::1" gives head {0x2001, 0xdb8} and tail {1}. Without "::" exactly eight words are
  // required.
  const std::size_t gap = s.find("::");
  if (gap == std::string_view::npos) {
    if (!parseGroups(s, true, head) || head.size() != 8) return std::nullopt;
  } else {
    // A second "::" is refused, and so is ":::", where a second "::" starts one character later.
    if (s.find("::", gap + 1) != std::string_view::npos) return std::nullopt;
    const std::string_view right = s.substr(gap + 2);
    if (!parseGroups(s.substr(0, gap), false, head) || !parseGroups(right, true, tail))
      return std::nullopt;
    // "::" must stand for at least one zero word, so at most seven words may be written.
    if (head.size() + tail.size() > 7) return std::nullopt;
  }
  IpAddress ip;
  for (std::size_t k = 0; k < head.size(); ++k) {
    ip.Bytes[2 * k] = static_cast<std::uint8_t>(head[k] >> 8);
    ip.Bytes[2 * k + 1] = static_cast<std::uint8_t>(head[k] & 0xff);
  }
  // The tail goes at the end, and the words between head and tail stay zero from IpAddress's
  // initialiser.
  const std::size_t tailStart = 8 - tail.size();
  for (std::size_t k = 0; k < tail.size(); ++k) {
    ip.Bytes[2 * (tailStart + k)] = static_cast<std::uint8_t>(tail[k] >> 8);
    ip.Bytes[2 * (tailStart + k) + 1] = static_cast<std::uint8_t>(tail[k] & 0xff);
  }
  return ip;
}

bool isMappedIpv4(const IpAddress& ip) {
  for (std::size_t k = 0; k < 10; ++k)
    if (ip.Bytes[k] != 0) return false;
  return ip.Bytes[10] == 0xff && ip.Bytes[11] == 0xff;
}

} // namespace

IpAddress ipv4Address(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  IpAddress ip;
  ip.Bytes[10] = 0xff;
  ip.Bytes[11] = 0xff;
  ip.Bytes[12] = a;
  ip.Bytes[13] = b;
  ip.Bytes[14] = c;
  ip.Bytes[15] = d;
  return ip;
}

std::optional<IpAddress> parseIp(std::string_view text) {
  // Any colon means IPv6, so "fe80::1%3" fails on the '%'.
  if (text.find(':') != std::string_view::npos) return parseIpv6(text);
  std::uint8_t v4[4];
  if (!parseIpv4(text, v4)) return std::nullopt;
  return ipv4Address(v4[0], v4[1], v4[2], v4[3]);
}

bool isLoopback(const IpAddress& ip) {
  if (isMappedIpv4(ip)) return ip.Bytes[12] == 127;
  for (std::size_t k = 0; k < 15; ++k)
    if (ip.Bytes[k] != 0) return false;
  return ip.Bytes[15] == 1;
}

bool isUnspecified(const IpAddress& ip) {
  if (isMappedIpv4(ip))
    return ip.Bytes[12] == 0 && ip.Bytes[13] == 0 && ip.Bytes[14] == 0 && ip.Bytes[15] == 0;
  for (std::uint8_t b : ip.Bytes)
    if (b != 0) return false;
  return true;
}

} // namespace corvanto
