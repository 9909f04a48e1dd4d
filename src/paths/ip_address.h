// IP addresses as the output-location rules compare them: parsed from text, tested for loopback,
// and compared with an IPv4 address equal to its IPv4-mapped IPv6 form.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace corvanto {

// An IPv4 or IPv6 address. IPv4 addresses are held in their IPv4-mapped IPv6 form
// (::ffff:a.b.c.d), so an address and its mapped form compare equal.
struct IpAddress {
  std::array<std::uint8_t, 16> Bytes{};
};

inline bool operator==(const IpAddress& a, const IpAddress& b) {
  return a.Bytes == b.Bytes;
}

IpAddress ipv4Address(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d);

// Dotted IPv4 ("192.0.2.10": four decimal parts of 0 to 255, no leading zeros) or IPv6 text
// ("2001:db8::1", "::ffff:192.0.2.10"). Anything else, including a zone suffix ("fe80::1%3") and
// the shortened or octal IPv4 forms some resolvers accept ("127.1", "010.0.0.1"), is not an
// address: a server written that way is treated as a name.
std::optional<IpAddress> parseIp(std::string_view text);

// 127.0.0.0/8 (also in its IPv4-mapped form) and ::1.
bool isLoopback(const IpAddress& ip);

// 0.0.0.0 and ::, which a connection on this computer reaches as itself.
bool isUnspecified(const IpAddress& ip);

} // namespace corvanto
