// What Windows reads from the two program files without running them: the version information
// shown in a file's properties and the application manifest the loader applies (themed
// controls, no elevation, Windows 10/11, crisp scaling for the window).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "base/version.h"

namespace corvanto {
namespace {

// One string of the Spanish (Unicode) block of a file's version information; empty when absent.
std::string versionString(const std::vector<char>& info, const wchar_t* name) {
  const std::wstring key = std::wstring(L"\\StringFileInfo\\0C0A04B0\\") + name;
  void* value = nullptr;
  UINT chars = 0;
  if (!VerQueryValueW(info.data(), key.c_str(), &value, &chars) || chars == 0) return "";
  return Utf8FromWide(std::wstring(static_cast<const wchar_t*>(value), chars - 1));
}

std::vector<char> versionInfo(const std::wstring& file) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
  std::vector<char> info(size);
  if (size == 0 || !GetFileVersionInfoW(file.c_str(), 0, size, info.data())) info.clear();
  return info;
}

// The manifest the loader applies when it creates the process (resource 1 of type 24).
std::string manifestOf(const std::wstring& file) {
  const HMODULE module = LoadLibraryExW(file.c_str(), nullptr,
                                        LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module == nullptr) return "";
  std::string text;
  if (const HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
    const HGLOBAL data = LoadResource(module, res);
    const auto* bytes = static_cast<const char*>(LockResource(data));
    if (bytes != nullptr) text.assign(bytes, SizeofResource(module, res));
  }
  FreeLibrary(module);
  return text;
}

// The sizes, in pixels, of the images of the icon group `id` (256 is written 0 there); empty when
// the file has no such group. Every image the group names must be in the file.
std::vector<int> iconSizes(const std::wstring& file, WORD id) {
  const HMODULE module = LoadLibraryExW(file.c_str(), nullptr,
                                        LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module == nullptr) return {};
  std::vector<int> sizes;
  if (const HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(14))) {
    const auto* group = static_cast<const unsigned char*>(LockResource(LoadResource(module, res)));
    const DWORD bytes = SizeofResource(module, res);
    // The group: three 16-bit fields (the count last), then one 14-byte entry per image: width,
    // height, colours, reserved, planes, bits, size (32 bits) and the image's id (16 bits).
    const unsigned count = bytes >= 6 && group != nullptr ? group[4] | (group[5] << 8) : 0;
    for (unsigned i = 0; i < count && 6 + 14 * (i + 1) <= bytes; ++i) {
      const unsigned char* entry = group + 6 + 14 * i;
      const WORD image = static_cast<WORD>(entry[12] | (entry[13] << 8));
      if (FindResourceW(module, MAKEINTRESOURCEW(image), MAKEINTRESOURCEW(3)) == nullptr) {
        sizes.push_back(-1);
        continue;
      }
      sizes.push_back(entry[0] == 0 ? 256 : entry[0]);
    }
  }
  FreeLibrary(module);
  return sizes;
}

struct Program {
  const char* Path;
  const char* FileName;
  bool Window;
};

const Program kPrograms[] = {
    {CORVANTO_WINDOW_EXE, "Corvanto.exe", true},
    {CORVANTO_CONSOLE_EXE, "corvanto-cli.exe", false},
};

TEST(ProgramResources, VersionInformationNamesTheProductAndItsVersion) {
  const std::string version = kToolVersion;
  // The numeric version is the leading "major.minor.patch" of the version text.
  const std::string numeric = version.substr(0, version.find('-'));
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.Path);
    const std::vector<char> info = versionInfo(WideFromUtf8(p.Path));
    ASSERT_FALSE(info.empty()) << "no version information";
    EXPECT_EQ(versionString(info, L"ProductName"), "Corvanto");
    EXPECT_EQ(versionString(info, L"CompanyName"), "Quillmere Hub");
    EXPECT_EQ(versionString(info, L"ProductVersion"), version);
    EXPECT_EQ(versionString(info, L"FileVersion"), numeric);
    EXPECT_EQ(versionString(info, L"OriginalFilename"), p.FileName);
    EXPECT_NE(versionString(info, L"FileDescription").find("Corvanto"), std::string::npos);

    // The numbers Windows compares (installers, the file's properties) say the same version.
    void* fixedPtr = nullptr;
    UINT size = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", &fixedPtr, &size));
    ASSERT_GE(size, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(fixedPtr);
    const std::string fromNumbers = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                                    std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                                    std::to_string(HIWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(fromNumbers, numeric);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ((fixed->dwFileFlags & VS_FF_PRERELEASE) != 0, version != numeric);
  }
}

TEST(ProgramResources, ManifestAsksForNoElevationAndNamesWindows10And11) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.Path);
    const std::string manifest = manifestOf(WideFromUtf8(p.Path));
    ASSERT_FALSE(manifest.empty()) << "no application manifest";
    EXPECT_NE(manifest.find(R"(level="asInvoker")"), std::string::npos);
    EXPECT_NE(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string::npos);
    // Only the window needs visual styles and its own scaling.
    const bool themed =
        manifest.find(R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")") !=
        std::string::npos;
    EXPECT_EQ(themed, p.Window);
    const bool perMonitor =
        manifest.find(">PerMonitorV2, System</dpiAwareness>") != std::string::npos &&
        manifest.find(">true</dpiAware>") != std::string::npos;
    EXPECT_EQ(perMonitor, p.Window);
  }
}

// Explorer shows the first icon group of a program file; the window takes the same one.
TEST(ProgramResources, BothProgramsCarryTheIconAtTheSizesWindowsShows) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.Path);
    EXPECT_EQ(iconSizes(WideFromUtf8(p.Path), 1), (std::vector<int>{16, 24, 32, 48, 256}));
  }
}

} // namespace
} // namespace corvanto
