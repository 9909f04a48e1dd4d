// IP parsing against the C library's strict parser (inet_pton, which also refuses leading zeros,
// short IPv4 forms and zone suffixes): the same texts are addresses and give the same bytes,
// IPv4 in its mapped form; loopback and unspecified follow from the bytes.
#include <arpa/inet.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "paths/ip_address.h"

namespace corvanto::fuzz {

int testOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<IpAddress> ip = parseIp(text);

  std::optional<IpAddress> expected;
  std::array<std::uint8_t, 16> bytes{};
  if (text.find('\0') == std::string::npos) {
    if (inet_pton(AF_INET, text.c_str(), bytes.data()) == 1) {
      expected = ipv4Address(bytes[0], bytes[1], bytes[2], bytes[3]);
    } else if (inet_pton(AF_INET6, text.c_str(), bytes.data()) == 1) {
      expected = IpAddress{bytes};
    }
  }
  check(ip.has_value() == expected.has_value(), "address or not, unlike inet_pton", text);
  if (!ip) return 0;
  check(*ip == *expected, "bytes unlike inet_pton", text);

  const std::array<std::uint8_t, 12> mapped = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  const bool v4 = std::memcmp(ip->Bytes.data(), mapped.data(), mapped.size()) == 0;
  std::array<std::uint8_t, 16> one{};
  one[15] = 1;
  check(isLoopback(*ip) == ((v4 && ip->Bytes[12] == 127) || ip->Bytes == one), "loopback", text);
  const std::array<std::uint8_t, 16> zero{};
  std::array<std::uint8_t, 16> zero4{};
  std::memcpy(zero4.data(), mapped.data(), mapped.size());
  check(isUnspecified(*ip) == (ip->Bytes == zero || ip->Bytes == zero4), "unspecified", text);
  return 0;
}

} // namespace corvanto::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return corvanto::fuzz::testOneInput(data, size);
}
