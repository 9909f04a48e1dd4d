// What a backup that cannot be read is said to be: a wrong key as a wrong key even when its noise
// looks like gzip for a moment, bytes that are no archive as damage (never a key question), and
// the last configuration archive as the one read, as a restore keeps the last.
#include "backup/backup.h"

#include <gtest/gtest.h>

#include <string>

#include <gcrypt.h>
#include <zlib.h>

#include "backup/gcrypt_glue.h"
#include "backup/secure_tar.h"
#include "tar_builder.h"

namespace {

using namespace corvanto;
using namespace backup_testing;

constexpr const char* kKey = "ABCD-EFGH-IJKL-MNOP-QRST-UVWX-YZ12";

BackupOptions withKey(int* asked) {
  BackupOptions options;
  options.Key = [asked]() -> Result<std::string> {
    ++*asked;
    return {kKey, {}};
  };
  return options;
}

std::string sha256Rounds(std::string data) {
  for (int i = 0; i < 100; ++i)
    data = Sha256Bytes(data);
  return data.substr(0, 16);
}

// `plain` as SecureTar v2 holds it under kKey: header, salt, AES-128-CBC with PKCS#7 padding.
std::string secureTarV2(std::string plain) {
  EXPECT_TRUE(GcryptReady());
  const std::string salt(16, '\x5a');
  const std::string key = sha256Rounds(kKey);
  const std::string iv = sha256Rounds(key + salt);
  std::string header = "SecureTar";
  header.push_back('\x02');
  header.append(6, '\0');
  for (int shift = 56; shift >= 0; shift -= 8)
    header.push_back(static_cast<char>((plain.size() >> shift) & 0xFF));
  header.append(8, '\0');
  const std::size_t pad = 16 - plain.size() % 16;
  plain.append(pad, static_cast<char>(pad));
  gcry_cipher_hd_t hd = nullptr;
  EXPECT_EQ(gcry_cipher_open(&hd, GCRY_CIPHER_AES128, GCRY_CIPHER_MODE_CBC, 0), 0u);
  EXPECT_EQ(gcry_cipher_setkey(hd, key.data(), key.size()), 0u);
  EXPECT_EQ(gcry_cipher_setiv(hd, iv.data(), iv.size()), 0u);
  EXPECT_EQ(gcry_cipher_encrypt(hd, plain.data(), plain.size(), nullptr, 0), 0u);
  gcry_cipher_close(hd);
  return header + salt + plain;
}

// `data` compressed in a gzip member.
std::string gzipOf(const std::string& data) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Letters that do not compress, so a damaged byte of the compressed stream lies far into the
// output.
std::string noise(std::size_t n) {
  std::string out;
  std::uint32_t x = 2463534242u;
  for (std::size_t i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    out.push_back(static_cast<char>('a' + x % 26));
  }
  return out;
}

Result<BackupTree> readOuter(const std::string& outer, const BackupOptions& options) {
  return ReadBackupStream(MemoryReader(outer), options);
}

TEST(BackupMessages, NoiseOfAWrongV2KeyIsTheWrongKeyEvenWhenItStartsLikeGzip) {
  const std::string gzipHeader("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
  const struct {
    const char* name;
    std::string plain; // what the key gives out of the encrypted archive
  } cases[] = {
      // The signature alone, as one wrong key in 65,536 gives it.
      {"signature only", std::string("\x1f\x8b", 2) + std::string(1000, '\x3c')},
      // A whole header (about one key in 10^12), then compressed data that makes no sense.
      {"whole header", gzipHeader + std::string(1000, '\xff')},
  };
  for (const auto& c : cases) {
    int asked = 0;
    const std::string outer = TarFile("homeassistant.tar.gz", secureTarV2(c.plain)) + TarEnd();
    auto [tree, err] = readOuter(outer, withKey(&asked));
    EXPECT_EQ(err.Message, kWrongKeyMessage) << c.name;
    EXPECT_EQ(asked, 1) << c.name;
  }
}

TEST(BackupMessages, DamageFurtherIntoAnArchiveTheKeyOpenedIsDamage) {
  const std::string inner = TarFile("data/configuration.yaml", "homeassistant:\n") +
                            TarFile("data/www/ruido.txt", noise(64 * 1024)) + TarEnd();
  std::string gz = gzipOf(inner);
  int asked = 0;
  auto [whole, wholeErr] =
      readOuter(TarFile("homeassistant.tar.gz", secureTarV2(gz)) + TarEnd(), withKey(&asked));
  ASSERT_FALSE(Failed(wholeErr)) << wholeErr.Message;
  EXPECT_EQ(whole.Entries.count("www/ruido.txt"), 1u);
  gz[gz.size() - 100] ^= 0x55; // deep in the compressed data, or in its check
  auto [tree, err] =
      readOuter(TarFile("homeassistant.tar.gz", secureTarV2(gz)) + TarEnd(), withKey(&asked));
  EXPECT_NE(err.Message.find("dañada"), std::string::npos) << err.Message;
}

TEST(BackupMessages, BytesThatAreNoArchiveAreDamageAndNoKeyIsAskedWhenThatIsKnown) {
  const std::string notArchive(48, '\xab'); // 16 bytes of "salt" and two "blocks": could be v1
  const std::string plain = TarFile("backup.json", R"({"protected": false})");
  const std::string damaged = "la copia de seguridad está dañada o incompleta (la configuración "
                              "guardada no es un archivo tar ni gzip)";
  const struct {
    const char* name;
    std::string outer;
    int asked;
  } cases[] = {
      {"declared unprotected before the archive",
       plain + TarFile("homeassistant.tar.gz", notArchive) + TarEnd(), 0},
      // backup.json comes last: the key is asked for what might be v1, then the answer replaced.
      {"declared unprotected after the archive",
       TarFile("./homeassistant.tar.gz", notArchive) +
           TarFile("./backup.json", R"({"protected": false})") + TarEnd(),
       1},
      {"no whole cipher blocks",
       TarFile("homeassistant.tar.gz", std::string(50, '\xab')) + TarEnd(), 0},
  };
  for (const auto& c : cases) {
    int asked = 0;
    auto [tree, err] = readOuter(c.outer, withKey(&asked));
    EXPECT_EQ(err.Message, damaged) << c.name;
    EXPECT_EQ(asked, c.asked) << c.name;
  }
  // Declared protected, the same bytes are what a wrong v1 key gives.
  int asked = 0;
  auto [tree, err] = readOuter(TarFile("backup.json", R"({"protected": true})") +
                                   TarFile("homeassistant.tar.gz", notArchive) + TarEnd(),
                               withKey(&asked));
  EXPECT_EQ(err.Message, kWrongKeyMessage);
}

TEST(BackupMessages, TheLastConfigurationArchiveIsTheOneRead) {
  const std::string first = TarFile("data/primera.yaml", "a: 1\n") + TarEnd();
  const std::string last = TarFile("data/ultima.yaml", "b: 2\n") + TarEnd();
  for (const char* lastName : {"homeassistant.tar", "homeassistant.tar.gz"}) {
    const std::string body = std::string(lastName).ends_with(".gz") ? gzipOf(last) : last;
    const std::string outer =
        TarFile("homeassistant.tar.gz", gzipOf(first)) + TarFile(lastName, body) + TarEnd();
    auto [tree, err] = readOuter(outer, BackupOptions{});
    ASSERT_FALSE(Failed(err)) << err.Message;
    EXPECT_EQ(tree.Entries.count("ultima.yaml"), 1u) << lastName;
    EXPECT_EQ(tree.Entries.count("primera.yaml"), 0u) << lastName;
  }
}

} // namespace
