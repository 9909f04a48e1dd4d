// The UTF-8 decoder, validation, repair and trimming, and conversion to and from UTF-16 and UTF-32.
#include "base/utf8.h"

#include <type_traits>

namespace corvanto {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Continuation bytes are 10xxxxxx (0x80 to 0xBF); any other byte starts a character or is invalid.
bool isContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// Every caller in this file passes a Unicode scalar value or U+FFFD, so the four-byte branch never
// sees more than 21 bits.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    // Two bytes hold 11 bits: U+00E9 gives 0xC0 | 0x03 = 0xC3, then 0x80 | 0x29 = 0xA9.
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Calls emit(code point) for each character of `s`, U+FFFD for each invalid byte.
template <class Emit> void decodeUtf8(std::string_view s, Emit emit) {
  for (std::size_t i = 0; i < s.size();) {
    // An invalid byte comes back with Length 1, so the loop always advances and each bad byte
    // yields exactly one U+FFFD.
    const Utf8Char c = DecodeUtf8(s, i);
    emit(c.CodePoint);
    i += c.Length;
  }
}

// The Unicode White_Space characters: tab to carriage return, space, NEL, no-break space, ogham
// space mark, U+2000 to U+200A, line and paragraph separators, narrow no-break, medium
// mathematical and ideographic space.
bool isUnicodeSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

template <class Units> void appendUtf16(Units& out, char32_t c) {
  using Unit = typename Units::value_type;
  if (c < 0x10000) {
    out.push_back(static_cast<Unit>(c));
  } else {
    // A surrogate pair holds the 20 bits left after subtracting 0x10000: U+1F600 gives 0xF600, so
    // 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
    c -= 0x10000;
    out.push_back(static_cast<Unit>(0xD800 + (c >> 10)));
    out.push_back(static_cast<Unit>(0xDC00 + (c & 0x3FF)));
  }
}

template <class View> std::string utf16ToUtf8(View s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Masked to 16 bits so the same template serves char16_t and a 16-bit wchar_t alike.
    const char32_t u = static_cast<char32_t>(s[i]) & 0xFFFF;
    // A high surrogate pairs only with a low one right after it; a high one at the end, or before
    // any other unit, falls to the U+FFFD case below.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size()) {
      const char32_t low = static_cast<char32_t>(s[i + 1]) & 0xFFFF;
      if (low >= 0xDC00 && low <= 0xDFFF) {
        appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    // Lone surrogates, high or low, become U+FFFD; every other unit is a code point of its own.
    appendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : u);
  }
  return out;
}

} // namespace

std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
  const auto at = [&](std::size_t k) -> unsigned char {
    return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0;
  };
  const unsigned char c = at(0);
  // at() already yields 0 past the end, so reading c before this check stays in bounds.
  if (i >= s.size()) return 0;
  if (c < 0x80) return 1;
  // C0 and C1 could only encode overlong forms of ASCII, so two-byte leads begin at C2.
  if (c >= 0xC2 && c <= 0xDF) return isContinuation(at(1)) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    const unsigned char c1 = at(1);
    // E0 needs A0..BF (no overlong forms); ED needs 80..9F (no surrogates).
    const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80;
    const unsigned char hi = c == 0xED ? 0x9F : 0xBF;
    return (c1 >= lo && c1 <= hi && isContinuation(at(2))) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    const unsigned char c1 = at(1);
    // F0 needs 90..BF (no overlong forms); F4 needs 80..8F (nothing above U+10FFFF).
    const unsigned char lo = c == 0xF0 ? 0x90 : 0x80;
    const unsigned char hi = c == 0xF4 ? 0x8F : 0xBF;
    return (c1 >= lo && c1 <= hi && isContinuation(at(2)) && isContinuation(at(3))) ? 4 : 0;
  }
  // Continuation bytes used as leads (80..BF), C0, C1 and F5..FF start no sequence.
  return 0;
}

Utf8Char DecodeUtf8(std::string_view s, std::size_t at) {
  const std::size_t len = Utf8SequenceLength(s, at);
  // The default Utf8Char is the invalid one: U+FFFD, one byte.
  if (len == 0) return {};
  // Indexed by length, the payload bits of the lead: E2 82 AC keeps 0x2 from E2, then shifts in
  // 0x02 and 0x2C to give 0x20AC.
  static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t c = static_cast<unsigned char>(s[at]) & kLeadMask[len];
  for (std::size_t k = 1; k < len; ++k) {
    c = (c << 6) | (static_cast<unsigned char>(s[at + k]) & 0x3F);
  }
  return {true, c, len};
}

