// The second check of an output location: the folder a file is written in, as the writer opened
// it, and every folder above it, compared by identity with the configuration folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/file_io.h"
#include "base/utf8.h"
#include "paths/output_rules.h"
#include "support/config_dir.h"

namespace corvanto {

namespace {

using testing_support::ConfigDir;
namespace fs = std::filesystem;

const std::string kInside = "guarda el resultado fuera de la configuración de Home Assistant";

bool exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(PathFromUtf8(path), ec));
}

// A configuration folder "casa/ConfigÑ" with a subfolder, beside a folder "salida".
class OutsideConfigCheckTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir.mkdirs("casa/Config\xC3\x91/www/tarjetas").mkdirs("salida");
    config = dir.path("casa/Config\xC3\x91");
  }
  Error write(const std::string& path) {
    return WriteNewFile(path, "<html></html>\n", OutsideConfigCheck(config));
  }
  ConfigDir dir;
  std::string config;
};

TEST_F(OutsideConfigCheckTest, TheConfigurationAndEveryFolderBelowItAreRefused) {
  for (const char* rel : {"casa/Config\xC3\x91/informe.html", "casa/Config\xC3\x91/www/i.html",
                          "casa/Config\xC3\x91/www/tarjetas/i.html"}) {
    EXPECT_EQ(write(dir.path(rel)).Message, kInside) << rel;
    EXPECT_FALSE(exists(dir.path(rel))) << rel;
  }
  EXPECT_EQ(dir.listing().find("tmp-"), std::string::npos) << dir.listing();
  for (const char* rel : {"salida/i.html", "casa/i.html", "i.html"}) {
    EXPECT_FALSE(Failed(write(dir.path(rel)))) << rel;
    EXPECT_TRUE(exists(dir.path(rel))) << rel;
  }
}

TEST_F(OutsideConfigCheckTest, ALinkIntoTheConfigurationIsJudgedByWhereItLeads) {
  if (!dir.putLink("salida/enlace", config + "/www")) GTEST_SKIP() << "no links here";
  EXPECT_EQ(write(dir.path("salida/enlace/i.html")).Message, kInside);
  EXPECT_FALSE(exists(dir.path("casa/Config\xC3\x91/www/i.html")));
}

// Where the file system folds letter case (Windows, a case-insensitive folder) or Unicode forms
// (decomposed "N" + combining tilde for "Ñ"), another spelling is the configuration folder
// itself, whatever the names say.
TEST_F(OutsideConfigCheckTest, AnotherSpellingOfTheSameFolderIsTheSameFolder) {
  int folded = 0;
  for (const char* spelling : {"casa/config\xC3\xB1", "casa/ConfigN\xCC\x83"}) {
    const std::string other = dir.path(spelling);
    const Result<ObjectIdentity> same = IdentityOf(other);
    if (Failed(same.Err) || !(same.Value == IdentityOf(config).Value)) continue;
    ++folded;
    EXPECT_EQ(write(other + "/www/i.html").Message, kInside) << spelling;
    EXPECT_EQ(dir.listing().find("i.html"), std::string::npos) << dir.listing();
  }
  if (folded == 0) GTEST_SKIP() << "this file system tells every spelling apart";
}

TEST_F(OutsideConfigCheckTest, AConfigurationThatCannotBeExaminedRefusesEveryOutput) {
  const Error e =
      WriteNewFile(dir.path("salida/i.html"), "x", OutsideConfigCheck(dir.path("no-existe")));
  EXPECT_EQ(e.Message.rfind("no se puede verificar la configuración: ", 0), 0u) << e.Message;
  EXPECT_FALSE(exists(dir.path("salida/i.html")));
}

} // namespace

} // namespace corvanto
