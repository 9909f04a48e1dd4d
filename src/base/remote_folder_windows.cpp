// Whether a folder is on a network share, from the type of the drive that holds it.
// Only Win32 calls and their UTF-8/UTF-16 conversion live here; no rule is decided in this file.
#include "base/remote_folder.h"

#include <windows.h>

#include <string_view>
#include <vector>

#include "base/long_path_windows.h"

namespace corvanto {

namespace {

// The buffer GetVolumePathNameW fills: the longest path the system handles, in UTF-16 units.
constexpr DWORD kVolumePathUnits = 32768;

} // namespace

bool FolderIsRemote(const std::string& path) {
  if (path.find('\0') != std::string::npos) return false;
  const std::wstring w = LongPathW(path);
  std::vector<wchar_t> volume(kVolumePathUnits);
  if (!GetVolumePathNameW(w.c_str(), volume.data(), kVolumePathUnits)) return false;
  const std::wstring_view root(volume.data());
  // A share named by its server (\\server\share\, \\?\UNC\server\share\) or a drive letter mapped
  // to one.
  if (root.starts_with(L"\\\\?\\UNC\\")) return true;
  if (root.starts_with(L"\\\\") && !root.starts_with(L"\\\\?\\")) return true;
  return GetDriveTypeW(volume.data()) == DRIVE_REMOTE;
}

} // namespace corvanto
