// Resource file inspection: the SHA-256 of each existing card script and the custom element
// names it defines.
#include <algorithm>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "inventory/ascii_search.h"
#include "inventory/extended_internal.h"
#include "inventory/scan_patterns.h"

namespace {

// Scripts over this size are not inspected: card bundles are a few megabytes at most.
constexpr std::uint64_t kMaxScriptBytes = 8 * 1024 * 1024;
// Only the first matches of a file are considered, so a hostile file costs bounded work.
constexpr std::size_t kMaxDefineMatches = 100;

} // namespace

std::vector<std::string> definedElementNames(std::string_view bytes) {
  // Every match begins with this text; the pattern is only tried where it stands.
  static const AsciiFinder defineCall("customElements.define", /*ignoreCase=*/true);
  std::vector<std::string> names;
  std::size_t matches = 0;
  std::size_t pos = defineCall.find(bytes, 0);
  try {
    while (pos != std::string_view::npos && matches < kMaxDefineMatches) {
      boost::cmatch m;
      const char* first = bytes.data() + pos;
      const char* last = bytes.data() + bytes.size();
      // Anchored at the candidate: the leftmost match is at the first candidate that matches.
      if (boost::regex_search(first, last, m, defineCustomElementRE(),
                              boost::match_continuous)) {
        ++matches;
        names.emplace_back(m[1].first, m[1].second);
        pos = defineCall.find(bytes, pos + static_cast<std::size_t>(m.length(0)));
      } else {
        pos = defineCall.find(bytes, pos + 1);
      }
    }
  } catch (const std::exception&) {
    // The pattern engine gave up; the names found so far stand.
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}
