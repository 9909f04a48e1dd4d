// Resource file inspection: the SHA-256 of each existing card script and the custom element
// names it defines.
#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/path_join.h"
#include "base/read_buffer.h"
#include "base/sha256.h"
#include "scan/ascii_search.h"
#include "scan/extended_internal.h"
#include "scan/scan_patterns.h"

namespace corvanto {

namespace {

// Scripts over this size are not inspected: card bundles are a few megabytes at most.
constexpr std::uint64_t kMaxScriptBytes = 8 * 1024 * 1024;
// Only the first matches of a file are considered, so a hostile file costs bounded work.
constexpr std::size_t kMaxDefineMatches = 100;

// Existing scripts are inspected; other resources (style sheets, modules named otherwise) are not.
bool isInspected(const Resource& r) {
  return r.Exists && LowerAscii(r.Path).ends_with(".js");
}

JSInspection inspectBytes(std::string_view bytes) {
  JSInspection out;
  out.FileHash = Sha256Hex(bytes);
  out.ElementNames = definedElementNames(bytes);
  return out;
}

// The hash and names of one script, read whole into `buf` (kMaxScriptBytes long; one buffer
// serves every file, and pages beyond the largest file are never touched).
JSInspection inspectScript(const ConfigSource& source, const std::string& path, ReadBuffer& buf) {
  auto [file, openErr] = source.Open(path);
  if (Failed(openErr)) return {};
  const std::uint64_t size = file.Size;
  if (size == 0 || size > kMaxScriptBytes) return {};
  if (file.Held) return inspectBytes(*file.Held);
  std::size_t filled = 0;
  while (filled < kMaxScriptBytes) {
    auto [got, readErr] = file.Read(buf.data() + filled, kMaxScriptBytes - filled);
    if (Failed(readErr)) return {};
    if (got == 0) break;
    filled += got;
  }
  return inspectBytes(std::string_view(buf.data(), filled));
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

std::vector<std::string> definedElementNames(std::string_view bytes) {
  // Every match begins with this text; the pattern is only tried where it stands.
  static const AsciiFinder defineCall("customElements.define", /*ignoreCase=*/true);
  std::vector<std::string> names;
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
        names.emplace_back(m[1].first, m[1].second);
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
  return names;
}

JSInspection readJSInspection(const std::string& path, const ConfigSource& source) {
  ReadBuffer buf(kMaxScriptBytes);
  return inspectScript(source, path, buf);
}

void inspectResources(const std::string& root, Snapshot& s, const ConfigSource& source) {
  ReadHint scripts;
  for (const Resource& r : s.Resources)
    if (isInspected(r)) scripts.Files.push_back(resourceFile(root, r));
  ExpectReads(source, scripts);
  ReadBuffer buf(kMaxScriptBytes);
  for (Resource& r : s.Resources) {
    if (!isInspected(r)) continue;
    // Links on the way are followed like any path: www on another disk is common, and the path
    // was already checked piece by piece when the resource was accepted.
    JSInspection found = inspectScript(source, resourceFile(root, r), buf);
    r.FileHash = std::move(found.FileHash);
    r.ElementNames = std::move(found.ElementNames);
  }
}

} // namespace corvanto
