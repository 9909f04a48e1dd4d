// Dashboard resource references: the registered list, the dashboard storage files and the
// top-level YAML files, reduced to normalised URLs and checked paths below www.
#include <algorithm>
#include <exception>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "base/dir_walk.h"
#include "base/file_io.h"
#include "base/path_join.h"
#include "inventory/json_access.h"
#include "scan/ascii_search.h"
#include "scan/extended_internal.h"
#include "scan/file_facts_internal.h"
#include "scan/lenient_url.h"
#include "scan/scan_patterns.h"
#include "scan/source_json.h"
#include "scan/yaml_internal.h"

namespace corvanto {

namespace {

// Deeper values are not searched: dashboards nest cards a few levels, never this far.
constexpr int kMaxResourceDepth = 35;
// Top-level YAML files over this many bytes are not read.
constexpr std::uint64_t kMaxResourceYamlBytes = 5'000'000;
// Normalised URLs are stored at most this long.
constexpr std::size_t kMaxResourceURLBytes = 400;

struct Prefix {
  std::string_view Text;
  std::string_view Via;
};

// Tried in this order: the card folder's own prefixes before the general www one.
constexpr Prefix kPrefixes[] = {
    {"/hacsfiles/", "hacsfiles"},
    {"/local/community/", "local/community"},
    {"/local/", "local"},
};

bool safePieces(std::string_view path) {
  if (path.empty() || path.find_first_of(std::string_view("\\\0:", 3)) != std::string_view::npos)
    return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('/', start);
    const std::string_view piece = path.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (piece.empty() || piece == "." || piece == "..") return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

std::string normalisedURL(const SafeResource& r) {
  return "/" + r.Via + "/" + r.Path;
}

// Adds the accepted references of one line; `line` excludes its line feed.
void scanYAMLLine(std::string_view line, std::set<std::string>& found) {
  const std::string_view trimmed = TrimAscii(line);
  if (trimmed.empty() || trimmed.front() == '#') return;
  try {
    boost::cregex_iterator it(line.data(), line.data() + line.size(), resourceRE());
    for (; it != boost::cregex_iterator(); ++it) {
      std::string_view match(line.data() + it->position(), static_cast<std::size_t>(it->length()));
      while (!match.empty() && (match.back() == ',' || match.back() == ')' || match.back() == '}' ||
                                match.back() == ']'))
        match.remove_suffix(1);
      if (safeResource(match).Accepted) found.emplace(match);
    }
  } catch (const std::exception&) {
    // The pattern engine gave up on this line; it contributes what was found before.
  }
}

} // namespace

SafeResource safeResource(std::string_view raw) {
  // Read as a browser reads what a person typed ("/local/tarjeta-café.js", "/local/my card.js").
  const std::optional<std::string> decoded = LenientUrlPath(raw);
  if (!decoded) return {};
  const std::string& path = *decoded;
  for (const Prefix& p : kPrefixes) {
    if (!std::string_view(path).starts_with(p.Text)) continue;
    std::string rest = path.substr(p.Text.size());
    if (!safePieces(rest)) return {};
    return SafeResource{true, std::move(rest), std::string(p.Via)};
  }
  return {};
}

void scanResourceValue(const boost::json::value* value, std::set<std::string>& found, int depth) {
  if (depth > kMaxResourceDepth || value == nullptr || value->is_null()) return;
  if (const auto* obj = value->if_object()) {
    for (const auto& member : *obj) {
      if (member.key() == "url" || member.key() == "resource") {
        if (const auto* text = member.value().if_string()) {
          const std::string_view raw(text->data(), text->size());
          if (safeResource(raw).Accepted) found.emplace(raw);
        }
      }
      scanResourceValue(&member.value(), found, depth + 1);
    }
  } else if (const auto* arr = value->if_array()) {
    for (const auto& element : *arr)
      scanResourceValue(&element, found, depth + 1);
  }
}

void scanYAMLText(std::string_view text, std::set<std::string>& found) {
  // Every match begins with one of these two texts; lines without them are not examined.
  static const AsciiFinder hacsfiles("/hacsfiles/", false);
  static const AsciiFinder community("/local/community/", false);
  forEachLineWith(text, hacsfiles, community, [&](std::size_t start, std::size_t end) {
    scanYAMLLine(text.substr(start, end - start), found);
  });
}

void scanYAML(const std::string& root, std::set<std::string>& found, const ConfigSource& source) {
  const auto listing = source.List(root);
  if (!listing) return;
  for (std::string_view suffix : {".yaml", ".yml"}) {
    for (const DirEntry& entry : *listing) {
      if (!entry.Name.ends_with(suffix)) continue;
      // Only regular files are read; anything larger than the bound is skipped unread.
      const auto [text, err] =
          ReadSourceBounded(source, JoinPath(root, entry.Name), kMaxResourceYamlBytes);
      if (!Failed(err)) scanYAMLText(text, found);
    }
  }
}

bool isDashboardStorageName(std::string_view name) {
  return name.starts_with("lovelace") && name != "lovelace_resources";
}

std::optional<std::set<std::string>> dashboardReferences(const std::string& path,
                                                         const ConfigSource& source) {
  auto [file, openErr] = openJsonFile(path, source);
  if (Failed(openErr)) return std::nullopt;
  if (file.Facts && file.Facts->Dashboard) return *file.Facts->Dashboard;
  const auto [doc, err] = ReadJson(file.Size, file.Read);
  if (Failed(err)) return std::nullopt;
  std::set<std::string> found;
  scanResourceValue(&doc, found, 0);
  return found;
}

std::vector<Resource> collectResources(const std::string& root,
                                       const boost::json::value* registered,
                                       const ConfigSource& source) {
  std::set<std::string> registeredRaw, found;
  scanResourceValue(registered, registeredRaw, 0);
  found = registeredRaw;

  const std::string storage = JoinPath(root, ".storage");
  if (const auto listing = source.List(storage)) {
    for (const DirEntry& entry : *listing) {
      if (entry.Kind == EntryKind::Directory || !isDashboardStorageName(entry.Name)) continue;
      // Dashboards that cannot be read are skipped silently.
      if (auto named = dashboardReferences(JoinPath(storage, entry.Name), source))
        found.merge(*named);
    }
  }
  scanYAML(root, found, source);

  std::set<std::string> registeredURLs;
  for (const std::string& raw : registeredRaw)
    registeredURLs.insert(normalisedURL(safeResource(raw)));

  // What the YAML configuration declares Home Assistant loads as well: registered, and marked
  // with the first file that declares it.
  YamlResources yaml = scanYamlResources(root, source);
  std::map<std::string, std::string> declaredIn;
  for (YamlResources::Declared& d : yaml.Loaded) {
    const std::string url = normalisedURL(safeResource(d.Raw));
    registeredURLs.insert(url);
    declaredIn.emplace(url, std::move(d.File));
    found.insert(std::move(d.Raw));
  }
  found.merge(yaml.Found);

  // In byte order of the raw texts; the first raw form of each normalised URL gives the record.
  std::vector<Resource> out;
  std::set<std::string> used;
  for (const std::string& raw : found) {
    const SafeResource ref = safeResource(raw);
    std::string url = normalisedURL(ref);
    if (!used.insert(url).second) continue;
    Resource r;
    r.Path = ref.Path;
    r.Via = ref.Via;
    r.Registered = registeredURLs.count(url) > 0;
    if (const auto it = declaredIn.find(url); it != declaredIn.end()) r.DeclaredIn = it->second;
    r.Exists = SourceFileExists(source, resourceFile(root, r));
    r.URL = clip(url, kMaxResourceURLBytes);
    out.push_back(std::move(r));
  }
  return out;
}

} // namespace corvanto
