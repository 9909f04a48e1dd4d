// The one Windows path grammar, as plain string functions, so the scan's folder text and the
// output-location rules read paths alike on every host: drive letters ("C:"), UNC shares
// ("\\server\share"), both separators.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace corvanto {

namespace winpath {

// '\' or '/'.
bool IsSeparator(char c);

// The leading volume: "C:" for a drive-letter path, "\\server\share" for a UNC path (as spelled,
// separators kept; "\\server" when the share is missing), "" otherwise.
std::string_view VolumeName(std::string_view p);

// The shortest equivalent path, lexically: separators become '\' and repeated ones collapse, "."
// elements go, ".." removes the element before it (at a root it is dropped), and a trailing
// separator is dropped except at a root. An empty result is "." ("C:." on a bare drive). A
// relative result whose first element reads as a drive keeps a leading ".\" (".\C:"), so it never
// turns into a volume path; cleaning a cleaned path changes nothing.
std::string Clean(std::string_view p);

// Everything but the last element, cleaned; a root stays itself ("C:\" for "C:\x" and "C:\").
std::string Dir(std::string_view p);

// The path of `target` relative to `base`, both cleaned first, with volume names and elements
// compared ignoring letter case: "." for the same folder, "..\x" for a sibling. Fails when the two
// lie on different volumes, when one is rooted and the other is not, or when `base` keeps ".."
// elements that cannot be undone.
Result<std::string> Rel(std::string_view base, std::string_view target);

// The ordinary form of a final path as the system reports it: "\\?\C:\x" becomes "C:\x" and
// "\\?\UNC\server\share" (the "UNC" in any letter case) becomes "\\server\share". Other text is
// returned unchanged; nothing is cleaned.
std::string FromFinalPathForm(std::string_view p);

} // namespace winpath

} // namespace corvanto
