// Configuration folders the flow tests share.
#pragma once

#include <string>

#include "support/config_dir.h"

namespace corvanto {

namespace testing_support {

// Two different installation fingerprints. A capture made under one and audited with the other in
// the folder is treated as belonging to another installation.
inline constexpr const char* kUuid = "6f1c2d3e4a5b46c7889900aabbccddee";
inline constexpr const char* kOtherUuid = "0123456789abcdef0123456789abcdef";

// A small but complete installation: the expected storage files, two integrations, one card
// folder and three entities.
inline void installation(ConfigDir& dir, const std::string& version, const std::string& uuid) {
  // Starts from the minimal configuration and then writes the storage files over it. The capture
  // summary counts this layout as 2 integrations (the two custom components), 1 card folder and 3
  // registry entities.
  dir.minimalConfig();
  // An empty version writes no version file here.
  if (!version.empty()) {
    dir.put(".HA_VERSION", version);
  }
  // With an empty uuid no fingerprint file is written, so a capture of this folder carries no
  // identity and a later audit has to ask whether the installations match.
  if (!uuid.empty()) {
    dir.put(".storage/core.uuid", R"({"version": 1, "minor_version": 1, "key": "core.uuid",
  "data": {"uuid": ")" + uuid + R"("}})");
  }
  dir.put(".storage/core.config_entries", R"({"version": 1, "minor_version": 5,
  "key": "core.config_entries", "data": {"entries": [
    {"entry_id": "01JC7Q3S5W8Y2A4C6E8G0J2L4N", "domain": "hacs", "title": "HACS",
     "disabled_by": null}]}})");
  dir.put(".storage/core.entity_registry", R"({"version": 1, "minor_version": 15,
  "key": "core.entity_registry", "data": {"entities": [
    {"entity_id": "update.mushroom_update", "platform": "hacs", "unique_id": "444350375",
     "disabled_by": null},
    {"entity_id": "sensor.kitchen", "platform": "mqtt", "unique_id": "kitchen-1",
     "disabled_by": null},
    {"entity_id": "light.porch", "platform": "zha", "unique_id": "porch-2",
     "disabled_by": "user"}]}})");
  dir.put(".storage/lovelace_resources", R"({"version": 1, "minor_version": 1,
  "key": "lovelace_resources", "data": {"items": []}})");
  dir.put("custom_components/alpha/manifest.json", R"({"domain": "alpha", "version": "1.0"})");
  dir.put("custom_components/alpha/__init__.py", "");
  dir.put("custom_components/beta/manifest.json", R"({"domain": "beta", "version": "2.1"})");
  dir.put("custom_components/beta/__init__.py", "");
  dir.put("www/community/mushroom/mushroom.js", "customElements.define('mushroom-card', X);");
}

} // namespace testing_support

} // namespace corvanto
