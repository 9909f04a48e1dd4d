// The log counter across its window edge: counting a text that arrives in windows of any size
// and reads of any length gives the counts of one pass over the whole text, and those equal a
// plain count of non-overlapping occurrences in a lower-cased copy.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_support.h"
#include "scan/extended_internal.h"

namespace corvanto::fuzz {

namespace {

// The two tables run in parallel: text k is the lower-case message behind code k, and counts and
// plainCounts both return one number per index in this order, so their vectors compare element by
// element.
constexpr std::string_view kCodes[] = {"TELEGRAM_ACTION_NOT_FOUND", "VACUUM_DUPLICATE_ELEMENT",
                                       "AIRZONE_CLOUD_STATUS_FAILURE"};
constexpr std::string_view kTexts[] = {"action notify.telegram not found",
                                       "the name \"vacuum-card\" has already been used",
                                       "all selected cloud device status requests failed"};

// Each code that no signal carries stays 0, and signals with other codes are ignored. If a code
// appears in two signals, the later count wins.
std::vector<std::int64_t> counts(const std::vector<RuntimeSignal>& signals) {
  std::vector<std::int64_t> out(std::size(kCodes), 0);
  for (const RuntimeSignal& s : signals)
    for (std::size_t k = 0; k < std::size(kCodes); ++k)
      if (s.Code == kCodes[k]) out[k] = s.Count;
  return out;
}

// Only ASCII A to Z is lower-cased. The next search starts at p + t.size(), so matches never
// overlap: a text holding "ACTION NOTIFY.TELEGRAM NOT FOUND" twice counts 2 for index 0.
std::vector<std::int64_t> plainCounts(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  std::vector<std::int64_t> out;
  for (std::string_view t : kTexts) {
    std::int64_t n = 0;
    for (std::size_t p = lower.find(t); p != std::string::npos; p = lower.find(t, p + t.size()))
      ++n;
    out.push_back(n);
  }
  return out;
}

} // namespace

int testOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  // The three settings are consumed before the text, so every byte that is left becomes the text.
  const std::size_t piece = in.ConsumeIntegralInRange<std::size_t>(1, 96);
  const std::size_t readCap = in.ConsumeIntegralInRange<std::size_t>(1, 128);
  const auto cut = in.ConsumeIntegral<std::uint8_t>(); // below 128: read only part of the text
  const std::string text = in.ConsumeRemainingBytesAsString();
  // With cut 128 or more, limit is one past the end and the whole text is read. Otherwise it is a
  // share of the text: 200 bytes with cut 64 gives 200 * 64 / 128 = 100.
  const std::uint64_t limit = cut >= 128 ? text.size() + 1 : text.size() * cut / 128;

  const std::vector<std::int64_t> whole = counts(countRuntimeSignals(text));
  check(whole == plainCounts(text), "one pass differs from a plain count", text);

  std::size_t offset = 0;
  // Each call hands out at most max, readCap or the remaining bytes, whichever is least, and
  // returns 0 at the end. The shared offset means the text can be read through once.
  const ReadSome read = [&](char* dst, std::size_t max) -> std::optional<std::size_t> {
    const std::size_t n = std::min({max, readCap, text.size() - offset});
    std::memcpy(dst, text.data() + offset, n);
    offset += n;
    return n;
  };
  const auto windowed = countRuntimeSignalsRead(read, limit, piece);
  check(windowed.has_value(), "reading from memory failed");
  // The expected prefix is clamped to the text size because limit can be one byte longer than the
  // text.
  const std::string_view counted = std::string_view(text).substr(
      0, static_cast<std::size_t>(std::min<std::uint64_t>(limit, text.size())));
  check(counts(*windowed) == plainCounts(counted), "windows change the counts",
        "piece " + std::to_string(piece) + " read " + std::to_string(readCap));
  return 0;
}

} // namespace corvanto::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return corvanto::fuzz::testOneInput(data, size);
}
