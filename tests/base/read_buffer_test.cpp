// Read buffers lent from the thread's shared block: never two holders of the block at once.
#include "base/read_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace corvanto {

namespace {

TEST(ReadBuffer, SharedBlockIsLentToOneHolderAtATime) {
  const char* block = nullptr;
  {
    ReadBuffer first(1024);
    ASSERT_TRUE(first.shared());
    EXPECT_EQ(first.size(), 1024u);
    block = first.data();
    // A second reader while the first holds the block gets a buffer of its own, and writing
    // either leaves the other untouched.
    ReadBuffer second(kSharedReadBufferBytes);
    EXPECT_FALSE(second.shared());
    EXPECT_NE(second.data(), block);
    std::memset(first.data(), 'a', first.size());
    std::memset(second.data(), 'b', second.size());
    EXPECT_EQ(first.data()[first.size() - 1], 'a');
  }
  // Returned: the next reader gets the same block again, pages already in place.
  ReadBuffer again(kSharedReadBufferBytes);
  EXPECT_TRUE(again.shared());
  EXPECT_EQ(again.data(), block);
  EXPECT_EQ(again.size(), kSharedReadBufferBytes);
}

TEST(ReadBuffer, LargerThanTheBlockOrAnotherThreadGetsItsOwn) {
  ReadBuffer held(16);
  ASSERT_TRUE(held.shared());
  {
    ReadBuffer large(kSharedReadBufferBytes + 1);
    EXPECT_FALSE(large.shared());
    EXPECT_EQ(large.size(), kSharedReadBufferBytes + 1);
    large.data()[kSharedReadBufferBytes] = 'z';
  }
  // Each thread has its own block: one held here does not keep another thread from its own.
  const char* other = nullptr;
  bool otherShared = false;
  std::thread t([&] {
    ReadBuffer b(16);
    otherShared = b.shared();
    other = b.data();
  });
  t.join();
  EXPECT_TRUE(otherShared);
  EXPECT_NE(other, held.data());
}

} // namespace

} // namespace corvanto
