// What the page's first block, "Qué hacer ahora", lists: the errors and warnings of a report,
// most serious first, each with the guide that shows how to check it where the report has one.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/report.h"

namespace corvanto {

struct NextStep {
  std::size_t FindingIndex = 0;       // the finding's position in the report's list
  const ManualCheck* Guide = nullptr; // the guide to follow, or none
};

// The errors, then the warnings of `r`, each level in the order of the report's list.
std::vector<NextStep> NextStepsOf(const Report& r);

// The guide of `r` that shows, step by step, how to check what finding `f` reports: the guide
// of the same resource, card folder or integration, or the one guide of the subject (the vacuum
// card, the Telegram references, Marketplace and its repairs). Null when the report has none.
const ManualCheck* GuideForFinding(const Report& r, const Finding& f);

// The details a catalogue pattern ("No se encuentra {1} anterior: {2}") holds in `text` made
// from it, in the order of their numbers; nothing when the text was not made from the pattern.
// A detail takes as little text as it can, the last one the rest.
std::optional<std::vector<std::string>> DetailsFromPattern(std::string_view pattern,
                                                           std::string_view text);

} // namespace corvanto
