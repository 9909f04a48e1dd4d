// The errors and warnings of a report with the guides that explain them.
#include "html/next_steps.h"

#include <algorithm>
#include <functional>

#include "analysis/finding_catalogue.h"

namespace corvanto {

namespace {

// Matches pattern[p..] against text[t..], filling `details` by number; false when no split fits.
bool matchFrom(std::string_view pattern, std::size_t p, std::string_view text, std::size_t t,
               std::vector<std::string>& details) {
  // Walks the pattern one character at a time. A literal character must equal the text's
  // character, and a placeholder hands the rest of the text to the recursive search below.
  while (p < pattern.size()) {
    // A placeholder spans three pattern characters, as "{1}" does, so the rest of the pattern
    // resumes at p + 3.
    if (const int n = PlaceholderAt(pattern, p); n != 0) {
      // The shortest detail that lets the rest match, so literal text after it anchors it.
      for (std::size_t end = t; end <= text.size(); ++end) {
        // Trying ends from t upward gives each detail the shortest text that lets the rest match.
        // With "No se encuentra {1} anterior: {2}" against "No se encuentra script anterior: luz",
        // {1} grows to "script", where " anterior: " then matches. {2} has nothing after it, so it
        // can only end at the end of the text and takes "luz".
        if (matchFrom(pattern, p + 3, text, end, details)) {
          // Deeper calls have already stored later placeholders, so the vector may be shorter than
          // n. Resizing leaves any number that never appears as an empty string.
          if (details.size() < static_cast<std::size_t>(n))
            details.resize(static_cast<std::size_t>(n));
          details[static_cast<std::size_t>(n) - 1] = std::string(text.substr(t, end - t));
          return true;
        }
      }
      return false;
    }
    if (t >= text.size() || pattern[p] != text[t]) return false;
    ++p;
    ++t;
  }
  // The pattern is used up, so it matched only if the text is used up too.
  return t == text.size();
}

// Detail `n` (from 1) of `text` made from `pattern`; empty when it does not match.
std::string detail(std::string_view pattern, std::string_view text, std::size_t n) {
  const auto details = DetailsFromPattern(pattern, text);
  // Text that does not fit the pattern, or holds fewer than n details, gives the empty string,
  // which callers take as meaning no guide.
  return details && details->size() >= n ? (*details)[n - 1] : std::string();
}

// Returns the first guide of the kind in report order. An empty name accepts any guide of that
// kind.
const ManualCheck* guide(const Report& r, GuideKind kind, std::string_view name = {}) {
  const auto it = std::find_if(r.ManualChecks.begin(), r.ManualChecks.end(), [&](const auto& g) {
    return g.Kind == kind && (name.empty() || g.Name == name);
  });
  return it == r.ManualChecks.end() ? nullptr : &*it;
}

// The guide "Marketplace y reparaciones" of every report.
constexpr std::string_view kMarketplaceGuide = "Marketplace y reparaciones";

} // namespace

std::optional<std::vector<std::string>> DetailsFromPattern(std::string_view pattern,
                                                           std::string_view text) {
  std::vector<std::string> details;
  if (!matchFrom(pattern, 0, text, 0, details)) return std::nullopt;
  return details;
}

const ManualCheck* GuideForFinding(const Report& r, const Finding& f) {
  const std::string_view code = f.Code;
  if (code == kMissingResource.Code) {
    return guide(r, GuideKind::MissingResource, f.Detail);
  }
  // This code is matched as a pattern, so the finding's code may carry details. The guide's name
  // is the second detail of the finding's title.
  if (DetailsFromPattern(kMissingBefore.Code, code)) {
    const std::string name = detail(kMissingBefore.Title, f.Title, 2);
    return name.empty() ? nullptr : guide(r, GuideKind::PossibleLoss, name);
  }
  if (code == kPriorActiveComponentMissing.Code) {
    const std::string name = detail(kPriorActiveComponentMissing.Title, f.Title, 1);
    return name.empty() ? nullptr : guide(r, GuideKind::PossibleLoss, name);
  }
  if (code == kJsFileChanged.Code) {
    // With no '/', find gives npos and the whole Detail is the folder. A Detail that is empty or
    // starts with '/' gives an empty folder, and so no guide.
    const std::string folder = f.Detail.substr(0, f.Detail.find('/'));
    return folder.empty() ? nullptr : guide(r, GuideKind::CardOrResource, folder);
  }
  if (code == kRuntimeVacuumDuplicate.Code ||
      (code == kDuplicateVacuumCard.Code && f.Title == kDuplicateVacuumCard.Title)) {
    return guide(r, GuideKind::BrowserCard);
  }
  if (code == kTelegramObsoleteNotify.Code || code == kTelegramLegacyPlatform.Code ||
      code == kRuntimeTelegramFailure.Code) {
    return guide(r, GuideKind::Notifications);
  }
  if (code == kOldHacsEntry.Code || code == kOldHacsFolder.Code ||
      code == kMarketplaceRepairsReview.Code) {
    return guide(r, GuideKind::System, kMarketplaceGuide);
  }
  return nullptr;
}

std::vector<NextStep> NextStepsOf(const Report& r) {
  std::vector<NextStep> steps;
  // Two passes keep errors before warnings and each level in list order, and findings of any other
  // level are never listed. Findings [Warning, Error, Info, Error] give indices 1, 3, 0.
  for (const Level level : {Level::Error, Level::Warning}) {
    for (std::size_t i = 0; i < r.Findings.size(); ++i) {
      if (r.Findings[i].Level == level) steps.push_back({i, GuideForFinding(r, r.Findings[i])});
    }
  }
  return steps;
}

} // namespace corvanto
