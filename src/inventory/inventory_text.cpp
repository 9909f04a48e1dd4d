// The inventory file text: members in field order, empty optional members left out, maps sorted
// by key, two-space layout and a final line feed.
#include "base/json_writer.h"
#include "inventory/inventory.h"

namespace corvanto {

// Members are written in the order of these calls. Origin is always written, the other texts only
// when non-empty, and the flags only when true, so a false flag reads back as false.
void WriteRepositoryJSON(JsonWriter& w, const Repository& r) {
  w.beginObject();
  w.optionalString("id", r.ID);
  w.optionalString("full_name", r.FullName);
  w.optionalString("category", r.Category);
  w.memberString("origin", r.Origin);
  w.optionalTrue("removed", r.Removed);
  w.optionalTrue("installed", r.Installed);
  w.optionalTrue("archived", r.Archived);
  w.endObject();
}

namespace {

// Lets list<Repository> reach the shared repository writer through the same write overload set as
// the other record kinds.
void write(JsonWriter& w, const Repository& r) {
  WriteRepositoryJSON(w, r);
}

void write(JsonWriter& w, const CodeReference& r) {
  w.beginObject();
  w.memberString("kind", r.Kind);
  w.memberString("file", r.File);
  w.memberInt("line", r.Line);
  w.endObject();
}

void write(JsonWriter& w, const RuntimeSignal& r) {
  w.beginObject();
  w.memberString("code", r.Code);
  w.memberInt("count", r.Count);
  w.memberString("origin", r.Origin);
  w.endObject();
}

void write(JsonWriter& w, const Component& c) {
  w.beginObject();
  w.optionalString("classification", c.Classification);
  w.memberBool("manifest", c.Manifest);
  w.memberBool("init_py", c.Init);
  w.memberString("domain", c.Domain);
  w.memberString("version", c.Version);
  w.optionalString("error", c.Error);
  w.endObject();
}

void write(JsonWriter& w, const ConfigEntry& e) {
  w.beginObject();
  w.memberString("domain", e.Domain);
  w.optionalString("title", e.Title);
  w.optionalTrue("disabled", e.Disabled);
  w.endObject();
}

void write(JsonWriter& w, const Entity& e) {
  w.beginObject();
  w.optionalString("unique_fingerprint", e.UniqueFingerprint);
  w.memberString("platform", e.Platform);
  w.optionalTrue("disabled", e.Disabled);
  w.endObject();
}

// The element name lists are left out when empty, and the decoder reads a missing list back as
// empty. Exists is always written, even when false.
void write(JsonWriter& w, const Resource& r) {
  w.beginObject();
  w.optionalTrue("registered", r.Registered);
  w.optionalString("file_hash", r.FileHash);
  if (!r.ElementNames.empty()) {
    w.key("element_names");
    w.stringArray(r.ElementNames);
  }
  w.memberString("url", r.URL);
  w.memberString("path", r.Path);
  w.memberString("via", r.Via);
  w.memberBool("exists", r.Exists);
  if (!r.GuardedElementNames.empty()) {
    w.key("guarded_element_names");
    w.stringArray(r.GuardedElementNames);
  }
  w.optionalString("declared_in", r.DeclaredIn);
  w.endObject();
}

void write(JsonWriter& w, const Repair& r) {
  w.beginObject();
  w.memberString("domain", r.Domain);
  w.memberString("id", r.ID);
  w.memberString("severity", r.Severity);
  w.endObject();
}

// The bare-value overloads serve the maps and lists whose values are booleans, integers or string
// lists.
void write(JsonWriter& w, bool b) {
  w.boolean(b);
}

void write(JsonWriter& w, std::int64_t n) {
  w.integer(n);
}

void write(JsonWriter& w, const std::vector<std::string>& list) {
  w.stringArray(list);
}

// The key is written even when the list is empty, which gives "[]". The loader then sees the
// member as present rather than missing.
template <class T> void list(JsonWriter& w, std::string_view key, const std::vector<T>& items) {
  w.key(key);
  w.beginArray();
  for (const T& item : items)
    write(w, item);
  w.endArray();
}

// Leaves the member out entirely when the list is empty.
template <class T> void optList(JsonWriter& w, std::string_view key, const std::vector<T>& items) {
  if (!items.empty()) list(w, key, items);
}

// std::map keeps its keys in ascending byte order, which is the order of the file.
template <class T>
void map(JsonWriter& w, std::string_view key, const std::map<std::string, T>& items) {
  w.key(key);
  w.beginObject();
  for (const auto& [name, value] : items) {
    w.key(name);
    write(w, value);
  }
  w.endObject();
}

// Schema, tool_version, captured_utc, storage_visible and every map are always written. The
// decoder therefore marks components, plugins, config_entries and entities present on reload, even
// when they are empty.
void writeInventory(JsonWriter& w, const Snapshot& s) {
  w.beginObject();
  optList(w, "repositories", s.Repositories);
  optList(w, "references", s.References);
  optList(w, "runtime_signals", s.RuntimeSignals);
  w.optionalString("extended_scan_status", s.ExtendedScanStatus);
  w.optionalString("core_version", s.CoreVersion);
  w.optionalString("instance_hash", s.InstanceHash);
  w.memberInt("schema", s.Schema);
  w.memberString("tool_version", s.ToolVersion);
  w.memberString("captured_utc", s.CapturedUTC);
  w.memberBool("storage_visible", s.StorageVisible);
  map(w, "storage_presence", s.StorageFiles);
  map(w, "components", s.Components);
  map(w, "plugins", s.Plugins);
  w.key("themes");
  w.stringArray(s.Themes);
  w.key("templates");
  w.stringArray(s.Templates);
  map(w, "config_entries", s.ConfigEntries);
  map(w, "entities", s.Entities);
  // Always written, so an inventory with no resources still passes the loader's Present.Resources
  // check.
  list(w, "resources", s.Resources);
  list(w, "repairs", s.Repairs);
  map(w, "legacy_scripts", s.Legacy);
  w.key("read_errors");
  w.stringArray(s.ReadErrors);
  w.endObject();
}

} // namespace

std::string InventoryText(const Snapshot& s) {
  JsonWriter w;
  writeInventory(w, s);
  return w.finish();
}

// The text from finish is not used here; success is read from the writer's failed state, which is
// set once the sink has refused a piece.
bool WriteInventory(const Snapshot& s, const JsonSink& sink) {
  JsonWriter w(sink);
  writeInventory(w, s);
  w.finish();
  return !w.failed();
}

} // namespace corvanto
