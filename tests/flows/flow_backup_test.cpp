// The capture and the audit reading a backup the front end chose instead of the folder box.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backup/tar_builder.h"
#include "base/dir_walk.h"
#include "base/utf8.h"
#include "fake_ui.h"
#include "flows/flows.h"
#include "inventory/inventory.h"
#include "scan/config_source.h"
#include "scan/scan.h"
#include "support/config_dir.h"

namespace corvanto {

namespace {

using testing_support::ConfigDir;
using testing_support::FakeUi;
using testing_support::ReadAll;
using Calls = std::vector<std::string>;

// This builds one installation: the minimal configuration, a version file, storage files with one
// config entry and one entity, one custom component and one script under www/community. put
// returns the folder, so calls can be chained.
void installation(ConfigDir& dir, const std::string& version) {
  dir.minimalConfig().put(".HA_VERSION", version);
  dir.putStorage("core.uuid", R"({"uuid": "6f1c2d3e4a5b46c7889900aabbccddee"})");
  dir.putStorage("core.config_entries",
                 R"({"entries": [{"entry_id": "01JC", "domain": "hacs", "title": "HACS"}]})");
  dir.putStorage("core.entity_registry",
                 R"({"entities": [{"entity_id": "sensor.cocina", "platform": "mqtt"}]})");
  dir.putStorage("lovelace_resources", R"({"items": []})");
  dir.put("custom_components/alpha/manifest.json", R"({"domain": "alpha", "version": "1.0"})")
      .put("custom_components/alpha/__init__.py", "")
      .put("www/community/seta/seta.js", "customElements.define('seta-card', X);");
}

// A plain backup of `folder`: backup.json, then an uncompressed configuration archive.
std::string backupOf(const std::string& folder) {
  using namespace backup_testing;
  // The inner archive opens with a "data" directory entry ('5' is the tar directory type). Every
  // walked entry is placed under "data/", directories as headers and files with their contents.
  std::string inner = TarHeader("data", '5', 0);
  WalkTree(folder, [&inner](const WalkEntry& e) {
    if (e.Kind == EntryKind::Directory)
      inner += TarHeader("data/" + e.Rel, '5', 0);
    else
      inner += TarFile("data/" + e.Rel, ReadAll(e.Path));
    return WalkStep::Continue;
  });
  // The outer archive holds backup.json and then the uncompressed homeassistant.tar, each archive
  // closed by TarEnd.
  return TarFile("backup.json", R"({"name": "prueba"})") +
         TarFile("homeassistant.tar", inner + TarEnd()) + TarEnd();
}

class FlowBackupTest : public ::testing::Test {
protected:
  // Captures are written under `local`. The fixed local time makes the capture's file name
  // predictable.
  void SetUp() override {
    fake.localAppData = local.root();
    fake.now = testing_support::SampleLocalTime();
  }
  // The fake's Ui with `path` chosen as the backup; the key requests are counted.
  Ui withBackup(const std::string& path) {
    Ui ui = fake.ui();
    // The chosen backup comes with a key callback. The callback counts each request and answers
    // "clave" without an error.
    ui.backup = [this, path] {
      return BackupChoice{path, [this]() -> Result<std::string> {
                            ++keyRequests;
                            return {"clave", {}};
                          }};
    };
    return ui;
  }
  std::string capturedName() const {
    // The timestamp in this name follows from the time set in SetUp, so a change to
    // SampleLocalTime must be made here too.
    return local.path("QuillmereHub/Corvanto/antes_20261105_102030_000000000.json");
  }

