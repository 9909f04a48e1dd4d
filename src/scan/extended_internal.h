// The scanners of the later stages (dashboard resources, store repositories, YAML references,
// resource files, log signals, classification), shared between their files and their tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "inventory/snapshot.h"
#include "inventory/vocabulary.h"
#include "scan/config_source.h"

namespace corvanto {

// Reads up to `max` bytes into `dst`: the count read (0 at the end), or nothing on a read error.
using ReadSome = std::function<std::optional<std::size_t>(char* dst, std::size_t max)>;

// ---- Dashboard resource references ----

// What a raw resource reference names below www, when it is safe to turn into a file path.
struct SafeResource {
  bool Accepted = false;
  std::string Path; // below the folder that Via stands for, '/' separators
  std::string Via;  // "hacsfiles", "local/community" or "local"
};

// Parses `raw` as a URL reference and judges its percent-decoded path alone; anything that could
// leave the card folder or www (empty, ".", ".." pieces, backslashes, colons, NUL) is refused.
SafeResource safeResource(std::string_view raw);

// Adds to `found` the accepted raw references held in members named "url" or "resource" of
// objects at most 35 levels below `value` (nullptr: nothing).
void scanResourceValue(const boost::json::value* value, std::set<std::string>& found, int depth);

// The dashboard resources that point into the community card folder or into www, from the
// resource registry (`registered`, the parsed lovelace_resources file, or null when it could not
// be read), the other lovelace storage files and the top-level YAML files.
std::vector<Resource> collectResources(const std::string& root,
                                       const boost::json::value* registered,
                                       const ConfigSource& source);

// Whether a file of .storage named `name` is a dashboard: its resources count as found.
bool isDashboardStorageName(std::string_view name);

// The accepted references of the dashboard storage file at `path`; nothing when it cannot be read
// as JSON.
std::optional<std::set<std::string>> dashboardReferences(const std::string& path,
                                                         const ConfigSource& source);

// Adds to `found` the accepted references in the top-level YAML files of `root`.
void scanYAML(const std::string& root, std::set<std::string>& found, const ConfigSource& source);

// Adds to `found` the accepted references in the lines of one YAML text (comment lines skipped).
void scanYAMLText(std::string_view text, std::set<std::string>& found);

// ---- Store repositories ----

// The validated "owner/name" of a repository text or GitHub web address, or empty text.
std::string safeRepositoryName(std::string_view v);

// The repository record an object describes, or nothing when it does not count as one.
std::optional<Repository> normalizedRepoMap(const boost::json::object& m,
                                            const std::string& origin);

// Appends the repository records found anywhere in `v` (depth 0 to 14, about 10000 records).
void scanRepositoryObjects(const boost::json::value& v, const std::string& origin,
                           std::vector<Repository>& out, int depth);

// The repositories of the store files in root/.storage that are installed or named by a repair,
// merged and sorted by full name.
std::vector<Repository> scanRepositories(const std::string& root,
                                         const std::vector<Repair>& repairs,
                                         const ConfigSource& source);

// Keeps, merges and sorts the records collected from the store files.
std::vector<Repository> mergeRepositories(const std::vector<Repository>& collected,
                                          const std::vector<Repair>& repairs);

// ---- YAML references ----

struct ReferenceScan {
  std::vector<CodeReference> References;
  std::string Status;   // the coverage text
  bool Partial = false; // the walk stopped early
};

// Walks the YAML files of `root` for the constructs the audit asks to review.
ReferenceScan scanReferences(const std::string& root, const ConfigSource& source);

// The references in the lines of one YAML file that `read` delivers (at most 4 MiB, each line
// with its line feed at most 1 MiB), reported under the name `rel`. `partial` is set when a line
// did not fit or reading failed; the lines before that count.
std::vector<CodeReference> yamlFileReferences(const ReadSome& read, const std::string& rel,
                                              bool& partial);

// The kind of the first pattern a trimmed, non-comment line matches, or empty text.
std::string_view referenceKind(std::string_view trimmedLine);

// ---- Resource file inspection ----

struct JSInspection {
  std::string FileHash;                  // empty when the file was not inspected
  std::vector<std::string> ElementNames; // distinct, ascending byte order
  std::vector<std::string> Guarded;      // those of ElementNames defined only when still free
};

// The custom element names a script defines, and those it defines only when no other script has.
struct DefinedElements {
  std::vector<std::string> Names;   // distinct, ascending byte order
  std::vector<std::string> Guarded; // the names of Names every definition of which is guarded
};

// The file of a resource: root/www/community/Path, or root/www/Path when Via is "local".
std::string resourceFile(const std::string& root, const Resource& r);

// Fills FileHash and ElementNames of the existing script resources of `s`.
void inspectResources(const std::string& root, Snapshot& s, const ConfigSource& source);

// The same in three steps, for a scan that inspects on two threads: the files of the existing
// scripts of `resources` in their order; the inspection of one of them through `source`, read
// into `buf` (kMaxScriptBytes long); those inspections put in place, in the same order.
std::vector<std::string> inspectedScripts(const std::string& root,
                                          const std::vector<Resource>& resources);
JSInspection inspectScript(const ConfigSource& source, const std::string& path, char* buf);
void applyInspections(std::vector<Resource>& resources, std::vector<JSInspection> found);

// The SHA-256 and custom element names of one file of 1 byte to 8 MiB.
JSInspection readJSInspection(const std::string& path, const ConfigSource& source);

// Card scripts over this many bytes are not inspected: card bundles are a few megabytes at most.
inline constexpr std::uint64_t kMaxScriptBytes = 8 * 1024 * 1024;

// The distinct names defined by the first 100 customElements.define calls of `bytes`, sorted.
std::vector<std::string> definedElementNames(std::string_view bytes);

// The same names, with those whose every definition among the first 100 is guarded: made only
// when the name is still free, as `customElements.get("x") || customElements.define("x", …)`,
// `!customElements.get("x") && customElements.define(…)` or
// `if (!customElements.get("x")) { customElements.define(…) }` (each call with or without a
// `window.` before it).
DefinedElements definedElements(std::string_view bytes);

// Whether the define call that starts at `at` in `bytes` (with "customElements.define") is
// guarded for `name` as definedElements describes.
bool guardedDefinition(std::string_view bytes, std::size_t at, std::string_view name);

// ---- Log signals ----

// The known failure messages counted in the last 12 MiB of root/home-assistant.log.
std::vector<RuntimeSignal> scanRuntimeSignals(const std::string& root, const ConfigSource& source);

// The signals counted in one piece of log text, in their fixed order.
std::vector<RuntimeSignal> countRuntimeSignals(std::string_view text);

// The signals counted in the first `limit` bytes that `read` delivers, taken in windows of at most
// `pieceBytes` new bytes each (at least 1); nothing when reading fails.
std::optional<std::vector<RuntimeSignal>>
countRuntimeSignalsRead(const ReadSome& read, std::uint64_t limit, std::size_t pieceBytes);

// ---- Component classification ----

// The classification word of one custom_components folder.
std::string classifyComponent(const std::string& name, const Snapshot& s, const Component& c);

// Whether some config entry has exactly this domain (disabled entries count).
bool hasConfiguredDomain(const Snapshot& s, const std::string& domain);

} // namespace corvanto
