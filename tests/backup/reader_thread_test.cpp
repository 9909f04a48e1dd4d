// A reader run ahead on its own thread gives exactly what its source gives: the same bytes in the
// same order, then the same end or failure, and it stops cleanly whenever it is dropped.
#include "backup/reader_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

namespace {

using namespace corvanto;

std::string pattern(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    s[i] = static_cast<char>((i * 131 + i / 977) & 0xff);
  return s;
}

// A source over `bytes` giving at most `step` bytes a read, failing once `failAt` bytes are out.
ByteReader source(const std::string& bytes, std::size_t step, std::size_t failAt = SIZE_MAX) {
  auto pos = std::make_shared<std::size_t>(0);
  return [&bytes, step, failAt, pos](char* buf, std::size_t n) -> Result<std::size_t> {
    if (*pos >= failAt) return {0, DamagedBackup("prueba")};
    const std::size_t count = std::min({n, step, bytes.size() - *pos, failAt - *pos});
    std::memcpy(buf, bytes.data() + *pos, count);
    *pos += count;
    return {count, {}};
  };
}

// Everything the reader gives, read `step` bytes at a time, and the error it ended with.
std::pair<std::string, Error> drain(const ByteReader& read, std::size_t step) {
  std::string out;
  std::string buf(step, '\0');
  for (;;) {
    auto [n, err] = read(buf.data(), buf.size());
    if (Failed(err)) return {out, err};
    if (n == 0) return {out, {}};
    out.append(buf.data(), n);
  }
}

TEST(ReaderThread, GivesTheSourcesBytesThenItsEndOrItsFailure) {
  const std::string bytes = pattern(300000);
  const struct {
    std::size_t SourceStep, ReadStep, Buffer, Buffers, FailAt;
  } cases[] = {
      {7001, 512, 4096, 4, SIZE_MAX},     // many hand-overs, reads smaller than a buffer
      {65536, 100000, 1000, 2, SIZE_MAX}, // reads larger than a buffer
      {1, 4096, 4096, 1, SIZE_MAX},       // one buffer, a source of single bytes
      {5000, 3000, 8192, 3, 123457},      // fails partway: the bytes before it still come
      {5000, 3000, 8192, 3, 0},           // fails at once
  };
  for (const auto& c : cases) {
    ReaderThread ahead(source(bytes, c.SourceStep, c.FailAt), c.Buffer, c.Buffers);
    const ByteReader read = ahead.Reader();
    auto [got, err] = drain(read, c.ReadStep);
    const bool fails = c.FailAt != SIZE_MAX;
    EXPECT_EQ(got, bytes.substr(0, std::min(bytes.size(), c.FailAt))) << c.FailAt;
    EXPECT_EQ(Failed(err), fails);
    // The end, or the failure, is told again to a later read.
    auto [again, againErr] = read(nullptr, 0);
    EXPECT_EQ(again, 0u);
    char one = 0;
    auto [after, afterErr] = read(&one, 1);
    EXPECT_EQ(after, 0u);
    EXPECT_EQ(Failed(afterErr), fails);
  }
}

TEST(ReaderThread, DroppedPartwayItStopsWithoutReadingToTheEnd) {
  std::atomic<std::size_t> asked{0};
  const std::string bytes = pattern(64 * 1024);
  {
    // An endless source: only stopping the thread ends it.
    ReaderThread ahead(
        [&](char* buf, std::size_t n) -> Result<std::size_t> {
          ++asked;
          const std::size_t count = std::min(n, bytes.size());
          std::memcpy(buf, bytes.data(), count);
          return {count, {}};
        },
        4096, 2);
    char buf[100];
    auto [n, err] = ahead.Reader()(buf, sizeof buf);
    ASSERT_FALSE(Failed(err));
    EXPECT_EQ(std::string(buf, n), bytes.substr(0, n));
  }
  // Two buffers of 4096 and the one being read: the thread waited instead of reading on.
  EXPECT_LE(asked.load(), 3u);
}

} // namespace
