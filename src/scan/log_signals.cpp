// Known failure messages counted in the tail of the Home Assistant log.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/file_io.h"
#include "base/path_join.h"
#include "base/read_buffer.h"
#include "scan/ascii_search.h"
#include "scan/extended_internal.h"

namespace corvanto {

namespace {

// Only the tail is read: busy installations write logs of tens of megabytes.
constexpr std::uint64_t kMaxLogTailBytes = 12 * 1024 * 1024;
// The tail is read through a buffer of this size, reused, instead of holding 12 MiB at once.
constexpr std::size_t kLogPieceBytes = 1024 * 1024;

constexpr std::string_view kLogOrigin = "home-assistant.log (solo lectura)";

struct Signal {
  std::string_view Code;
  std::string_view Text; // searched ignoring ASCII letter case
};

// In the order they are tested and listed.
constexpr Signal kSignals[] = {
    {kSignalTelegramActionNotFound, "action notify.telegram not found"},
    {kSignalVacuumDuplicateElement, "the name \"vacuum-card\" has already been used"},
    {kSignalAirzoneCloudStatusFailure, "all selected cloud device status requests failed"},
};
constexpr std::size_t kSignalCount = std::size(kSignals);

std::size_t longestSignalText() {
  std::size_t n = 0;
  for (const Signal& s : kSignals)
    n = std::max(n, s.Text.size());
  return n;
}

// Counts the signal texts, ignoring ASCII letter case (the same as counting in a lower-cased copy),
// non-overlapping and leftmost first, over a text that arrives in windows: each window repeats
// the last bytes of the one before (`carry`), so a text cut by a window edge is still found,
// and every occurrence is counted in the window where it ends.
class SignalCounter {
public:
  SignalCounter() {
    for (const Signal& s : kSignals)
      finders_.emplace_back(s.Text, /*ignoreCase=*/true);
  }

  // `window` starts at absolute offset `start` of the text; its first `carry` bytes were the last
  // bytes of the previous window.
  void scan(std::string_view window, std::uint64_t start, std::size_t carry) {
    for (std::size_t i = 0; i < kSignalCount; ++i) {
      const AsciiFinder& f = finders_[i];
      for (std::size_t p = f.find(window, 0); p != std::string_view::npos;
           p = f.find(window, p + 1)) {
        const std::uint64_t at = start + p;
        if (p + f.size() <= carry || at < nextFree_[i])
          continue; // counted with the previous window, or overlaps the last occurrence
        ++counts_[i];
        nextFree_[i] = at + f.size();
      }
    }
  }

  std::vector<RuntimeSignal> signals() const {
    std::vector<RuntimeSignal> out;
    for (std::size_t i = 0; i < kSignalCount; ++i) {
      if (counts_[i] > 0)
        out.push_back(RuntimeSignal{std::string(kSignals[i].Code),
                                    static_cast<std::int64_t>(counts_[i]),
                                    std::string(kLogOrigin)});
    }
    return out;
  }

private:
  std::vector<AsciiFinder> finders_;
  std::array<std::uint64_t, kSignalCount> counts_{};
  std::array<std::uint64_t, kSignalCount> nextFree_{};
};

} // namespace

std::vector<RuntimeSignal> countRuntimeSignals(std::string_view text) {
  SignalCounter counter;
  counter.scan(text, 0, 0);
  return counter.signals();
}

std::optional<std::vector<RuntimeSignal>>
countRuntimeSignalsRead(const ReadSome& read, std::uint64_t limit, std::size_t pieceBytes) {
  pieceBytes = std::max<std::size_t>(pieceBytes, 1);
  const std::size_t keep = longestSignalText() - 1;
  const ReadBuffer buffer(keep + pieceBytes);
  SignalCounter counter;
  std::uint64_t total = 0; // bytes read so far
  std::size_t carry = 0;   // bytes repeated from the previous window
  while (total < limit) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(pieceBytes, limit - total));
    const std::optional<std::size_t> got = read(buffer.data() + carry, want);
    if (!got) return std::nullopt;
    if (*got == 0) break;
    counter.scan(std::string_view(buffer.data(), carry + *got), total - carry, carry);
    total += *got;
    const std::size_t next = std::min<std::size_t>(keep, carry + *got);
    std::copy(buffer.data() + carry + *got - next, buffer.data() + carry + *got, buffer.data());
    carry = next;
  }
  return counter.signals();
}

std::vector<RuntimeSignal> scanRuntimeSignals(const std::string& root, const ConfigSource& source) {
  // A named variable, not a structured binding: the lambda below captures it, which clang
  // accepts only from version 16 on.
  auto opened = source.Open(JoinPath(root, "home-assistant.log"));
  if (Failed(opened.Err)) return {};
  auto& file = opened.Value;
  const std::uint64_t size = file.Size;
  if (size > kMaxLogTailBytes) {
    // A failure to move is ignored: reading then starts at the beginning, under the same bound.
    (void)file.Seek(size - kMaxLogTailBytes);
  }
  std::optional<std::vector<RuntimeSignal>> found = countRuntimeSignalsRead(
      [&file](char* dst, std::size_t max) -> std::optional<std::size_t> {
        auto [got, err] = file.Read(dst, max);
        if (Failed(err)) return std::nullopt;
        return got;
      },
      kMaxLogTailBytes, kLogPieceBytes);
  return found ? std::move(*found) : std::vector<RuntimeSignal>{};
}

} // namespace corvanto
