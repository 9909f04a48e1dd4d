// Finding the key in typed text and in key files.
#include "backup/backup_key.h"

#include <gtest/gtest.h>

#include "support/config_dir.h"

namespace {

using namespace corvanto;

using corvanto::KeyFromFile;
using corvanto::KeyFromText;

constexpr const char* kKey = "ABCD-EFGH-IJKL-MNOP-QRST-UVWX-YZ12";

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

TEST(BackupKey, BlankTextOrManyLinesWithoutKeyAreRefused) {
  for (const char* text : {"", " \n\t\n", "una línea\notra línea\n"}) {
    auto [key, err] = KeyFromText(text);
    EXPECT_EQ(err.Kind, ErrKind::Refused) << text;
    EXPECT_TRUE(key.empty());
  }
}

TEST(BackupKey, KeyFileIsBoundedAndReadLikeText) {
  testing_support::ConfigDir dir;
  dir.put("kit.txt", std::string("Clave de cifrado\n") + kKey + "\n")
      .putSized("grande.txt", corvanto::kMaxKeyFileBytes + 1);
  auto [key, err] = KeyFromFile(dir.path("kit.txt"));
  EXPECT_FALSE(Failed(err)) << err.Message;
  EXPECT_EQ(key, kKey);
  auto [none, bigErr] = KeyFromFile(dir.path("grande.txt"));
  EXPECT_EQ(bigErr.Kind, ErrKind::TooLarge);
  auto [missing, missingErr] = KeyFromFile(dir.path("no-existe.txt"));
  EXPECT_EQ(missingErr.Kind, ErrKind::System);
}

} // namespace
