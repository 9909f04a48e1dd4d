// Repositories named by a repair issue of the store: the scan keeps them and the analysis matches
// removed ones against the repairs, by the same test.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/ascii.h"
#include "inventory/inventory.h"

namespace corvanto {

namespace {

// Whether `id` stands in `text` as a whole number (no ASCII digit right before or after it).
bool containsWholeNumber(std::string_view text, std::string_view id) {
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  for (std::size_t pos = text.find(id); pos != std::string_view::npos;
       pos = text.find(id, pos + 1)) {
    const bool digitBefore = pos > 0 && isDigit(text[pos - 1]);
    const std::size_t end = pos + id.size();
    const bool digitAfter = end < text.size() && isDigit(text[end]);
    if (!digitBefore && !digitAfter) return true;
  }
  return false;
}

} // namespace

bool repositoryInRepairs(const Repository& r, const std::vector<Repair>& repairs) {
  const std::string fullName = LowerAscii(r.FullName);
  for (const Repair& repair : repairs) {
    if (repair.Domain != "marketplace" && repair.Domain != "hacs") continue;
    const std::string issue = LowerAscii(repair.ID);
    if (!fullName.empty() && issue.find(fullName) != std::string::npos) return true;
    if (!r.ID.empty() &&
        (issue.starts_with("removed_") || issue.starts_with("repository_removed_")) &&
        containsWholeNumber(issue, r.ID))
      return true;
  }
  return false;
}

} // namespace corvanto
