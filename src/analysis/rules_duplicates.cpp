// Duplicate resource rules: JavaScript dashboard resources that may be loaded twice, by custom
// element, by file name and by content.
#include <algorithm>

#include "analysis/finding_catalogue.h"
#include "analysis/internal.h"
#include "base/ascii.h"

namespace corvanto {

namespace {

using UrlIndex = std::map<std::string, std::vector<std::string>>;

// Only registered JavaScript resources whose file exists can be loaded twice.
bool takesPart(const Resource& r) {
  return r.Registered && r.Exists && EndsWithFoldAscii(r.Path, ".js");
}

// The last element of a path, after the last slash or backslash.
std::string lastElement(const std::string& path) {
  const auto cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace

std::vector<std::string> uniqueStrings(std::vector<std::string> list) {
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
  return list;
}

bool duplicateByElementURL(const std::vector<std::string>& urls, const UrlIndex& byElement) {
  const std::vector<std::string> wanted = uniqueStrings(urls);
  for (const auto& [element, list] : byElement) {
    const std::vector<std::string> have = uniqueStrings(list);
    if (have.size() < 2) continue;
    if (std::includes(have.begin(), have.end(), wanted.begin(), wanted.end())) return true;
  }
  return false;
}

void ruleDuplicateResources(const Snapshot& after, std::vector<Finding>& out) {
  UrlIndex byElement, byContent, byFileName;
  for (const Resource& r : after.Resources) {
    if (!takesPart(r)) continue;
    for (const std::string& element : r.ElementNames)
      byElement[element].push_back(r.URL);
    if (!r.FileHash.empty()) byContent[r.FileHash].push_back(r.URL);
    byFileName[LowerAscii(lastElement(r.Path))].push_back(r.URL);
  }

  // Every index is a std::map, so keys are visited in ascending byte order.
  for (const auto& [element, list] : byElement) {
    const std::vector<std::string> urls = uniqueStrings(list);
    if (urls.size() < 2) continue;
    const bool vacuum = LowerAscii(joined(urls, " ")).find("vacuum-card") != std::string::npos;
    out.push_back(vacuum ? makeFinding<kDuplicateVacuumCard>(joined(urls, " y "))
                         : makeFinding<kDuplicateCustomElement>(joined(urls, " y "), element));
  }
  for (const auto& [name, list] : byFileName) {
    const std::vector<std::string> urls = uniqueStrings(list);
    if (urls.size() < 2 || duplicateByElementURL(urls, byElement)) continue;
    out.push_back(makeFinding<kPossibleDuplicateScript>(joined(urls, " y "), name));
  }
  for (const auto& [hash, list] : byContent) {
    const std::vector<std::string> urls = uniqueStrings(list);
    if (urls.size() < 2 || duplicateByElementURL(urls, byElement)) continue;
    out.push_back(makeFinding<kIdenticalJsResources>(joined(urls, " y ")));
  }
}

} // namespace corvanto
