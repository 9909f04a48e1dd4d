// Finding the key in typed text and in key files.
#include "backup/backup_key.h"

#include <gtest/gtest.h>

#include "base/utf8.h"
#include "support/config_dir.h"

namespace {

using namespace corvanto;

using corvanto::KeyFromFile;
using corvanto::KeyFromText;

constexpr const char* kKey = "ABCD-EFGH-IJKL-MNOP-QRST-UVWX-YZ12";

// Each case expects the exact key back: the bare key, the key with its surrounding spaces and CRLF
// trimmed, or the key picked out from its own line among the kit's other lines. One-line text with
// no key in it is taken as typed, less its newline. A lower-case key comes back unchanged rather
// than upper-cased.
TEST(BackupKey, KeyFoundInTextOrTakenAsTyped) {
  const struct {
    const char* Text;
    const char* Key;
  } cases[] = {
      {"ABCD-EFGH-IJKL-MNOP-QRST-UVWX-YZ12", kKey},
      {"  ABCD-EFGH-IJKL-MNOP-QRST-UVWX-YZ12\r\n", kKey},
      {"Kit de emergencia\n\nClave de cifrado\nABCD-EFGH-IJKL-MNOP-QRST-UVWX-YZ12\nGuárdelo\n",
       kKey},
      {"mi clave propia con espacios\n", "mi clave propia con espacios"},
      {"abcd-efgh-ijkl-mnop-qrst-uvwx-yz12", "abcd-efgh-ijkl-mnop-qrst-uvwx-yz12"},
  };
  for (const auto& c : cases) {
    auto [key, err] = KeyFromText(c.Text);
    EXPECT_FALSE(Failed(err)) << c.Text << ": " << err.Message;
    EXPECT_EQ(key, c.Key) << c.Text;
  }
}

// Empty and whitespace-only text are refused, and so is text of several lines when none of them is
// a key; on refusal the key is left empty.
TEST(BackupKey, BlankTextOrManyLinesWithoutKeyAreRefused) {
  for (const char* text : {"", " \n\t\n", "una línea\notra línea\n"}) {
    auto [key, err] = KeyFromText(text);
    EXPECT_EQ(err.Kind, ErrKind::Refused) << text;
    EXPECT_TRUE(key.empty());
  }
}

TEST(BackupKey, KeyFileIsBoundedAndReadLikeText) {
  testing_support::ConfigDir dir;
  // The second file is one byte over kMaxKeyFileBytes, so a file of exactly the limit is still
  // allowed and only larger ones are TooLarge.
  dir.put("kit.txt", std::string("Clave de cifrado\n") + kKey + "\n")
      .putSized("grande.txt", corvanto::kMaxKeyFileBytes + 1);
  auto [key, err] = KeyFromFile(dir.path("kit.txt"));
  EXPECT_FALSE(Failed(err)) << err.Message;
  EXPECT_EQ(key, kKey);
  auto [none, bigErr] = KeyFromFile(dir.path("grande.txt"));
  EXPECT_EQ(bigErr.Kind, ErrKind::TooLarge);
  // A file that cannot be opened is a System error, unlike the Refused kind given for text without
  // a key.
  auto [missing, missingErr] = KeyFromFile(dir.path("no-existe.txt"));
  EXPECT_EQ(missingErr.Kind, ErrKind::System);
}

// Key files as editors save them: a UTF-8 byte-order mark, Windows line ends, UTF-16 with its
// mark in either byte order.
TEST(BackupKey, KeyFilesInTheEncodingsOfTextEditorsAreRead) {
  const std::string kit = std::string("Clave de cifrado\r\n") + kKey + "\r\n";
  // Builds UTF-16 bytes by hand: the byte-order mark first, then each code unit split into its two
  // bytes in that order. For 'A' (0x0041) that gives 00 41 big-endian and 41 00 little-endian.
  const auto utf16 = [](const std::string& text, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : Utf8ToUtf16(text)) {
      const char high = static_cast<char>(unit >> 8);
      const char low = static_cast<char>(unit & 0xFF);
      out += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return out;
  };
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"utf-8 with mark", "\xEF\xBB\xBF" + std::string(kKey)},
      {"utf-8 with mark and crlf", "\xEF\xBB\xBF" + std::string(kKey) + "\r\n"},
      {"kit with crlf", kit},
      {"utf-16le", utf16(std::string(kKey) + "\r\n", false)},
      {"utf-16le kit", utf16(kit, false)},
      {"utf-16be kit", utf16(kit, true)},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh directory, so no file is left over from the case before.
    testing_support::ConfigDir dir;
    dir.put("clave.txt", c.bytes);
    auto [key, err] = KeyFromFile(dir.path("clave.txt"));
    EXPECT_FALSE(Failed(err)) << c.name << ": " << err.Message;
    EXPECT_EQ(key, kKey) << c.name;
  }
  // A key of the user's own, marked, is taken without its mark.
  testing_support::ConfigDir dir;
  // The mark and the CRLF are stripped even when the line is no key and is taken as typed.
  dir.put("propia.txt", "\xEF\xBB\xBFmi clave propia\r\n");
  EXPECT_EQ(KeyFromFile(dir.path("propia.txt")).Value, "mi clave propia");
}

} // namespace
