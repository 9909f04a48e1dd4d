// Backups written by the generator script while the test runs, of a folder built to sit on the
// scan's bounds: every form gives the inventory of the folder, and the scan never reads a byte the
// backup source did not keep.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "backup/backup_source.h"
#include "base/path_join.h"
#include "inventory/inventory.h"
#include "scan/config_source.h"
#include "scan/scan.h"
#include "support/config_dir.h"

namespace {

using namespace corvanto;
using testing_support::ConfigDir;

constexpr std::size_t kMiB = 1024 * 1024;

// `head` followed by comment lines up to exactly `size` bytes.
std::string padded(const std::string& head, std::size_t size) {
  std::string text = head;
  while (text.size() + 64 <= size)
    text += "#" + std::string(62, '-') + "\n";
  text += "#" + std::string(size - text.size() - 2, '-') + "\n";
  return text;
}

std::string script(const std::string& element, std::size_t size) {
  std::string text = "customElements.define(\"" + element + "\", class extends HTMLElement {});\n";
  return text + std::string(size - text.size(), ' ');
}

// A folder whose every read file sits exactly on its bound or one byte past it, with links and a
// pipe the scan must treat as the folder rules say.
void buildFolder(ConfigDir& d) {
  d.minimalConfig().put(".HA_VERSION", "2026.10.3\n");
  d.putStorage("core.uuid", R"({"uuid": "0123abcd"})");
  d.putStorage("core.config_entries",
               R"({"entries": [{"entry_id": "e1", "domain": "zha", "title": "Zigbee"}]})");
  d.putStorage(
      "core.entity_registry",
      R"({"entities": [{"entity_id": "light.sala", "platform": "zha", "unique_id": "u"}]})");
  d.putStorage("lovelace_resources",
               R"({"items": [{"id": "1", "type": "module", "url": "/hacsfiles/justa/justa.js"},)"
               R"( {"id": "2", "type": "module", "url": "/hacsfiles/pasada/pasada.js"},)"
               R"( {"id": "3", "type": "module", "url": "/local/propia.js"}]})");
  d.putStorage("repairs.issue_registry", R"({"issues": []})");
  // Dashboards: their resources count as found; one that is no JSON is skipped.
  d.putStorage("lovelace.tablero",
               R"({"data": {"config": {"views": [{"cards": [{"type": "custom:tablero-card",)"
               R"( "resource": "/hacsfiles/tablero/tablero.js"}]}]}}})");
  d.putStorage("lovelace.roto", R"({"data": {"config": )");
  d.put("custom_components/riego/manifest.json", R"({"domain": "riego", "version": "1.2"})")
      .put("custom_components/riego/__init__.py", "");
  d.put("www/community/justa/justa.js", script("tarjeta-justa", 8 * kMiB))
      .put("www/community/pasada/pasada.js", script("tarjeta-pasada", 8 * kMiB + 1))
      .put("www/propia.js", script("tarjeta-propia", 300));
  d.put("packages/justo.yaml", padded("aviso:\n  - action: notify.telegram\n", 4 * kMiB))
      .put("packages/pasado.yaml", padded("aviso:\n  - action: notify.telegram\n", 4 * kMiB + 1));
  d.put("panel_justo.yaml", padded("url: /hacsfiles/panel-justo/panel.js\n", 5000000))
      .put("panel_pasado.yaml", padded("url: /hacsfiles/panel-pasado/panel.js\n", 5000001));
  d.put("scenes.yaml", "- action: notify.telegram\n")
      .put("themes/pinar/pinar.yaml", "pinar:\n")
      .put("custom_templates/utiles.jinja", "{% macro x() %}{% endmacro %}\n")
      .put("python_scripts/luces.py", "")
      .putSized("media/video.bin", 3 * kMiB);
  d.putLink("enlace_escenas.yaml", "scenes.yaml");
  d.putLink("enlace_www", "www");
  d.putLink("roto.yaml", "no-existe.yaml");
  d.putFifo("tuberia.yaml");
}

// Writes a backup of `config` with the generator; false when it fails.
bool makeBackup(const std::string& config, const std::string& out, const std::string& form,
                const std::string& layout) {
  const std::string command = std::string(CORVANTO_SYSTEM_PYTHON) + " " +
                              CORVANTO_BACKUP_GENERATOR + " --config '" + config + "' --out '" +
                              out + "' --form " + form + " --layout " + layout + " --key " +
                              CORVANTO_BACKUP_KEY_TEXT + " --level 1";
  return std::system(command.c_str()) == 0;
}

std::string withoutTime(Snapshot s) {
  s.CapturedUTC.clear();
  return InventoryText(s);
}

TEST(GeneratedBackups, EveryFormScansLikeTheFolderOnTheScansBounds) {
  ConfigDir config;
  buildFolder(config);
  auto [folder, folderErr] = Scan(FolderSource(), config.root());
  ASSERT_FALSE(Failed(folderErr)) << folderErr.Message;
  // The bounds decide what the folder's scan found: the fixture really sits on them.
  const std::string expected = withoutTime(folder);
  ASSERT_NE(expected.find("tarjeta-justa"), std::string::npos);
  ASSERT_EQ(expected.find("tarjeta-pasada"), std::string::npos);
  ASSERT_NE(expected.find("panel-justo"), std::string::npos);
  ASSERT_EQ(expected.find("panel-pasado"), std::string::npos);
  ASSERT_NE(expected.find("packages/justo.yaml"), std::string::npos);
  ASSERT_EQ(expected.find("packages/pasado.yaml"), std::string::npos);
  ASSERT_NE(expected.find("enlace_escenas.yaml"), std::string::npos);
  ASSERT_NE(expected.find("tablero/tablero.js"), std::string::npos);

  ConfigDir out;
  const struct {
    const char* Form;
    const char* Layout;
  } cases[] = {
      {"plain", "core"}, {"v1", "core"}, {"v2", "core"}, {"v3", "core"}, {"v3", "supervisor"}};
  for (const auto& c : cases) {
    const std::string name = std::string(c.Form) + "_" + c.Layout + ".tar";
    ASSERT_TRUE(makeBackup(config.root(), out.path(name), c.Form, c.Layout)) << name;
    auto [backup, err] = ScanBackup(out.path(name), []() -> Result<std::string> {
      return {CORVANTO_BACKUP_KEY_TEXT, {}};
    });
    ASSERT_FALSE(Failed(err)) << name << ": " << err.Message;
    EXPECT_EQ(withoutTime(backup), expected) << name;
  }
}

TEST(GeneratedBackups, LongPathsAreCutWhereAWalkOfTheFolderCutsThem) {
  ConfigDir place;
  // The folder lies about 900 bytes deep; the generator reaches it through a short link.
  std::string chain;
  for (int i = 0; i < 9; ++i)
    chain += std::string(99, static_cast<char>('a' + i)) + "/";
  place.mkdirs(chain + "config");
  const std::string folder = JoinPath(place.root(), chain + "config");
  ASSERT_TRUE(place.putLink("corto", folder));
  std::string deep = "hondo/";
  for (int i = 0; i < 15; ++i)
    deep += std::string(199, static_cast<char>('a' + i)) + "/";
  const std::string within = deep + "dentro.yaml";                         // 3,017 bytes
  const std::string beyond = deep + std::string(200, 'z') + "/fuera.yaml"; // 3,217
  place.put("corto/configuration.yaml", "homeassistant:\n")
      .put("corto/" + within, "- action: notify.telegram\n")
      .put("corto/" + beyond, "- action: notify.telegram\n");
  // Beyond the platform's limit from the folder, within it from the backup's own path.
  ASSERT_GT(folder.size() + 1 + beyond.size(), 4096u);

  auto [fromFolder, folderErr] = Scan(FolderSource(), folder);
  ASSERT_FALSE(Failed(folderErr)) << folderErr.Message;
  const std::string expected = withoutTime(fromFolder);
  ASSERT_NE(expected.find("dentro.yaml"), std::string::npos);
  ASSERT_EQ(expected.find("fuera.yaml"), std::string::npos);
  ASSERT_TRUE(fromFolder.ReferencesPartial);

  ConfigDir out;
  ASSERT_TRUE(makeBackup(place.path("corto"), out.path("largo.tar"), "plain", "core"));
  auto [fromBackup, err] = ScanBackup(out.path("largo.tar"), []() -> Result<std::string> {
    return {"", {}};
  });
  ASSERT_FALSE(Failed(err)) << err.Message;
  EXPECT_EQ(withoutTime(fromBackup), expected);
}

// The folder source, recording where each opened file was first read.
struct ReadRecord {
  std::uint64_t Size = 0;
  std::uint64_t FirstRead = UINT64_MAX; // the lowest offset a read started at
};

TEST(GeneratedBackups, TheScanReadsOnlyWhatTheBackupSourceKeeps) {
  ConfigDir config;
  buildFolder(config);
  config.putSized("home-assistant.log", 13 * kMiB); // read from its tail
  const std::string root = config.root();
  auto records = std::make_shared<std::map<std::string, ReadRecord>>();
  ConfigSource recording = FolderSource();
  recording.Open = [records, root](const std::string& path) -> Result<SourceFile> {
    auto [file, err] = FolderSource().Open(path);
    if (Failed(err)) return {{}, err};
    std::string rel = path.substr(root.size() + 1);
    for (char& c : rel)
      if (c == '\\') c = '/';
    (*records)[rel].Size = file.Size;
    auto pos = std::make_shared<std::uint64_t>(0);
    SourceFile wrapped;
    wrapped.Size = file.Size;
    wrapped.Read = [records, rel, pos, read = file.Read](char* buf, std::size_t n) {
      auto got = read(buf, n);
      if (!Failed(got.Err) && got.Value > 0) {
        auto& first = (*records)[rel].FirstRead;
        first = std::min(first, *pos);
      }
      *pos += got.Value;
      return got;
    };
    wrapped.Seek = [pos, seek = file.Seek](std::uint64_t offset) {
      *pos = offset;
      return seek(offset);
    };
    return {std::move(wrapped), {}};
  };
  auto [scanned, err] = Scan(recording, root);
  ASSERT_FALSE(Failed(err)) << err.Message;
  std::size_t read = 0;
  for (const auto& [rel, r] : *records) {
    if (r.FirstRead == UINT64_MAX) continue;
    ++read;
    const std::uint64_t keptFrom = r.Size - ScanKeepBytes(rel, r.Size);
    EXPECT_LE(keptFrom, r.FirstRead) << rel;
  }
  EXPECT_GE(read, 12u); // version, storage, manifest, scripts, YAML, log: the scan did read
  EXPECT_EQ(records->at("home-assistant.log").FirstRead, kMiB);
}

} // namespace
