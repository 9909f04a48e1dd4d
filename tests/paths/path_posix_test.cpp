// The output-location rules on this system's real file systems.
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/vfs.h>
#include <system_error>

#include "base/system_error_text.h"
#include "paths/output_rules.h"
#include "paths/output_rules_internal.h"
#include "paths/path_platform.h"
#include "support/config_dir.h"

namespace corvanto {

namespace {

namespace fs = std::filesystem;
using testing_support::ConfigDir;

// Message CheckOutputOutsideConfig gives when the output lands inside the configuration folder;
// the tests compare it exactly, so a change to the text must be made here too.
const std::string kInside = "guarda el resultado fuera de la configuración de Home Assistant";

// Builds the expected drive-Z form of an absolute POSIX path by putting "Z:" in front and turning
// each '/' into '\', e.g. "/tmp/a" becomes "Z:\tmp\a"; no other character is touched.
std::string shown(const std::string& posixPath) {
  std::string out = "Z:";
  for (char c : posixPath)
    out.push_back(c == '/' ? '\\' : c);
  return out;
}

// A temporary folder holding a configuration folder "real/config" reached also through the link
// "link" -> "real", and a folder "out" beside them.
class PosixPlatform : public ::testing::Test {
protected:
  // Lays out the tree and both directory links, then skips every test of the fixture unless the
  // resolved temporary folder is reported as a fixed drive, which the checks under test expect.
  void SetUp() override {
    dir.minimalConfig(); // files at the top only mark the folder as a test folder
    dir.mkdirs("real/config/www").mkdirs("out").put("real/config/configuration.yaml", "x\n");
    std::error_code ec;
    // A relative link target is taken from the folder holding the link, so "link" reaches the
    // sibling "real" wherever the temporary folder is.
    fs::create_directory_symlink("real", dir.path("link"), ec);
    ASSERT_FALSE(ec) << ec.message();
    // to-www points inside the configuration, so a path through it lands there without naming
    // real/config.
    fs::create_directory_symlink("real/config/www", dir.path("to-www"), ec);
    ASSERT_FALSE(ec) << ec.message();
    const Result<unsigned> type = realPathPlatform().DriveType("Z:\\", resolved(dir.root()));
    if (type.Value != kDriveFixed) GTEST_SKIP() << "the temporary folder is not on a fixed disk";
  }

  // Resolves p through the real platform into its drive-Z form; a failure is only a non-fatal
  // expectation, and Value is returned anyway, so the caller's comparison fails as well.
  static std::string resolved(const std::string& p) {
    const Result<std::string> r = resolvedDirectory(p, realPathPlatform());
    EXPECT_FALSE(Failed(r.Err)) << r.Err.Message;
    return r.Value;
  }

