// The output-location rules on the real Windows platform: final paths from the system, drive
// types, and refusals on real folders.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "paths/output_rules.h"
#include "paths/output_rules_internal.h"
#include "paths/path_platform.h"
#include "support/config_dir.h"

namespace corvanto {

using testing_support::ConfigDir;

namespace {

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// A drive letter with nothing behind it, or 0 when every letter is in use.
char unusedDriveLetter() {
  const DWORD used = GetLogicalDrives();
  for (char letter = 'Q'; letter <= 'Y'; ++letter)
    if ((used & (1u << (letter - 'A'))) == 0) return letter;
  return 0;
}

} // namespace

TEST(RealPathPlatform, ResolvesAFolderToItsFinalOrdinaryPath) {
  ConfigDir d;
  d.mkdirs("Datos/Sub");
  const Result<std::string> root = resolvedDirectory(d.root(), realPathPlatform());
  ASSERT_FALSE(Failed(root.Err)) << root.Err.Message;
  // The system's extended form is turned back into a drive-letter path.
  ASSERT_GE(root.Value.size(), 3u);
  EXPECT_EQ(root.Value.substr(1, 2), ":\\") << root.Value;

  // Forward slashes, "." and ".." and another letter case all name the same folder.
  const std::string odd = d.root() + "/datos/./x/../SUB";
  const Result<std::string> sub = resolvedDirectory(odd, realPathPlatform());
  ASSERT_FALSE(Failed(sub.Err)) << sub.Err.Message;
  EXPECT_EQ(upper(sub.Value), upper(root.Value + "\\Datos\\Sub"));
}

TEST(RealPathPlatform, MissingFolderIsTheSystemError) {
  ConfigDir d;
  const Result<std::string> r = resolvedDirectory(d.path("no-existe"), realPathPlatform());
  EXPECT_TRUE(Failed(r.Err));
  EXPECT_FALSE(r.Err.Message.empty());
}

TEST(RealPathPlatform, DriveTypesComeFromTheSystem) {
  ConfigDir d;
  const std::string volume = d.root().substr(0, 3);
  const Result<unsigned> fixed = realPathPlatform().DriveType(volume, d.root());
  ASSERT_FALSE(Failed(fixed.Err)) << fixed.Err.Message;
  EXPECT_EQ(fixed.Value, kDriveFixed) << volume;

  const char letter = unusedDriveLetter();
  if (letter == 0) GTEST_SKIP() << "every drive letter is in use";
  const std::string absent = std::string(1, letter) + ":\\";
  const Result<unsigned> none = realPathPlatform().DriveType(absent, absent);
  ASSERT_FALSE(Failed(none.Err)) << none.Err.Message;
  EXPECT_EQ(none.Value, kDriveNoRootDir) << absent;
}

TEST(RealPathPlatform, HostIdentityIsAvailable) {
  const Result<std::string> host = realPathPlatform().HostName();
  ASSERT_FALSE(Failed(host.Err)) << host.Err.Message;
  EXPECT_FALSE(host.Value.empty());
  const Result<std::vector<IpAddress>> addresses = realPathPlatform().LocalAddresses();
  EXPECT_FALSE(Failed(addresses.Err)) << addresses.Err.Message;
}

TEST(CheckOutputOutsideConfigOnRealFolders, AllowsANewFileOutsideTheConfiguration) {
  ConfigDir config;
  config.minimalConfig();
  ConfigDir out;
  const Error e = CheckOutputOutsideConfig(out.path("informe.html"), config.root());
  EXPECT_FALSE(Failed(e)) << e.Message;
}

TEST(CheckOutputOutsideConfigOnRealFolders, RefusesInsideTheConfigurationUnderAnyName) {
  ConfigDir config;
  config.minimalConfig().mkdirs("www");
  const std::string inside = "guarda el resultado fuera de la configuración de Home Assistant";
  EXPECT_EQ(CheckOutputOutsideConfig(config.path("informe.html"), config.root()).Message, inside);
  EXPECT_EQ(CheckOutputOutsideConfig(config.path("www/informe.html"), config.root()).Message,
            inside);
  // The same folders named with another letter case and separator are still the same folder.
  EXPECT_EQ(
      CheckOutputOutsideConfig(upper(config.root()) + "/WWW/informe.html", config.root()).Message,
      inside);
}

TEST(CheckOutputOutsideConfigOnRealFolders, RefusesAnExistingFile) {
  ConfigDir config;
  config.minimalConfig();
  ConfigDir out;
  out.put("informe.html", "<html>");
  EXPECT_EQ(CheckOutputOutsideConfig(out.path("informe.html"), config.root()).Message,
            "el archivo ya existe; elige otro nombre");
}

TEST(CheckOutputOutsideConfigOnRealFolders, RefusesADriveThatIsNotThere) {
  ConfigDir config;
  config.minimalConfig();
  const char letter = unusedDriveLetter();
  if (letter == 0) GTEST_SKIP() << "every drive letter is in use";
  const Error e =
      CheckOutputOutsideConfig(std::string(1, letter) + ":\\informe.html", config.root());
  // The folder that would hold the file cannot be resolved; the system's reason follows.
  EXPECT_EQ(e.Message.rfind("no se puede verificar el destino: ", 0), 0u) << e.Message;
}

} // namespace corvanto
