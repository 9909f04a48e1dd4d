// Resource file inspection: the SHA-256 of each existing card script and the custom element
// names it defines.
#include <algorithm>
#include <exception>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/ascii.h"
#include "base/path_join.h"
#include "base/read_buffer.h"
#include "base/sha256.h"
#include "scan/ascii_search.h"
#include "scan/extended_internal.h"
#include "scan/file_facts_internal.h"
#include "scan/scan_patterns.h"

namespace corvanto {

namespace {

// Only the first matches of a file are considered, so a hostile file costs bounded work.
constexpr std::size_t kMaxDefineMatches = 100;
// A guard stands right before its define call; only this much text before it is looked at.
constexpr std::size_t kMaxGuardBytes = 256;

// Reads `text` from its end: each step removes what it recognises and says whether it did.
class Backwards {
public:
  explicit Backwards(std::string_view text) : text_(text) {}

  void blanks() {
    while (!text_.empty() && IsAsciiSpace(text_.back()))
      text_.remove_suffix(1);
  }
  bool take(std::string_view piece) {
    blanks();
    if (!text_.ends_with(piece)) return false;
    text_.remove_suffix(piece.size());
    return true;
  }
  // An optional object before a call: window.customElements, globalThis.customElements, ...
  void receiver() {
    blanks();
    for (std::string_view object : {"window.", "globalThis.", "self."})
      if (text_.ends_with(object)) {
        text_.remove_suffix(object.size());
        return;
      }
  }
  // customElements.get("name") or with single quotes, with optional blanks inside.
  bool getCall(std::string_view name) {
    if (!take(")")) return false;
    blanks();
    if (!quote()) return false;
    if (!text_.ends_with(name)) return false;
    text_.remove_suffix(name.size());
    if (!quote() || !take("(") || !take("customElements.get")) return false;
    receiver();
    return true;
  }

private:
  bool quote() {
    if (text_.empty() || (text_.back() != '"' && text_.back() != '\'')) return false;
    text_.remove_suffix(1);
    return true;
  }
  std::string_view text_;
};

// Existing scripts are inspected; other resources (style sheets, modules named otherwise) are not.
bool isInspected(const Resource& r) {
  return r.Exists && LowerAscii(r.Path).ends_with(".js");
}

JSInspection inspectBytes(std::string_view bytes) {
  JSInspection out;
  out.FileHash = Sha256Hex(bytes);
  DefinedElements defined = definedElements(bytes);
  out.ElementNames = std::move(defined.Names);
  out.Guarded = std::move(defined.Guarded);
  return out;
}

} // namespace

std::string resourceFile(const std::string& root, const Resource& r) {
  std::string path = JoinPath(root, "www");
  if (r.Via != "local") path = JoinPath(path, "community");
  // The path was accepted piece by piece ('/' between them), so each piece joins as a name.
  std::string_view rest = r.Path;
  while (true) {
    const std::size_t slash = rest.find('/');
    path = JoinPath(path, rest.substr(0, slash));
    if (slash == std::string_view::npos) return path;
    rest.remove_prefix(slash + 1);
  }
}

bool guardedDefinition(std::string_view bytes, std::size_t at, std::string_view name) {
  const std::size_t from = at > kMaxGuardBytes ? at - kMaxGuardBytes : 0;
  Backwards b(bytes.substr(from, at - from));
  b.receiver();
  b.take("("); // customElements.get(x) || (customElements.define(x, ...))
  if (b.take("||")) return b.getCall(name) && !b.take("!");
  if (b.take("&&")) return b.getCall(name) && b.take("!");
  // if (!customElements.get(x)) customElements.define(...), with or without braces.
  b.take("{");
  return b.take(")") && b.getCall(name) && b.take("!") && b.take("(") && b.take("if");
}

DefinedElements definedElements(std::string_view bytes) {
  // Every match begins with this text; the pattern is only tried where it stands.
  static const AsciiFinder defineCall("customElements.define", /*ignoreCase=*/true);
  std::vector<std::string> names;
  std::set<std::string> unguarded;
  std::size_t matches = 0;
  std::size_t pos = defineCall.find(bytes, 0);
  try {
    while (pos != std::string_view::npos && matches < kMaxDefineMatches) {
      boost::cmatch m;
      const char* first = bytes.data() + pos;
      const char* last = bytes.data() + bytes.size();
      // Anchored at the candidate: the leftmost match is at the first candidate that matches.
      if (boost::regex_search(first, last, m, defineCustomElementRE(), boost::match_continuous)) {
        ++matches;
        std::string name(m[1].first, m[1].second);
        if (!guardedDefinition(bytes, pos, name)) unguarded.insert(name);
        names.push_back(std::move(name));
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
  DefinedElements out;
  for (const std::string& name : names)
    if (unguarded.count(name) == 0) out.Guarded.push_back(name);
  out.Names = std::move(names);
  return out;
}

std::vector<std::string> definedElementNames(std::string_view bytes) {
  return definedElements(bytes).Names;
}

JSInspection readJSInspection(const std::string& path, const ConfigSource& source) {
  ReadBuffer buf(kMaxScriptBytes);
  return inspectScript(source, path, buf.data());
}

std::vector<std::string> inspectedScripts(const std::string& root,
                                          const std::vector<Resource>& resources) {
  std::vector<std::string> paths;
  for (const Resource& r : resources)
    if (isInspected(r)) paths.push_back(resourceFile(root, r));
  return paths;
}

// The hash and names of one script, read whole into `buf` (kMaxScriptBytes long; one buffer
// serves every file, and pages beyond the largest file are never touched).
JSInspection inspectScript(const ConfigSource& source, const std::string& path, char* buf) {
  auto [file, openErr] = source.Open(path);
  if (Failed(openErr)) return {};
  const std::uint64_t size = file.Size;
  if (size == 0 || size > kMaxScriptBytes) return {};
  if (file.Facts && file.Facts->Script) return *file.Facts->Script;
  if (file.Held) return inspectBytes(*file.Held);
  std::size_t filled = 0;
  while (filled < kMaxScriptBytes) {
    auto [got, readErr] = file.Read(buf + filled, kMaxScriptBytes - filled);
    if (Failed(readErr)) return {};
    if (got == 0) break;
    filled += got;
  }
  return inspectBytes(std::string_view(buf, filled));
}

void applyInspections(std::vector<Resource>& resources, std::vector<JSInspection> found) {
  std::size_t next = 0;
  for (Resource& r : resources) {
    if (!isInspected(r) || next == found.size()) continue;
    JSInspection& f = found[next++];
    r.FileHash = std::move(f.FileHash);
    r.ElementNames = std::move(f.ElementNames);
    r.GuardedElementNames = std::move(f.Guarded);
  }
}

void inspectResources(const std::string& root, Snapshot& s, const ConfigSource& source) {
  ReadHint scripts;
  scripts.Files = inspectedScripts(root, s.Resources);
  ExpectReads(source, scripts);
  ReadBuffer buf(kMaxScriptBytes);
  std::vector<JSInspection> found;
  found.reserve(scripts.Files.size());
  // Links on the way are followed like any path: www on another disk is common, and the path
  // was already checked piece by piece when the resource was accepted.
  for (const std::string& path : scripts.Files)
    found.push_back(inspectScript(source, path, buf.data()));
  applyInspections(s.Resources, std::move(found));
}

} // namespace corvanto
