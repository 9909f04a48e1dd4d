// The inventory of one configuration folder (Snapshot) and its nested records.
//
// Fields are declared in the order their members appear in the inventory file; the comment on
// each names its JSON key. Maps are std::map so members come out in ascending byte order.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/version.h"

namespace corvanto {

inline constexpr std::int64_t kSnapshotSchema = 4;

// One folder of custom_components.
struct Component {
  std::string Classification; // "classification", omitted when empty
  bool Manifest = false;      // "manifest"
  bool Init = false;          // "init_py"
  std::string Domain;         // "domain"
  std::string Version;        // "version"
  std::string Error;          // "error", omitted when empty
};

// One entry of core.config_entries.
struct ConfigEntry {
  std::string Domain;    // "domain"
  std::string Title;     // "title", omitted when empty; at most 140 bytes
  bool Disabled = false; // "disabled", omitted when false
};

// One entry of core.entity_registry.
struct Entity {
  std::string UniqueFingerprint; // "unique_fingerprint", omitted when empty
  std::string Platform;          // "platform"
  bool Disabled = false;         // "disabled", omitted when false
};

// One dashboard resource that points into the community card folder or into www.
struct Resource {
  bool Registered = false;               // "registered", omitted when false
  std::string FileHash;                  // "file_hash", omitted when empty
  std::vector<std::string> ElementNames; // "element_names", omitted when empty
  std::string URL;                       // "url"
  std::string Path;                      // "path"
  std::string Via;                       // "via"
  bool Exists = false;                   // "exists"
  // "guarded_element_names", omitted when empty: the names of ElementNames the file defines only
  // when no other script has (customElements.get(...) || customElements.define(...)), sorted.
  std::vector<std::string> GuardedElementNames;
  // "declared_in", omitted when empty: the YAML file, relative to the configuration folder with
  // '/', that declares the resource for loading (a dashboard resource or extra_module_url).
  std::string DeclaredIn;
};

// One repair issue.
struct Repair {
  std::string Domain;   // "domain", at most 80 bytes
  std::string ID;       // "id", at most 160 bytes
  std::string Severity; // "severity"
};

// One store repository.
struct Repository {
  std::string ID;         // "id", omitted when empty
  std::string FullName;   // "full_name", omitted when empty
  std::string Category;   // "category", omitted when empty
  std::string Origin;     // "origin"
  bool Removed = false;   // "removed", omitted when false
  bool Installed = false; // "installed", omitted when false
  bool Archived = false;  // "archived", omitted when false
};

// One place in a YAML file that uses a construct affected by the update.
struct CodeReference {
  std::string Kind;      // "kind"
  std::string File;      // "file"
  std::int64_t Line = 0; // "line"
};

// One known failure message counted in the Home Assistant log.
struct RuntimeSignal {
  std::string Code;       // "code"
  std::int64_t Count = 0; // "count"
  std::string Origin;     // "origin"
};

// Whether an inventory read from a file gave these members a non-null value. A scanned
// inventory always has all five.
struct MemberPresence {
  bool Components = true;
  bool ConfigEntries = true;
  bool Entities = true;
  bool Plugins = true;
  bool Resources = true;
};

struct Snapshot {
  std::vector<Repository> Repositories;        // "repositories", omitted when empty
  std::vector<CodeReference> References;       // "references", omitted when empty
  std::vector<RuntimeSignal> RuntimeSignals;   // "runtime_signals", omitted when empty
  std::string ExtendedScanStatus;              // "extended_scan_status", omitted when empty
  std::string CoreVersion;                     // "core_version", omitted when empty
  std::string InstanceHash;                    // "instance_hash", omitted when empty
  std::int64_t Schema = kSnapshotSchema;       // "schema"
  std::string ToolVersion = kToolVersion;      // "tool_version"
  std::string CapturedUTC;                     // "captured_utc"
  bool StorageVisible = false;                 // "storage_visible"
  std::map<std::string, bool> StorageFiles;    // "storage_presence"
  std::map<std::string, Component> Components; // "components"
  std::map<std::string, std::vector<std::string>> Plugins; // "plugins"
  std::vector<std::string> Themes;                         // "themes"
  std::vector<std::string> Templates;                      // "templates"
  std::map<std::string, ConfigEntry> ConfigEntries;        // "config_entries"
  std::map<std::string, Entity> Entities;                  // "entities"
  std::vector<Resource> Resources;                         // "resources"
  std::vector<Repair> Repairs;                             // "repairs"
  std::map<std::string, std::int64_t> Legacy;              // "legacy_scripts"
  std::vector<std::string> ReadErrors;                     // "read_errors"

  MemberPresence Present; // not written; see MemberPresence
  // Not written as such: the YAML reference walk stopped early (an unreadable folder or file, a
  // line or file over its bound, the file cap). A loaded inventory takes it from the coverage text.
  bool ReferencesPartial = false;
  // Not written as such: the links in custom_components that lead out of the configuration folder
  // or back to a folder that holds them, not followed. They reach the file in the coverage text.
  std::vector<std::string> LinksNotFollowed;
};

} // namespace corvanto
