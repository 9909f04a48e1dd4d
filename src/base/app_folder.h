// The application folder: where the captured inventories and their copies are kept, inside the
// per-user data folder (LOCALAPPDATA, base/host.h).
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace corvanto {

// The levels of the application folder below the per-user data folder, outermost first; each is
// created on its own when missing.
inline constexpr std::array<std::string_view, 2> kApplicationFolderLevels = {"QuillmereHub",
                                                                             "Corvanto"};

// The application folder inside `dataRoot`: the levels joined by the platform separator and the
// result cleaned (a trailing separator of `dataRoot` disappears). Only the text is formed; nothing
// is examined or created.
std::string ApplicationFolder(std::string_view dataRoot);

} // namespace corvanto
