// One YAML document read into a tree through LibYAML's event parser; the only user of yaml.h.
#include <map>
#include <memory>

#include <yaml.h>

#include "scan/yaml_internal.h"

namespace corvanto {

namespace {

// The parser and its current event, released on every path.
struct Parser {
  // Zero-initialized so the struct holds no stray values before yaml_parser_initialize fills it.
  yaml_parser_t p{};
  // Set only when yaml_parser_initialize succeeds, so the destructor calls yaml_parser_delete only
  // on a parser that was really set up.
  bool ready = false;
  Parser() { ready = yaml_parser_initialize(&p) != 0; }
  ~Parser() {
    if (ready) yaml_parser_delete(&p);
  }
  // Copying is deleted because both copies would call yaml_parser_delete on the same parser state.
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;
};

// Owns one event; held is set only after yaml_parser_parse filled it, so yaml_event_delete never
// runs on an event that failed to parse.
struct Event {
  yaml_event_t e{};
  bool held = false;
  ~Event() {
    if (held) yaml_event_delete(&e);
  }
};

// Scalar values carry their own length, so bytes after an embedded NUL are kept; a null pointer
// gives an empty string.
std::string textOf(const yaml_char_t* bytes, std::size_t n) {
  return bytes == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(bytes), n);
}

// For tags and anchors, which end at a NUL; an absent one (null) and an empty one both become the
// empty string.
std::string textOf(const yaml_char_t* bytes) {
  return bytes == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(bytes));
}

// Builds the tree from the events of one document.
class Builder {
public:
  // Nodes are appended in event order and Children hold indices into doc.Nodes, so the first node
  // opened or read is at index 0.
  YamlDocument doc;

  // False when a bound is passed.
  bool scalar(const yaml_event_t& e) {
    // A scalar gets only its tag and text; Type keeps the YamlNode default, which open overrides
    // for containers.
    YamlNode n;
    n.Tag = textOf(e.data.scalar.tag);
    n.Text = textOf(e.data.scalar.value, e.data.scalar.length);
    return add(std::move(n), e.data.scalar.anchor);
  }
  bool open(YamlNode::Kind kind, const yaml_char_t* tag, const yaml_char_t* anchor) {
    YamlNode n;
    n.Type = kind;
    n.Tag = textOf(tag);
    if (!add(std::move(n), anchor)) return false;
    // The node just added is the last in doc.Nodes, so its index is size - 1; it stays the parent
    // of later nodes until its end event.
    open_.push_back(static_cast<std::uint32_t>(doc.Nodes.size() - 1));
    // The container is still stored, but being nested more than kMaxYamlDepth deep makes ParseYaml
    // fail as a whole.
    return open_.size() <= kMaxYamlDepth;
  }
  // Pops the innermost open container; an end event with nothing open is ignored.
  void close() {
    if (!open_.empty()) open_.pop_back();
  }
  // An alias attaches the anchored node's index again instead of copying the node, so a shared
  // subtree is stored once and may have several parents.
  bool alias(const yaml_char_t* anchor) {
    const auto it = anchors_.find(textOf(anchor));
    if (it == anchors_.end()) return false; // the parser reports this too; never trusted
    return attach(it->second);
  }

private:
  // Refuses a new node once kMaxYamlNodes exist; a repeated anchor name overwrites the map entry,
  // so later aliases reach the newest node with that name.
  bool add(YamlNode n, const yaml_char_t* anchor) {
    if (doc.Nodes.size() >= kMaxYamlNodes) return false;
    const auto index = static_cast<std::uint32_t>(doc.Nodes.size());
    doc.Nodes.push_back(std::move(n));
    if (anchor != nullptr) anchors_[textOf(anchor)] = index;
    return attach(index);
  }
  bool attach(std::uint32_t index) {
    // uses_ counts every attachment, aliases included, so children lists across the whole tree
    // never exceed kMaxYamlNodes entries even when many aliases point to one large anchor.
    if (++uses_ > kMaxYamlNodes) return false;
    // With no container open the node is top level and is attached to nothing.
    if (!open_.empty()) doc.Nodes[open_.back()].Children.push_back(index);
    return true;
  }

  // Indices of the containers still open, innermost last.
  std::vector<std::uint32_t> open_;
  std::map<std::string, std::uint32_t> anchors_;
  std::size_t uses_ = 0;
};

} // namespace

// Any parser error or passed bound gives nullopt, never a partial tree.
std::optional<YamlDocument> ParseYaml(std::string_view text) {
  Parser parser;
  if (!parser.ready) return std::nullopt;
  yaml_parser_set_input_string(&parser.p, reinterpret_cast<const unsigned char*>(text.data()),
                               text.size());
  Builder b;
  while (true) {
    // Declared inside the loop so each event is released when its iteration ends, the early
    // returns included.
    Event ev;
    if (yaml_parser_parse(&parser.p, &ev.e) == 0) return std::nullopt;
    ev.held = true;
    const yaml_event_t& e = ev.e;
    bool ok = true;
    switch (e.type) {
    case YAML_SCALAR_EVENT:
      ok = b.scalar(e);
      break;
    case YAML_SEQUENCE_START_EVENT:
      ok =
          b.open(YamlNode::Kind::Sequence, e.data.sequence_start.tag, e.data.sequence_start.anchor);
      break;
    case YAML_MAPPING_START_EVENT:
      ok = b.open(YamlNode::Kind::Mapping, e.data.mapping_start.tag, e.data.mapping_start.anchor);
      break;
    case YAML_SEQUENCE_END_EVENT:
    case YAML_MAPPING_END_EVENT:
      b.close();
      break;
    case YAML_ALIAS_EVENT:
      ok = b.alias(e.data.alias.anchor);
      break;
    // Only the first document counts: Home Assistant reads one per file.
    case YAML_DOCUMENT_END_EVENT:
    case YAML_STREAM_END_EVENT:
      return std::move(b.doc);
    // Stream and document start events add nothing to the tree.
    default:
      break;
    }
    // One passed bound ends the parse, and the nodes read so far are discarded along with the
    // builder.
    if (!ok) return std::nullopt;
  }
}

} // namespace corvanto