  ConfigDir dir;
};

// The configuration is named through the link while outputs use the real path, and the other way
// round through to-www; each must still be judged inside by target.
TEST_F(PosixPlatform, ConfigurationThroughALinkIsComparedByItsTarget) {
  const std::string config = dir.path("link/config");
  EXPECT_EQ(CheckOutputOutsideConfig(dir.path("real/config/x.html"), config).Message, kInside);
  EXPECT_EQ(CheckOutputOutsideConfig(dir.path("real/config/www/x.html"), config).Message, kInside);
  EXPECT_EQ(CheckOutputOutsideConfig(dir.path("to-www/x.html"), dir.path("real/config")).Message,
            kInside);
  // out and real/x.html are beside or above config, so a folder that merely contains the
  // configuration is not inside it.
  EXPECT_FALSE(Failed(CheckOutputOutsideConfig(dir.path("out/x.html"), config)));
  EXPECT_FALSE(Failed(CheckOutputOutsideConfig(dir.path("real/x.html"), config)));
}

TEST_F(PosixPlatform, DotDotAfterALinkIsTakenFromTheLinkTarget) {
  // The kernel reads to-www/.. as real/config, not as the folder holding the link.
  EXPECT_EQ(CheckOutputOutsideConfig(dir.path("to-www/../x.html"), dir.path("real/config")).Message,
            kInside);
  // out/../out comes back to out, outside the configuration, so a .. step alone is not taken as
  // leaving a folder.
  EXPECT_FALSE(
      Failed(CheckOutputOutsideConfig(dir.path("out/../out/x.html"), dir.path("real/config"))));
}

// The existing file is reported even though the configuration "/gone" does not exist, so it is
// checked first; an existing folder (link) counts as an existing file. A missing output folder and
// a missing configuration give different prefixes before the ENOENT text.
TEST_F(PosixPlatform, ExistingFileAndMissingFolder) {
  EXPECT_EQ(CheckOutputOutsideConfig(dir.path("real/config/configuration.yaml"), "/gone").Message,
            "el archivo ya existe; elige otro nombre");
  EXPECT_EQ(CheckOutputOutsideConfig(dir.path("link"), dir.path("real/config")).Message,
            "el archivo ya existe; elige otro nombre");
  EXPECT_EQ(CheckOutputOutsideConfig(dir.path("gone/x.html"), dir.path("real/config")).Message,
            "no se puede verificar el destino: " + ErrnoText(ENOENT));
  EXPECT_EQ(CheckOutputOutsideConfig(dir.path("out/x.html"), dir.path("gone")).Message,
            "no se puede verificar la configuración: " + ErrnoText(ENOENT));
}

// A backslash or an embedded NUL cannot be carried into the Windows-shaped form, so each is
// refused with its own message; the explicit length 4 keeps the NUL inside the string.
TEST_F(PosixPlatform, PathsThatCannotBeShownInWindowsShapeFail) {
  EXPECT_EQ(CheckOutputOutsideConfig(dir.path("out/a\\b.html"), dir.path("real/config")).Message,
            "la ruta contiene una barra invertida (\\)");
  EXPECT_EQ(
      CheckOutputOutsideConfig(dir.path("out") + std::string("/x\0y", 4), dir.path("real/config"))
          .Message,
      "la ruta contiene un carácter nulo");
}

// Both the trailing slash and the www/.. step must collapse onto the canonical real/config,
// compared in the drive-Z form made by shown.
TEST_F(PosixPlatform, ResolvedFolderIsTheRealPathOnDriveZ) {
  std::error_code ec;
  const fs::path real = fs::canonical(dir.path("real/config"), ec);
  ASSERT_FALSE(ec);
  EXPECT_EQ(resolved(dir.path("link/config/")), shown(real.string()));
  EXPECT_EQ(resolved(dir.path("link/config/www/..")), shown(real.string()));
}

// Needs a host name and at least one local address that isLoopback accepts; the OR over all
// addresses makes their order irrelevant.
TEST(PosixHost, NameAndAddressesIncludeLoopback) {
  const Result<std::string> host = realPathPlatform().HostName();
  ASSERT_FALSE(Failed(host.Err)) << host.Err.Message;
  EXPECT_FALSE(host.Value.empty());
  const Result<std::vector<IpAddress>> addresses = realPathPlatform().LocalAddresses();
  ASSERT_FALSE(Failed(addresses.Err)) << addresses.Err.Message;
  bool loopback = false;
  for (const IpAddress& ip : addresses.Value)
    loopback = loopback || isLoopback(ip);
  EXPECT_TRUE(loopback);
}

// Runs only where /dev/shm is tmpfs, judged by statfs against the tmpfs constant; an output in a
// fresh folder there must be refused as not a fixed local disk.
TEST(PosixDisks, RamDiskIsNotAFixedDisk) {
  struct statfs st {};
  constexpr long kTmpfsMagic = 0x01021994;
  if (::statfs("/dev/shm", &st) != 0 || static_cast<long>(st.f_type) != kTmpfsMagic)
    GTEST_SKIP() << "/dev/shm is not a RAM disk here";
  char name[] = "/dev/shm/corvanto-test-XXXXXX";
  if (::mkdtemp(name) == nullptr) GTEST_SKIP() << "cannot make a folder in /dev/shm";
  ConfigDir config;
  // The error is kept before removal so the folder is removed even when the expectation fails;
  // removal errors land in ec and are ignored.
  const Error e = CheckOutputOutsideConfig(std::string(name) + "/x.html", config.root());
  std::error_code ec;
  fs::remove(name, ec);
  EXPECT_EQ(e.Message, "solo se admiten discos locales fijos para guardar resultados");
}

} // namespace

} // namespace corvanto
