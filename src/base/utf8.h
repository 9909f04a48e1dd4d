// UTF-8 decoding, checks and repair, UTF-16 conversion, and paths built from UTF-8 text.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace corvanto {

// Length of the valid UTF-8 sequence starting at s[i] (1 to 4), or 0 when the byte there does not
// start one: overlong forms, surrogates and values above U+10FFFF are invalid.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i);

// One character of UTF-8 text, as the decoder below reads it.
struct Utf8Char {
  bool Valid = false;          // a valid sequence; false for a byte that does not start one
  char32_t CodePoint = 0xFFFD; // U+FFFD for an invalid byte
  std::size_t Length = 1;      // bytes taken: 1 to 4; 1 for an invalid byte
};

// The one UTF-8 decoder: the character that starts at s[at]. A byte that does not start a valid
// sequence (see Utf8SequenceLength), or a position past the end, is invalid on its own, so a
// reader that steps by Length meets each invalid byte once.
Utf8Char DecodeUtf8(std::string_view s, std::size_t at);

// The character that ends just before s[end] (0 < `end` <= s.size()), for reading text from its
// end: the valid sequence that ends there and starts at most three bytes earlier (never before
// s[0]); otherwise the byte s[end - 1] alone, invalid.
Utf8Char DecodeUtf8Before(std::string_view s, std::size_t end);

// Whether every byte of `s` belongs to a valid UTF-8 sequence.
bool IsValidUtf8(std::string_view s);

// `s` with each byte that is not part of a valid UTF-8 sequence replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view s);

// `s` without leading and trailing Unicode white space (line breaks, no-break and wide spaces
// included); invalid bytes count as text and stop the trim.
std::string TrimUnicodeSpace(std::string_view s);

// UTF-8 to UTF-16 and back; each invalid byte (or unpaired surrogate) becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(std::u16string_view s);

// The same for the platform's wide strings: UTF-16 where wchar_t has 16 bits (Windows), UTF-32
// elsewhere.
std::wstring WideFromUtf8(std::string_view s);
std::string Utf8FromWide(std::wstring_view s);

// A path from UTF-8 text, never read in a local code page (on Windows invalid bytes become
// U+FFFD; on POSIX the bytes are kept); and back to UTF-8.
std::filesystem::path PathFromUtf8(std::string_view s);
std::string PathToUtf8(const std::filesystem::path& p);

} // namespace corvanto
