// One YAML document read into a tree: never more nodes or uses than the bound, every child a node
// of the document, mappings in key and value pairs, and the same text always read the same way.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "scan/yaml_internal.h"

namespace corvanto::fuzz {

int testOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<YamlDocument> doc = ParseYaml(text);
  if (!doc) return 0;
  check(doc->Nodes.size() <= kMaxYamlNodes, "more nodes than the bound");
  std::size_t uses = 0;
  for (const YamlNode& n : doc->Nodes) {
    uses += n.Children.size();
    for (std::uint32_t child : n.Children)
      check(child < doc->Nodes.size(), "a child that is no node of the document");
    if (n.Type == YamlNode::Kind::Mapping)
      check(n.Children.size() % 2 == 0, "a mapping with a key and no value");
    if (n.Type == YamlNode::Kind::Scalar) check(n.Children.empty(), "a scalar with children");
  }
  check(uses <= kMaxYamlNodes, "more nodes and aliases used than the bound");
  const std::optional<YamlDocument> again = ParseYaml(text);
  check(again && again->Nodes.size() == doc->Nodes.size(), "the same text read another way");
  return 0;
}

} // namespace corvanto::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return corvanto::fuzz::testOneInput(data, size);
}
