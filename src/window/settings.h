// What the window remembers between runs: the configuration folder of the last action that
// completed, in the user's part of the registry. Nothing else is kept there.
#pragma once

#include <string>

namespace corvanto {

// The key under HKEY_CURRENT_USER that holds the window's settings.
inline constexpr const wchar_t* kSettingsKey = L"Software\\QuillmereHub\\Corvanto";

// The remembered configuration folder; empty when none was remembered or it cannot be read.
std::string RememberedFolder(const std::wstring& key = kSettingsKey);

// Remembers `folder` for the next run; false when the registry refused it (the window then simply
// forgets it).
bool RememberFolder(const std::string& folder, const std::wstring& key = kSettingsKey);

} // namespace corvanto
