// The dashboard resources and front-end modules that the YAML configuration declares, read as
// Home Assistant reads them: configuration.yaml with its packages merged in and its includes
// followed, inside the configuration folder only.
#include <algorithm>
#include <map>
#include <utility>

#include "base/path_join.h"
#include "scan/extended_internal.h"
#include "scan/yaml_internal.h"

namespace corvanto {

namespace {

// Deeper values of a dashboard are not searched, as in the dashboards kept in storage.
constexpr int kMaxDashboardDepth = 35;
// Node visits of all dashboard walks together: aliases can make a small file a huge tree.
constexpr std::size_t kMaxDashboardVisits = 1'000'000;

// Where the reading starts, and the main dashboard's file when dashboards are kept in YAML (the
// legacy mode).
constexpr std::string_view kConfigurationFile = "configuration.yaml";
constexpr std::string_view kMainDashboardFile = "ui-lovelace.yaml";

// The folder part of a relative file path ('/'), empty for a file in the configuration folder.
std::string folderOf(const std::string& file) {
  const std::size_t slash = file.rfind('/');
  return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

// The name of a file without its extension, as !include_dir_named keys it.
std::string stemOf(const std::string& file) {
  const std::string name = file.substr(file.rfind('/') + 1);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// A node in one of the documents read, and the file it comes from.
struct Ref {
  const YamlDocument* Doc = nullptr;
  std::uint32_t Node = 0;
  const std::string* File = nullptr;

  const YamlNode& node() const { return Doc->Nodes[Node]; }
  Ref at(std::uint32_t child) const { return Ref{Doc, child, File}; }
};

// The text of a scalar without a tag; nothing for anything else (a !secret, a list, ...).
std::optional<std::string> plainText(const Ref& r) {
  const YamlNode& n = r.node();
  if (n.Type != YamlNode::Kind::Scalar || !n.Tag.empty()) return std::nullopt;
  return n.Text;
}

// The configuration's files as Home Assistant includes them, each read and parsed once.
class ConfigReader {
public:
  ConfigReader(const std::string& root, const ConfigSource& source)
      : root_(root), source_(source) {}

  // The root of `file` (relative, '/'); nothing when it cannot be read, is not YAML, is empty, or
  // a bound is reached. A file named by the configuration is read only when no link stands on its
  // way (it could lead out of the folder); configuration.yaml itself is read as the scan reads
  // every top-level file.
  std::optional<Ref> fileRoot(const std::string& file) {
    auto it = docs_.find(file);
    if (it == docs_.end()) it = docs_.emplace(file, read(file, file != kConfigurationFile)).first;
    if (!it->second || it->second->Nodes.empty()) return std::nullopt;
    return Ref{&*it->second, 0, &it->first};
  }

  // `r` with !include followed to the value it stands for; nothing when the chain is broken, too
  // long or comes back to a file on it.
  std::optional<Ref> resolve(Ref r) {
    std::set<std::string> chain{*r.File};
    for (int hop = 0; r.node().Tag == "!include"; ++hop) {
      const std::optional<std::string> file = includeTarget(folderOf(*r.File), r.node().Text);
      if (!file || hop >= kMaxIncludeHops || !chain.insert(*file).second) return std::nullopt;
      const std::optional<Ref> next = fileRoot(*file);
      if (!next) return std::nullopt;
      r = *next;
    }
    return r;
  }

  // The files a directory include names: the .yaml files under the folder (hidden names and
  // secrets.yaml left out), in walk order.
  std::vector<std::string> directoryFiles(const Ref& r) {
    const std::optional<std::string> dir = includeTarget(folderOf(*r.File), r.node().Text);
    std::vector<std::string> files;
    if (!dir || !plainFolder(*dir)) return files;
    source_.Walk(pathOf(*dir),
                 [&](const WalkEntry& w) {
                   if (w.Name.starts_with('.')) return WalkStep::SkipDir;
                   // A link is never followed: it could lead out of the configuration folder.
                   if (w.Kind == EntryKind::File && w.Name.ends_with(".yaml") &&
                       w.Name != "secrets.yaml")
                     files.push_back(dir->empty() ? w.Rel : *dir + "/" + w.Rel);
                   return files.size() < kMaxYamlFiles ? WalkStep::Continue : WalkStep::Stop;
                 },
                 {}, {});
    return files;
  }

  // The members of a mapping, through !include, !include_dir_named and !include_dir_merge_named.
  std::vector<std::pair<std::string, Ref>> entries(const Ref& value) {
    std::vector<std::pair<std::string, Ref>> out;
    const std::optional<Ref> r = resolve(value);
    if (!r) return out;
    const YamlNode& n = r->node();
    if (n.Tag == "!include_dir_named") {
      for (const std::string& file : directoryFiles(*r))
        if (const std::optional<Ref> root = fileRoot(file)) out.emplace_back(stemOf(file), *root);
    } else if (n.Tag == "!include_dir_merge_named") {
      for (const std::string& file : directoryFiles(*r))
        if (const std::optional<Ref> root = fileRoot(file)) appendMembers(*root, out);
    } else {
      appendMembers(*r, out);
    }
    return out;
  }

  // The items of a list, through !include, !include_dir_list and !include_dir_merge_list.
  std::vector<Ref> items(const Ref& value) {
    std::vector<Ref> out;
    const std::optional<Ref> r = resolve(value);
    if (!r) return out;
    const YamlNode& n = r->node();
    if (n.Tag == "!include_dir_list") {
      for (const std::string& file : directoryFiles(*r))
        if (const std::optional<Ref> root = fileRoot(file)) out.push_back(*root);
    } else if (n.Tag == "!include_dir_merge_list") {
      for (const std::string& file : directoryFiles(*r))
        if (const std::optional<Ref> root = fileRoot(file)) appendItems(*root, out);
    } else {
      appendItems(*r, out);
    }
    return out;
  }

  // The value of `key` in a mapping (the last one when a key repeats, as Home Assistant keeps).
  std::optional<Ref> member(const Ref& mapping, std::string_view key) {
    std::optional<Ref> found;
    for (const auto& [name, value] : entries(mapping))
      if (name == key) found = value;
    return found;
  }

  // The text of `key` in a mapping, when it is a plain scalar.
  std::optional<std::string> text(const Ref& mapping, std::string_view key) {
    const std::optional<Ref> v = member(mapping, key);
    if (!v) return std::nullopt;
    const std::optional<Ref> r = resolve(*v);
    return r ? plainText(*r) : std::nullopt;
  }

  // Adds the accepted references of url and resource members anywhere below `r` (includes
  // followed), as the dashboards kept in storage are searched.
  void collectReferences(const Ref& r, int depth, std::vector<std::string>& chain,
                         std::set<std::string>& found) {
    if (depth > kMaxDashboardDepth || ++visits_ > kMaxDashboardVisits) return;
    const YamlNode& n = r.node();
    if (n.Type == YamlNode::Kind::Scalar) {
      for (const std::string& file : includedFiles(r)) {
        if (std::find(chain.begin(), chain.end(), file) != chain.end()) continue; // a loop
        const std::optional<Ref> root = fileRoot(file);
        if (!root) continue;
        chain.push_back(file);
        collectReferences(*root, depth + 1, chain, found);
        chain.pop_back();
      }
      return;
    }
    const bool mapping = n.Type == YamlNode::Kind::Mapping;
    for (std::size_t i = 0; i < n.Children.size(); ++i) {
      const Ref child = r.at(n.Children[i]);
      if (mapping && i % 2 == 0) {
        const std::optional<std::string> key = plainText(child);
        if (key && (*key == "url" || *key == "resource") && i + 1 < n.Children.size())
          if (const std::optional<std::string> raw = plainText(r.at(n.Children[i + 1])))
            if (safeResource(*raw).Accepted) found.insert(*raw);
        continue; // keys are not searched
      }
      collectReferences(child, depth + 1, chain, found);
    }
  }

private:
  // The files an include scalar names; none for any other scalar.
  std::vector<std::string> includedFiles(const Ref& r) {
    const std::string& tag = r.node().Tag;
    if (tag == "!include") {
      const std::optional<std::string> file = includeTarget(folderOf(*r.File), r.node().Text);
      return file ? std::vector<std::string>{*file} : std::vector<std::string>{};
    }
    if (tag.starts_with("!include_dir_")) return directoryFiles(r);
    return {};
  }

  void appendMembers(const Ref& r, std::vector<std::pair<std::string, Ref>>& out) {
    const YamlNode& n = r.node();
    if (n.Type != YamlNode::Kind::Mapping) return;
    for (std::size_t i = 0; i + 1 < n.Children.size(); i += 2)
      if (const std::optional<std::string> key = plainText(r.at(n.Children[i])))
        out.emplace_back(*key, r.at(n.Children[i + 1]));
  }

  void appendItems(const Ref& r, std::vector<Ref>& out) {
    const YamlNode& n = r.node();
    if (n.Type != YamlNode::Kind::Sequence) return;
    for (std::uint32_t child : n.Children)
      out.push_back(r.at(child));
  }

  // The path on the source of a relative path.
  std::string pathOf(const std::string& rel) const {
    std::string path = root_;
    std::size_t start = 0;
    while (start < rel.size()) {
      const std::size_t slash = std::min(rel.find('/', start), rel.size());
      path = JoinPath(path, std::string_view(rel).substr(start, slash - start));
      start = slash + 1;
    }
    return path;
  }

  // The kind of the entry `name` in the folder `dir` (relative), as its listing gives it, without
  // following links.
  std::optional<EntryKind> kindIn(const std::string& dir, std::string_view name) {
    auto it = listings_.find(dir);
    if (it == listings_.end()) it = listings_.emplace(dir, source_.List(pathOf(dir))).first;
    if (!it->second) return std::nullopt;
    for (const DirEntry& e : *it->second)
      if (e.Name == name) return e.Kind;
    return std::nullopt;
  }

  // Whether every piece of `rel` is a real folder (no link on the way) and, for a file, whether
  // the last piece is a regular file.
  bool plainPath(const std::string& rel, EntryKind last) {
    std::string dir;
    std::size_t start = 0;
    while (start <= rel.size() && !rel.empty()) {
      const std::size_t slash = std::min(rel.find('/', start), rel.size());
      const std::string piece = rel.substr(start, slash - start);
      const bool isLast = slash == rel.size();
      if (kindIn(dir, piece) != (isLast ? last : EntryKind::Directory)) return false;
      if (isLast) return true;
      dir = dir.empty() ? piece : dir + "/" + piece;
      start = slash + 1;
    }
    return rel.empty() && last == EntryKind::Directory;
  }
  bool plainFolder(const std::string& rel) { return plainPath(rel, EntryKind::Directory); }

  std::optional<YamlDocument> read(const std::string& file, bool named) {
    if (docs_.size() >= kMaxYamlFiles || bytes_ >= kMaxYamlTotalBytes) return std::nullopt;
    if (named && !plainPath(file, EntryKind::File)) return std::nullopt;
    const auto [text, err] = ReadSourceBounded(source_, pathOf(file), kMaxYamlFileBytes);
    if (Failed(err)) return std::nullopt;
    bytes_ += text.size();
    return ParseYaml(text);
  }

  const std::string& root_;
  const ConfigSource& source_;
  std::map<std::string, std::optional<YamlDocument>> docs_;
  std::map<std::string, std::optional<std::vector<DirEntry>>> listings_;
  std::uint64_t bytes_ = 0;
  std::size_t visits_ = 0;
};

// The values of `key` in each of `sections` that has one.
std::vector<Ref> membersOf(ConfigReader& reader, const std::vector<Ref>& sections,
                           std::string_view key) {
  std::vector<Ref> out;
  for (const Ref& section : sections)
    if (const std::optional<Ref> v = reader.member(section, key)) out.push_back(*v);
  return out;
}

// The first plain text of `key` among `sections`.
std::optional<std::string> firstText(ConfigReader& reader, const std::vector<Ref>& sections,
                                     std::string_view key) {
  for (const Ref& section : sections)
    if (std::optional<std::string> t = reader.text(section, key)) return t;
  return std::nullopt;
}

// Appends the accepted URL of each resource item ({url: ..., type: ...}) of `list`.
void declaredResources(ConfigReader& reader, const Ref& list, YamlResources& out) {
  for (const Ref& item : reader.items(list)) {
    const std::optional<Ref> entry = reader.resolve(item);
    if (!entry) continue;
    const std::optional<std::string> url = reader.text(*entry, "url");
    if (url && safeResource(*url).Accepted) out.Loaded.push_back({*url, *entry->File});
  }
}

// Adds the references of one dashboard file.
void dashboardFile(ConfigReader& reader, const std::string& file, YamlResources& out) {
  const std::optional<Ref> root = reader.fileRoot(file);
  if (!root) return;
  std::vector<std::string> chain{file};
  reader.collectReferences(*root, 0, chain, out.Found);
}

} // namespace

std::optional<std::string> includeTarget(std::string_view fromDir, std::string_view arg) {
  if (arg.empty() || arg.front() == '/' ||
      arg.find_first_of(std::string_view("\\:\0", 3)) != std::string_view::npos)
    return std::nullopt;
  std::vector<std::string_view> pieces;
  for (std::string_view part : {fromDir, arg}) {
    std::size_t start = 0;
    while (start <= part.size()) {
      const std::size_t slash = std::min(part.find('/', start), part.size());
      const std::string_view piece = part.substr(start, slash - start);
      start = slash + 1;
      if (piece.empty() || piece == ".") continue;
      if (piece != "..") {
        pieces.push_back(piece);
      } else if (pieces.empty()) {
        return std::nullopt; // out of the configuration folder
      } else {
        pieces.pop_back();
      }
    }
  }
  std::string out;
  for (std::string_view piece : pieces)
    out.append(out.empty() ? "" : "/").append(piece);
  return out;
}

YamlResources scanYamlResources(const std::string& root, const ConfigSource& source) {
  YamlResources out;
  ConfigReader reader(root, source);
  const std::optional<Ref> top = reader.fileRoot(std::string(kConfigurationFile));
  if (!top) return out;

  // Home Assistant merges each package into the configuration: lists are joined, the first
  // plain value stands.
  std::vector<Ref> sections{*top};
  if (const std::optional<Ref> core = reader.member(*top, "homeassistant"))
    if (const std::optional<Ref> packages = reader.member(*core, "packages"))
      for (const auto& [name, package] : reader.entries(*packages))
        sections.push_back(package);

  const std::vector<Ref> lovelace = membersOf(reader, sections, "lovelace");
  // Resources are kept in YAML when resource_mode (or, before it, the dashboards' mode) says so;
  // otherwise Home Assistant ignores the YAML list and loads the stored one.
  const std::string mode = firstText(reader, lovelace, "mode").value_or("storage");
  const std::string resourceMode = firstText(reader, lovelace, "resource_mode").value_or(mode);
  if (resourceMode == "yaml") {
    const std::vector<Ref> lists = membersOf(reader, lovelace, "resources");
    for (const Ref& list : lists)
      declaredResources(reader, list, out);
    // Without a list in the configuration, the main dashboard's file may still hold one.
    if (lists.empty())
      if (const std::optional<Ref> main = reader.fileRoot(std::string(kMainDashboardFile)))
        if (const std::optional<Ref> list = reader.member(*main, "resources"))
          declaredResources(reader, *list, out);
  }

  for (const Ref& frontend : membersOf(reader, sections, "frontend"))
    if (const std::optional<Ref> modules = reader.member(frontend, "extra_module_url"))
      for (const Ref& item : reader.items(*modules))
        if (const std::optional<Ref> r = reader.resolve(item))
          if (const std::optional<std::string> url = plainText(*r))
            if (safeResource(*url).Accepted) out.Loaded.push_back({*url, *r->File});

  // The dashboards' files, named relative to the configuration folder.
  if (mode == "yaml") dashboardFile(reader, std::string(kMainDashboardFile), out);
  for (const Ref& dashboards : membersOf(reader, lovelace, "dashboards"))
    for (const auto& [name, dashboard] : reader.entries(dashboards))
      if (const std::optional<std::string> filename = reader.text(dashboard, "filename"))
        if (const std::optional<std::string> file = includeTarget("", *filename))
          dashboardFile(reader, *file, out);
  return out;
}

} // namespace corvanto
