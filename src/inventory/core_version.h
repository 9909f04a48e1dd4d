// The one question asked of a Home Assistant version text: is it the release that ships the
// built-in Marketplace (2026.11) or a later one. The flows refuse folders by it and the analysis
// judges what the move changed by it.
#pragma once

#include <string_view>

namespace corvanto {

// Whether a Home Assistant version text is 2026.11 or later. `known` is false (and `newer` with
// it) when the text does not start with two numbers.
struct VersionCheck {
  bool newer = false;
  bool known = false;
};
VersionCheck versionIsNewer(std::string_view s);

} // namespace corvanto
