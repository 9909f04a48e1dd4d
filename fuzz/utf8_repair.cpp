// UTF-8 checks and repair against a decoder written here from the definition: validity agrees,
// repair gives valid text, leaves valid text alone, replaces exactly the bytes outside valid
// sequences, and the UTF-16 and wide round trips equal the repair.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "fuzz_support.h"

namespace corvanto::fuzz {

namespace {

// The length of the well-formed sequence at s[i] (Unicode table 3-7), or 0.
std::size_t wellFormedLength(std::string_view s, std::size_t i) {
  const auto at = [&](std::size_t k) -> int {
    return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : -1;
  };
  const auto in = [](int b, int lo, int hi) { return b >= lo && b <= hi; };
  const int b0 = at(0);
  if (in(b0, 0x00, 0x7F)) return 1;
  if (in(b0, 0xC2, 0xDF)) return in(at(1), 0x80, 0xBF) ? 2 : 0;
  int lo = 0x80, hi = 0xBF;
  if (b0 == 0xE0) lo = 0xA0;
  if (b0 == 0xED) hi = 0x9F;
  if (in(b0, 0xE0, 0xEF)) return in(at(1), lo, hi) && in(at(2), 0x80, 0xBF) ? 3 : 0;
  if (b0 == 0xF0) lo = 0x90;
  if (b0 == 0xF4) hi = 0x8F;
  if (in(b0, 0xF0, 0xF4))
    return in(at(1), lo, hi) && in(at(2), 0x80, 0xBF) && in(at(3), 0x80, 0xBF) ? 4 : 0;
  return 0;
}

} // namespace

int testOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view s(reinterpret_cast<const char*>(data), size);
  std::string repaired;
  bool valid = true;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = wellFormedLength(s, i);
    check(Utf8SequenceLength(s, i) == n, "sequence length differs from the definition",
          s.substr(i, 4));
    if (n == 0) {
      valid = false;
      repaired += "\xEF\xBF\xBD";
      ++i;
    } else {
      repaired += s.substr(i, n);
      i += n;
    }
  }
  check(IsValidUtf8(s) == valid, "validity differs from the definition", s);
  const std::string sanitized = SanitizeUtf8(s);
  check(sanitized == repaired, "repair differs from the definition", sanitized);
  check(IsValidUtf8(sanitized), "repaired text is not valid");
  check(SanitizeUtf8(sanitized) == sanitized, "repair is not idempotent");
  check(Utf16ToUtf8(Utf8ToUtf16(s)) == repaired, "the UTF-16 round trip differs from repair");
  check(Utf8FromWide(WideFromUtf8(s)) == repaired, "the wide round trip differs from repair");
  return 0;
}

} // namespace corvanto::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return corvanto::fuzz::testOneInput(data, size);
}
