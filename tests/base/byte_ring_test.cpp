// The ring that holds bytes read ahead: regions never overlap while held, space comes back once
// every region taken before it is back, and nothing beyond the capacity is ever handed out.
#include "base/byte_ring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace corvanto {

namespace {

bool overlap(const ByteRing::Region& a, const ByteRing::Region& b) {
  return a.Data < b.Data + b.Size && b.Data < a.Data + a.Size;
}

TEST(ByteRing, HandsOutRegionsThatNeverOverlapWhileHeld) {
  ByteRing ring(1000);
  std::vector<ByteRing::Region> held;
  for (std::size_t size : {100u, 300u, 250u, 350u}) {
    auto r = ring.take(size);
    ASSERT_TRUE(r.has_value()) << size;
    std::memset(r->Data, 'x', r->Size); // writable throughout
    for (const ByteRing::Region& other : held)
      EXPECT_FALSE(overlap(*r, other));
    held.push_back(*r);
  }
  EXPECT_EQ(ring.held(), 1000u);
  EXPECT_FALSE(ring.take(1).has_value()) << "full";
  EXPECT_FALSE(ring.take(0).has_value());
  EXPECT_FALSE(ring.take(1001).has_value());
}

TEST(ByteRing, SpaceComesBackInTheOrderItWasTaken) {
  ByteRing ring(1000);
  const auto a = ring.take(400);
  const auto b = ring.take(400);
  ASSERT_TRUE(a && b);
  // Given back out of order: b's space waits for a, taken before it.
  ring.give(*b);
  EXPECT_EQ(ring.held(), 400u);
  EXPECT_FALSE(ring.take(300).has_value()) << "only 200 bytes after b, and a still held";
  const auto c = ring.take(200); // the end of the block is still free
  ASSERT_TRUE(c.has_value());
  EXPECT_FALSE(overlap(*c, *a));
  ring.give(*a);
  // Now the start of the block is free again and a region wraps around to it.
  const auto d = ring.take(700);
  ASSERT_TRUE(d.has_value());
  EXPECT_FALSE(overlap(*d, *c));
  EXPECT_EQ(d->Data, a->Data) << "placed at the start of the block again";
  ring.give(*c);
  ring.give(*d);
  EXPECT_EQ(ring.held(), 0u);
  const auto whole = ring.take(1000);
  ASSERT_TRUE(whole.has_value()) << "an empty ring offers its whole capacity";
}

TEST(ByteRing, ARegionThatDoesNotFitAtTheEndWrapsOnlyIntoFreeSpace) {
  ByteRing ring(1000);
  const auto a = ring.take(300);
  const auto b = ring.take(300);
  const auto c = ring.take(300);
  ASSERT_TRUE(a && b && c);
  ring.give(*a);
  // 100 bytes at the end, 300 at the start: a region of 300 goes to the start.
  const auto d = ring.take(300);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->Data, a->Data);
  EXPECT_FALSE(ring.take(50).has_value()) << "wrapped: only the space before b is free, and none";
  ring.give(*b);
  const auto e = ring.take(300);
  ASSERT_TRUE(e.has_value());
  for (const auto& other : {*c, *d})
    EXPECT_FALSE(overlap(*e, other));
}

} // namespace

} // namespace corvanto
