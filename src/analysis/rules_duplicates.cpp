// Duplicate resource rules: JavaScript dashboard resources that may be loaded twice, by custom
// element, by file name and by content.
#include <algorithm>
#include <set>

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

// The names a resource defines unconditionally. A name defined only when it is still free
// (customElements.get(...) || customElements.define(...)) cannot clash: the second load skips it.
std::vector<std::string> unguardedNames(const Resource& r) {
  std::vector<std::string> names;
  for (const std::string& name : r.ElementNames) {
    if (std::find(r.GuardedElementNames.begin(), r.GuardedElementNames.end(), name) ==
        r.GuardedElementNames.end())
      names.push_back(name);
  }
  return names;
}

struct Indexes {
  UrlIndex ByElement, ByContent, ByFileName;
};

Indexes indexesOf(const Snapshot& s) {
  Indexes x;
  for (const Resource& r : s.Resources) {
    if (!takesPart(r)) continue;
    for (const std::string& element : unguardedNames(r))
      x.ByElement[element].push_back(r.URL);
    if (!r.FileHash.empty()) x.ByContent[r.FileHash].push_back(r.URL);
    x.ByFileName[LowerAscii(lastElement(r.Path))].push_back(r.URL);
  }
  return x;
}

// Whether `key` of `index` held two distinct URLs or more.
bool heldTwice(const UrlIndex& index, const std::string& key) {
  const auto it = index.find(key);
  return it != index.end() && uniqueStrings(it->second).size() >= 2;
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

void ruleDuplicateResources(const Snapshot& after, const Snapshot* before,
                            std::vector<Finding>& out) {
  const Indexes now = indexesOf(after);
  const Indexes then = before != nullptr ? indexesOf(*before) : Indexes{};
  const UrlIndex& byElement = now.ByElement;

  // Every index is a std::map, so keys are visited in ascending byte order. A card and its editor
  // defined by the same two files are one double load: each set of URLs is reported once, under
  // its first element.
  std::set<std::vector<std::string>> reported;
  for (const auto& [element, list] : byElement) {
    const std::vector<std::string> urls = uniqueStrings(list);
    if (urls.size() < 2 || !reported.insert(urls).second) continue;
    const std::string joinedUrls = joined(urls, " y ");
    const bool vacuum = LowerAscii(joined(urls, " ")).find("vacuum-card") != std::string::npos;
    const bool old = heldTwice(then.ByElement, element);
    if (vacuum) {
      out.push_back(old ? makeFinding<kDuplicateVacuumCardBefore>(joinedUrls)
                        : makeFinding<kDuplicateVacuumCard>(joinedUrls));
    } else {
      out.push_back(old ? makeFinding<kDuplicateCustomElementBefore>(joinedUrls, element)
                        : makeFinding<kDuplicateCustomElement>(joinedUrls, element));
    }
  }
  for (const auto& [name, list] : now.ByFileName) {
    const std::vector<std::string> urls = uniqueStrings(list);
    if (urls.size() < 2 || duplicateByElementURL(urls, byElement)) continue;
    out.push_back(makeFinding<kPossibleDuplicateScript>(joined(urls, " y "), name));
  }
  for (const auto& [hash, list] : now.ByContent) {
    const std::vector<std::string> urls = uniqueStrings(list);
    if (urls.size() < 2 || duplicateByElementURL(urls, byElement)) continue;
    out.push_back(heldTwice(then.ByContent, hash)
                      ? makeFinding<kIdenticalJsResourcesBefore>(joined(urls, " y "))
                      : makeFinding<kIdenticalJsResources>(joined(urls, " y ")));
  }
}

} // namespace corvanto
