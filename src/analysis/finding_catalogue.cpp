// Filling a catalogue entry's patterns with the details a rule supplies.
#include "analysis/finding_catalogue.h"

namespace corvanto {

namespace {

// `pattern` with each placeholder "{n}" replaced by the n-th detail. Details are inserted as
// they are and never read again for placeholders, so a name holding "{1}" stays unchanged.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> details) {
  std::string out;
  out.reserve(pattern.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (const int n = PlaceholderAt(pattern, i); n != 0) {
      if (static_cast<std::size_t>(n) <= details.size()) out += details.begin()[n - 1];
      i += 2;
      continue;
    }
    out += pattern[i];
  }
  return out;
}

} // namespace

Finding fillFinding(const FindingEntry& entry, std::initializer_list<std::string_view> details) {
  return Finding{entry.Level,
                 fill(entry.Code, details),
                 fill(entry.Title, details),
                 fill(entry.Detail, details),
                 fill(entry.Action, details),
                 entry.AlreadyBefore};
}

} // namespace corvanto
