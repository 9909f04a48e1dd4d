// The one escape applied to every value inserted into the report page.
#pragma once

#include <string>
#include <string_view>

namespace corvanto {

// Appends `text` to `out` made safe for element text and for double-quoted attribute values:
// & < > " ' + become character references and NUL becomes U+FFFD; every other byte is copied.
void AppendEscapedHTML(std::string& out, std::string_view text);

} // namespace corvanto
