// Classification of custom integration folders: leftovers, valid integrations, broken ones.
#include <string>
#include <string_view>

#include "scan/ascii_search.h"
#include "scan/extended_internal.h"

namespace corvanto {

namespace {

// Leftovers and disabled copies are recognised by the folder name alone.
bool looksLikeLeftover(std::string_view name) {
  return LowerAscii(name) == "__macosx" || name.ends_with(".disabled") ||
         name.find(".disabled_") != std::string_view::npos || name.starts_with("_") ||
         name.find(".old") != std::string_view::npos;
}

} // namespace

bool hasConfiguredDomain(const Snapshot& s, const std::string& domain) {
  for (const auto& [id, entry] : s.ConfigEntries) {
    if (entry.Domain == domain) return true;
  }
  return false;
}

std::string classifyComponent(const std::string& name, const Snapshot& s, const Component& c) {
  if (looksLikeLeftover(name)) return std::string(kClassLeftover);
  if (c.Manifest && c.Init && c.Domain == name && c.Error.empty()) return std::string(kClassValid);
  if (hasConfiguredDomain(s, name)) return std::string(kClassIncompleteConfigured);
  if (c.Manifest && c.Init) return std::string(kClassNeedsReview);
  return std::string(kClassUnidentified);
}

} // namespace corvanto
