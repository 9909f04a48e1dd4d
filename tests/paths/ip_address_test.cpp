// IP address text: what counts as an address, loopback, and IPv4-mapped equality.
#include <gtest/gtest.h>

#include "paths/ip_address.h"

namespace corvanto {

namespace {

TEST(IpAddress, DottedIpv4IsHeldInMappedForm) {
  const std::optional<IpAddress> ip = parseIp("192.0.2.10");
  ASSERT_TRUE(ip);
  const std::array<std::uint8_t, 16> expected = {0, 0, 0,    0,    0,   0, 0, 0,
                                                 0, 0, 0xff, 0xff, 192, 0, 2, 10};
  EXPECT_EQ(ip->Bytes, expected);
  EXPECT_EQ(parseIp("::ffff:192.0.2.10"), ip);
  EXPECT_EQ(parseIp("::FFFF:c000:020a"), ip);
}

// Leading zeros in a group, upper-case hex digits and "::" placed anywhere all produce the same
// sixteen bytes.
TEST(IpAddress, Ipv6Forms) {
  const std::optional<IpAddress> ip = parseIp("2001:db8::1");
  ASSERT_TRUE(ip);
  const std::array<std::uint8_t, 16> expected = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0,
                                                 0,    0,    0,    0,    0, 0, 0, 1};
  EXPECT_EQ(ip->Bytes, expected);
  EXPECT_EQ(parseIp("2001:0db8:0:0:0:0:0:1"), ip);
  EXPECT_EQ(parseIp("2001:DB8:0::0:1"), ip);
  // "::" may stand at either end. In "::2" only the last byte is set, and in "fe80::" only the
  // first two bytes are set.
  const std::optional<IpAddress> tailOnly = parseIp("::2");
  ASSERT_TRUE(tailOnly);
  EXPECT_EQ(tailOnly->Bytes[15], 2);
  const std::optional<IpAddress> headOnly = parseIp("fe80::");
  ASSERT_TRUE(headOnly);
  EXPECT_EQ(headOnly->Bytes[0], 0xfe);
  EXPECT_EQ(headOnly->Bytes[1], 0x80);
}

// Refused: short or long dotted forms, octets over 255, leading zeros, hex octets, surrounding
// spaces, zone suffixes, brackets, wrong group counts, a second "::", groups over four digits, and
// IPv4 text anywhere but at the end.
TEST(IpAddress, TextsThatAreNotAddresses) {
  const char* cases[] = {
      "",
      "nas",
      "localhost",
      "192.0.2",
      "192.0.2.10.1",
      "256.0.0.1",
      "1.2.3.-4",
      "01.2.3.4",
      "127.1",
      "0x7f.0.0.1",
      "1.2.3.4 ",
      "::1%eth0",
      "fe80::1%3",
      "1:2:3:4:5:6:7",
      "1:2:3:4:5:6:7:8:9",
      ":::",
      "1::2::3",
      "12345::1",
      "g::1",
      "::1.2.3",
      "1.2.3.4::",
      ":1:2:3:4:5:6:7",
      "1:2:3:4:5:6:7::8",
      "[::1]",
  };
  for (const char* text : cases)
    EXPECT_FALSE(parseIp(text)) << text;
  // "::" may stand for a single zero group at either end. An IPv4 tail fills the last two groups,
  // so six groups plus a.b.c.d is a full address.
  EXPECT_TRUE(parseIp("1:2:3:4:5:6:7::"));
  EXPECT_TRUE(parseIp("::1:2:3:4:5:6:7"));
  EXPECT_TRUE(parseIp("1:2:3:4:5:6:1.2.3.4"));
  EXPECT_TRUE(parseIp("0.0.0.0"));
  EXPECT_TRUE(parseIp("255.255.255.255"));
}

TEST(IpAddress, LoopbackAndUnspecified) {
  const struct {
    const char* Text;
    bool Loopback;
    bool Unspecified;
  } cases[] = {
      {"127.0.0.1", true, false},        {"127.0.0.2", true, false},
      {"127.255.255.255", true, false},  {"::1", true, false},
      {"::ffff:127.0.0.9", true, false}, {"128.0.0.1", false, false},
      {"126.255.255.255", false, false}, {"::2", false, false},
      {"0.0.0.0", false, true},          {"::", false, true},
      {"::ffff:0.0.0.0", false, true},   {"192.0.2.10", false, false},
  };
  for (const auto& c : cases) {
    const std::optional<IpAddress> ip = parseIp(c.Text);
    ASSERT_TRUE(ip) << c.Text;
    EXPECT_EQ(isLoopback(*ip), c.Loopback) << c.Text;
    EXPECT_EQ(isUnspecified(*ip), c.Unspecified) << c.Text;
  }
}

} // namespace

} // namespace corvanto
