// The one escape applied to every value inserted into the report page.
#pragma once

#include <string>
#include <string_view>

namespace corvanto {

// Appends `text` to `out` made safe for element text and for double-quoted attribute values:
// & < > " ' + become character references and NUL becomes U+FFFD; every other byte is copied.
void AppendEscapedHTML(std::string& out, std::string_view text);

// Whether valid UTF-8 `text` holds a character that changes the direction of the text around it:
// a bidirectional control (marks, embeddings, overrides, isolates) or a right-to-left letter.
bool NeedsBidiIsolation(std::string_view text);

} // namespace corvanto
