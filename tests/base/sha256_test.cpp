// SHA-256 against the published test vectors, one-shot and streamed.
#include "base/sha256.h"

#include <gtest/gtest.h>

namespace corvanto {

namespace {

TEST(Sha256, KnownVectors) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(Sha256, StreamingEqualsOneShot) {
  std::string million(1000000, 'a');
  Sha256 h;
  for (std::size_t i = 0; i < million.size(); i += 4096) {
    h.update(std::string_view(million).substr(i, 4096));
  }
  const std::string digest = h.finishHex();
  EXPECT_EQ(digest, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  EXPECT_EQ(digest, Sha256Hex(million));
}

TEST(Sha256, ResetStartsEachInputAfresh) {
  // One hasher for a run of digests, as the scan uses it: nothing of an earlier input, finished
  // or abandoned, may leak into the next digest.
  const struct {
    const char* abandoned; // passed, then dropped by reset() without finishing
    const char* input;
    const char* digest;
  } cases[] = {
      {"", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"xyz", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"ab", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
  };
  Sha256 h;
  for (int round = 0; round < 2; ++round) {
    for (const auto& c : cases) {
      h.update(c.abandoned);
      h.reset();
      h.update(c.input);
      EXPECT_EQ(h.finishHex(), c.digest) << c.abandoned << "|" << c.input;
      h.reset();
    }
  }
  // The one-shot digest keeps one hasher per thread: repeated and interleaved calls agree.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Sha256Hex("abc"), cases[0].digest);
    EXPECT_EQ(Sha256Hex(""), cases[1].digest);
  }
}

} // namespace

} // namespace corvanto
