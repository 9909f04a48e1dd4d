// YAML as Home Assistant reads it: one document parsed into a small tree (LibYAML's parser, the
// one Home Assistant itself uses), and the reading of the dashboard resources and front-end
// modules that configuration.yaml, its includes and its packages declare.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "scan/config_source.h"

namespace corvanto {

// ---- The tree of one document ----

// Nodes are numbered in the order they start; an alias names the node of its anchor, so a tree
// may share nodes (and even hold cycles): walks over it carry their own bounds.
struct YamlNode {
  enum class Kind : std::uint8_t { Scalar, Sequence, Mapping };
  Kind Type = Kind::Scalar;
  std::string Tag;                     // as written after resolution ("!include"); empty: none
  std::string Text;                    // a scalar's value
  std::vector<std::uint32_t> Children; // a sequence's items; a mapping's keys and values in turn
};

struct YamlDocument {
  std::vector<YamlNode> Nodes; // Nodes[0] is the root; none for an empty document
};

// A document holds at most this many nodes and alias uses, and nests at most this deep: far
// beyond any dashboard, small enough that a hostile file costs bounded memory.
inline constexpr std::size_t kMaxYamlNodes = 200'000;
inline constexpr std::size_t kMaxYamlDepth = 128;

// The first document of `text`; nothing when it is not well-formed YAML (where Home Assistant
// would refuse the file too) or exceeds the bounds above.
std::optional<YamlDocument> ParseYaml(std::string_view text);

// ---- What the configuration declares ----

struct YamlResources {
  // A resource Home Assistant loads from YAML, as written, and the file that declares it
  // (relative to the configuration folder, '/').
  struct Declared {
    std::string Raw;
    std::string File;
  };
  // Dashboard resources (lovelace: resources:, when resources are kept in YAML) and front-end
  // modules (frontend: extra_module_url:), accepted by safeResource, in declaration order.
  std::vector<Declared> Loaded;
  // Accepted references in url/resource members of the YAML dashboards' files.
  std::set<std::string> Found;
};

// Files read through includes, bytes of one file, bytes in all, and the chain of includes one
// value may go through: bounds that keep a hostile folder from costing more than a large real one.
inline constexpr std::size_t kMaxYamlFiles = 500;
inline constexpr std::uint64_t kMaxYamlFileBytes = 5'000'000;
inline constexpr std::uint64_t kMaxYamlTotalBytes = 64ull << 20;
inline constexpr int kMaxIncludeHops = 16;

// Reads configuration.yaml of `root` as Home Assistant does: its packages merged in, !include and
// !include_dir_named / _merge_named / _list / _merge_list followed (never out of the folder,
// never round a loop, never through a link), !secret and other tags taken as opaque values.
// Never fails: what cannot be read contributes nothing.
YamlResources scanYamlResources(const std::string& root, const ConfigSource& source);

// `arg` (an include's path, '/' separated) taken from the folder `fromDir` (relative to the
// configuration folder, '/'; empty for the folder itself), made plain; nothing when it is
// absolute or climbs out of the configuration folder.
std::optional<std::string> includeTarget(std::string_view fromDir, std::string_view arg);

} // namespace corvanto
