// The inventory file text: members in field order, empty optional members left out, maps sorted
// by key, two-space layout and a final line feed.
#include "base/json_writer.h"
#include "inventory/inventory.h"

namespace {

// Members that are left out of the file when empty.
void optString(JsonWriter& w, std::string_view key, const std::string& value) {
  if (value.empty()) return;
  w.key(key);
  w.string(value);
}

void optBool(JsonWriter& w, std::string_view key, bool value) {
  if (!value) return;
  w.key(key);
  w.boolean(true);
}

void string(JsonWriter& w, std::string_view key, const std::string& value) {
  w.key(key);
  w.string(value);
}

void boolean(JsonWriter& w, std::string_view key, bool value) {
  w.key(key);
  w.boolean(value);
}

void integer(JsonWriter& w, std::string_view key, std::int64_t value) {
  w.key(key);
  w.integer(value);
}

void stringList(JsonWriter& w, const std::vector<std::string>& list) {
  w.beginArray();
  for (const std::string& s : list)
    w.string(s);
  w.endArray();
}

void write(JsonWriter& w, const Repository& r) {
  w.beginObject();
  optString(w, "id", r.ID);
  optString(w, "full_name", r.FullName);
  optString(w, "category", r.Category);
  string(w, "origin", r.Origin);
  optBool(w, "removed", r.Removed);
  optBool(w, "installed", r.Installed);
  optBool(w, "archived", r.Archived);
  w.endObject();
}

void write(JsonWriter& w, const CodeReference& r) {
  w.beginObject();
  string(w, "kind", r.Kind);
  string(w, "file", r.File);
  integer(w, "line", r.Line);
  w.endObject();
}

void write(JsonWriter& w, const RuntimeSignal& r) {
  w.beginObject();
  string(w, "code", r.Code);
  integer(w, "count", r.Count);
  string(w, "origin", r.Origin);
  w.endObject();
}

void write(JsonWriter& w, const Component& c) {
  w.beginObject();
  optString(w, "classification", c.Classification);
  boolean(w, "manifest", c.Manifest);
  boolean(w, "init_py", c.Init);
  string(w, "domain", c.Domain);
  string(w, "version", c.Version);
  optString(w, "error", c.Error);
  w.endObject();
}

void write(JsonWriter& w, const ConfigEntry& e) {
  w.beginObject();
  string(w, "domain", e.Domain);
  optString(w, "title", e.Title);
  optBool(w, "disabled", e.Disabled);
  w.endObject();
}

void write(JsonWriter& w, const Entity& e) {
  w.beginObject();
  optString(w, "unique_fingerprint", e.UniqueFingerprint);
  string(w, "platform", e.Platform);
  optBool(w, "disabled", e.Disabled);
  w.endObject();
}

void write(JsonWriter& w, const Resource& r) {
  w.beginObject();
  optBool(w, "registered", r.Registered);
  optString(w, "file_hash", r.FileHash);
  if (!r.ElementNames.empty()) {
    w.key("element_names");
    stringList(w, r.ElementNames);
  }
  string(w, "url", r.URL);
  string(w, "path", r.Path);
  string(w, "via", r.Via);
  boolean(w, "exists", r.Exists);
  w.endObject();
}

void write(JsonWriter& w, const Repair& r) {
  w.beginObject();
  string(w, "domain", r.Domain);
  string(w, "id", r.ID);
  string(w, "severity", r.Severity);
  w.endObject();
}

void write(JsonWriter& w, bool b) {
  w.boolean(b);
}

void write(JsonWriter& w, std::int64_t n) {
  w.integer(n);
}

void write(JsonWriter& w, const std::vector<std::string>& list) {
  stringList(w, list);
}

template <class T> void list(JsonWriter& w, std::string_view key, const std::vector<T>& items) {
  w.key(key);
  w.beginArray();
  for (const T& item : items)
    write(w, item);
  w.endArray();
}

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

} // namespace

std::string InventoryText(const Snapshot& s) {
  JsonWriter w;
  w.beginObject();
  optList(w, "repositories", s.Repositories);
  optList(w, "references", s.References);
  optList(w, "runtime_signals", s.RuntimeSignals);
  optString(w, "extended_scan_status", s.ExtendedScanStatus);
  optString(w, "core_version", s.CoreVersion);
  optString(w, "instance_hash", s.InstanceHash);
  integer(w, "schema", s.Schema);
  string(w, "tool_version", s.ToolVersion);
  string(w, "captured_utc", s.CapturedUTC);
  boolean(w, "storage_visible", s.StorageVisible);
  map(w, "storage_presence", s.StorageFiles);
  map(w, "components", s.Components);
  map(w, "plugins", s.Plugins);
  w.key("themes");
  stringList(w, s.Themes);
  w.key("templates");
  stringList(w, s.Templates);
  map(w, "config_entries", s.ConfigEntries);
  map(w, "entities", s.Entities);
  list(w, "resources", s.Resources);
  list(w, "repairs", s.Repairs);
  map(w, "legacy_scripts", s.Legacy);
  w.key("read_errors");
  stringList(w, s.ReadErrors);
  w.endObject();
  return w.finish();
}