  // `config` is the installation, `local` receives captures, and `out` holds the backup files.
  // `state` carries what the flows record between calls.
  ConfigDir config;
  ConfigDir local;
  ConfigDir out;
  FakeUi fake;
  FlowState state;
  int keyRequests = 0;
};

TEST_F(FlowBackupTest, CaptureOfABackupSavesTheInventoryOfTheFolderItHolds) {
  installation(config, "2026.10.4");
  out.put("copia.tar", backupOf(config.root()));
  // The folder box points at a path that does not exist, so a successful capture can only have
  // read the backup.
  fake.folder = "/no/se/lee";
  // The path is padded with spaces and a newline, and the capture still finds the file.
  ASSERT_TRUE(captureBefore(withBackup("  " + out.path("copia.tar") + "\n"), state))
      << ::testing::PrintToString(fake.calls);
  EXPECT_EQ(keyRequests, 0); // a plain backup needs no key
  EXPECT_EQ(fake.calls.back(), "show export");
  EXPECT_EQ(fake.stages.front(), "leyendo la copia de seguridad");

  // The capture saved from the backup must match a direct scan of the same folder once the capture
  // times agree.
  auto [fromBackup, loadErr] = LoadSnapshot(capturedName());
  ASSERT_FALSE(Failed(loadErr)) << loadErr.Message;
  auto [fromFolder, scanErr] = Scan(FolderSource(), config.root());
  ASSERT_FALSE(Failed(scanErr)) << scanErr.Message;
  fromFolder.CapturedUTC = fromBackup.CapturedUTC;
  EXPECT_EQ(InventoryText(fromBackup), InventoryText(fromFolder));
  EXPECT_EQ(fromBackup.Components.size(), 1u);
}

// An empty backup path falls back to the folder box, which shows in the first stage the scan
// reports.
TEST_F(FlowBackupTest, AnEmptyBackupChoiceLeavesTheFolderBoxInCharge) {
  installation(config, "2026.10.4");
  fake.folder = config.root();
  EXPECT_TRUE(captureBefore(withBackup(""), state)) << ::testing::PrintToString(fake.calls);
  EXPECT_EQ(fake.stages.front(), "leyendo la versión");
}

// There are three refusals: a missing file, a folder, and an archive with backup.json but no
// configuration archive. The first two are refused before any status is shown. The third is
// refused only after the scan has started, and the audit also shows its own failure status.
TEST_F(FlowBackupTest, RefusalsOfTheBackupAreNamedAndWriteNothing) {
  out.put("sin_config.tar",
          backup_testing::TarFile("backup.json", "{}") + backup_testing::TarEnd());
  const std::string missing = out.path("no-existe.tar");
  const struct {
    std::string Path;
    Calls CaptureCalls;
    Calls AuditCalls;
  } cases[] = {
      {missing,
       {"msgbox Copia de seguridad | la copia de seguridad no existe o no se puede acceder: " +
        missing + " | 16"},
       {"msgbox Copia de seguridad | la copia de seguridad no existe o no se puede acceder: " +
        missing + " | 16"}},
      {out.root(), // a folder is no backup file
       {"msgbox Copia de seguridad | la copia de seguridad no existe o no se puede acceder: " +
        out.root() + " | 16"},
       {"msgbox Copia de seguridad | la copia de seguridad no existe o no se puede acceder: " +
        out.root() + " | 16"}},
      {out.path("sin_config.tar"),
       {"status Analizando el estado previo... Esta operación es de solo lectura.", "repaint",
        "msgbox No se pudo inventariar | el archivo no contiene la configuración de Home "
        "Assistant (homeassistant.tar.gz) | 16"},
       {"status Analizando el estado actual... No se modificará Home Assistant.", "repaint",
        "status No se pudo analizar la configuración. Comprueba la carpeta y vuelve a intentarlo.",
        "msgbox Auditoría no realizada | el archivo no contiene la configuración de Home "
        "Assistant (homeassistant.tar.gz) | 16"}},
  };
  // Each case runs the capture and then the audit, and the recorded calls are cleared before each
  // of them.
  for (const auto& c : cases) {
    fake.calls.clear();
    EXPECT_FALSE(captureBefore(withBackup(c.Path), state));
    EXPECT_EQ(fake.calls, c.CaptureCalls);
    fake.calls.clear();
    EXPECT_FALSE(auditAfter(withBackup(c.Path)).Written);
    EXPECT_EQ(fake.calls, c.AuditCalls);
  }
  // Nothing was saved: no snapshot was recorded, and the capture folder under `local` was never
  // created.
  EXPECT_TRUE(state.lastSavedSnapshot.empty());
  std::error_code ec;
  EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(local.path("QuillmereHub")), ec));
}

} // namespace

} // namespace corvanto
