// UTF-8 checks and repair, UTF-16 conversion, and paths built from UTF-8 text.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace corvanto {

// Length of the valid UTF-8 sequence starting at s[i] (1 to 4), or 0 when the byte there does not
// start one: overlong forms, surrogates and values above U+10FFFF are invalid.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i);

// Whether every byte of `s` belongs to a valid UTF-8 sequence.
bool IsValidUtf8(std::string_view s);

// `s` with each byte that is not part of a valid UTF-8 sequence replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view s);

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