Utf8Char DecodeUtf8Before(std::string_view s, std::size_t end) {
  // Back over at most three continuation bytes to the lead byte of the last character.
  std::size_t start = end - 1;
  // Stops at s[0] or after three continuation bytes, since no sequence is longer than four; `end`
  // must be nonzero for s[end - 1] to exist.
  while (start > 0 && end - start < 4 && isContinuation(static_cast<unsigned char>(s[start]))) {
    --start;
  }
  // The lead must decode to a sequence ending exactly at `end`: for "a" then a stray 0x80, 'a'
  // decodes to length 1, not 2, so s[end - 1] comes back alone and invalid.
  if (const Utf8Char c = DecodeUtf8(s, start); c.Valid && c.Length == end - start) return c;
  return {};
}

bool IsValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t len = Utf8SequenceLength(s, i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string SanitizeUtf8(std::string_view s) {
  // Valid text is copied whole, without decoding.
  if (IsValidUtf8(s)) return std::string(s);
  std::string out;
  // Each invalid byte grows from one byte to the three of U+FFFD, so this reserve is only a start.
  out.reserve(s.size() + 8);
  decodeUtf8(s, [&](char32_t c) { appendUtf8(out, c); });
  return out;
}

std::string TrimUnicodeSpace(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    const Utf8Char c = DecodeUtf8(s, begin);
    // An invalid byte stops the trim just as any non-space character does.
    if (!c.Valid || !isUnicodeSpace(c.CodePoint)) break;
    begin += c.Length;
  }
  // Read from the end within what is left, so the two trims never overlap.
  const std::string_view rest = s.substr(begin);
  // Text made only of spaces ends empty: `begin` reaches s.size(), `rest` is empty and this loop
  // does not run.
  std::size_t end = rest.size();
  while (end > 0) {
    const Utf8Char c = DecodeUtf8Before(rest, end);
    if (!c.Valid || !isUnicodeSpace(c.CodePoint)) break;
    end -= c.Length;
  }
  return std::string(rest.substr(0, end));
}

std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  decodeUtf8(s, [&](char32_t c) { appendUtf16(out, c); });
  return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
  return utf16ToUtf8(s);
}

std::wstring WideFromUtf8(std::string_view s) {
  std::wstring out;
  out.reserve(s.size());
  // if constexpr compiles only the branch for this platform's wchar_t.
  if constexpr (sizeof(wchar_t) == 2) {
    decodeUtf8(s, [&](char32_t c) { appendUtf16(out, c); });
  } else {
    // UTF-32: each decoded value, U+FFFD included, is one wchar_t.
    decodeUtf8(s, [&](char32_t c) { out.push_back(static_cast<wchar_t>(c)); });
  }
  return out;
}

std::string Utf8FromWide(std::wstring_view s) {
  if constexpr (sizeof(wchar_t) == 2) {
    return utf16ToUtf8(s);
  } else {
    std::string out;
    out.reserve(s.size());
    for (const wchar_t w : s) {
      const auto c = static_cast<char32_t>(w);
      // A 32-bit wchar_t can hold any value; surrogates and anything above U+10FFFF (a negative
      // signed value included, once cast) have no UTF-8 form and become U+FFFD.
      const bool valid = c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF);
      appendUtf8(out, valid ? c : kReplacement);
    }
    return out;
  }
}

namespace {

// Windows paths are built from UTF-16 directly (invalid bytes become U+FFFD); POSIX paths keep
// the bytes as they are, since a file name there may hold any byte. A template so that only the
// branch of the platform's native character type is compiled.
template <class Native> std::filesystem::path pathFrom(std::string_view s) {
  if constexpr (std::is_same_v<Native, wchar_t>) {
    return std::filesystem::path(WideFromUtf8(s));
  } else {
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(s.data()), s.size()));
  }
}

template <class Native> std::string pathTo(const std::basic_string<Native>& native) {
  if constexpr (std::is_same_v<Native, wchar_t>) {
    return Utf8FromWide(native);
  } else {
    // Native char: the path's bytes go out unchanged, whether or not they are valid UTF-8.
    return native;
  }
}

} // namespace

std::filesystem::path PathFromUtf8(std::string_view s) {
  // path::value_type is wchar_t on Windows and char on POSIX, which picks the branch of pathFrom.
  return pathFrom<std::filesystem::path::value_type>(s);
}

std::string PathToUtf8(const std::filesystem::path& p) {
  return pathTo(p.native());
}

} // namespace corvanto
