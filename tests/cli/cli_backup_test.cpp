// The program on backups made by the generator script: `scan`, `capture` and `audit` read a
// backup instead of the folder and give what the folder gives; a wrong or missing key, an unknown
// encryption version and a damaged archive each end with their own message and nothing written.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "backup/tar_builder.h"
#include "run_program.h"
#include "support/config_dir.h"

namespace corvanto {

namespace {

using testing_support::ConfigDir;
using testing_support::ProgramRun;
using testing_support::ReadAll;
namespace fs = std::filesystem;

// The key given to the generator for every encrypted backup. The key file, the environment
// variable and the kit each supply it in the tests below.
constexpr const char* kKey = "ABCD-EFGH-IJKL-MNOP-QRST-UVWX-YZ12";

// Builds the same small installation every test backs up and scans: version file, storage files,
// one custom integration with its manifest, one card script and an automation file. The scan of
// this folder is the reference each backup must reproduce.
void installation(ConfigDir& dir, const std::string& version) {
  dir.minimalConfig().put(".HA_VERSION", version + "\n");
  dir.putStorage("core.uuid", R"({"uuid": "5b0d6f3a9c2e4f7aa1d8e6c4b3f29071"})");
  dir.putStorage("core.config_entries",
                 R"({"entries": [{"entry_id": "01JA", "domain": "hacs", "title": "HACS"}]})");
  dir.putStorage("core.entity_registry",
                 R"({"entities": [{"entity_id": "update.vacuum_card_update", "platform": "hacs",)"
                 R"( "unique_id": "341208711"}]})");
  dir.putStorage("lovelace_resources", R"({"items": [{"id": "1", "type": "module",)"
                                       R"( "url": "/hacsfiles/vacuum-card/vacuum-card.js"}]})");
  dir.put("custom_components/garden_valves/manifest.json",
          R"({"domain": "garden_valves", "version": "1.4.2"})")
      .put("custom_components/garden_valves/__init__.py", "")
      .put("www/community/vacuum-card/vacuum-card.js", "customElements.define('vacuum-card', C);")
      .put("automations.yaml", "- action: notify.telegram\n");
}

// Returns the full paths of entries directly in dir whose names start with prefix, sorted.
// rfind(prefix, 0) == 0 is a starts-with test. A missing folder sets ec, which ends the loop, so
// the result is simply empty.
std::vector<std::string> filesIn(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::end(it); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) == 0) names.push_back(it->path().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string describe(const ProgramRun& r) {
  return "exit " + std::to_string(r.ExitCode) + "\nstdout:\n" + r.Out + "\nstderr:\n" + r.Err;
}

// The inventory text without its capture time.
std::string withoutTime(std::string text) {
  // The erase runs from the key up to the line's newline and leaves the newline in place. If no
  // newline follows, the count is npos - at, which erase clamps to the end of the string.
  const auto at = text.find("\"captured_utc\": \"");
  if (at != std::string::npos) text.erase(at, text.find('\n', at) - at);
  return text;
}

// The report JSON without what names the before-inventory file or the moment of the run.
std::string comparable(const std::string& jsonText) {
  boost::system::error_code ec;
  boost::json::value v = boost::json::parse(jsonText, ec);
  // Text that is not a JSON object becomes a marked string, so the comparison fails and shows the
  // raw text. Erasing a key that is absent changes nothing.
  if (ec || !v.is_object()) return "not JSON: " + jsonText;
  for (const char* key : {"baseline_name", "baseline_date", "baseline_sha256", "generated_utc"})
    v.as_object().erase(key);
  return boost::json::serialize(v);
}

// The fixture uses three temporary folders. config is the installation. local is passed as
// LOCALAPPDATA, so the program's data folder lands inside it. out is the working directory and
// holds backups, key files and reports.
class CliBackupTest : public ::testing::Test {
protected:
  ProgramRun run(const std::vector<std::string>& args, const std::string& envKey = "") {
    // CORVANTO_BACKUP_KEY is always set, empty unless a test passes a key, so an empty value has
    // to mean no key in the environment.
    return testing_support::RunProgram(
        CORVANTO_BIN, args,
        testing_support::TestEnvironment(
            {{"LOCALAPPDATA", local.root()}, {"CORVANTO_BACKUP_KEY", envKey}}),
        out.root());
  }
  // A backup of `config` in `form`/`layout` at out/<name>; the emergency kit beside it.
  std::string backup(const std::string& name, const std::string& form,
                     const std::string& layout = "core") {
    const std::string path = out.path(name);
    // Runs the generator script through the shell with the system Python. Folder paths are
    // single-quoted so spaces survive. The kit is written next to the backup as path plus ".kit".
    // A failing script fails the test but still returns the path.
    const std::string command = std::string(CORVANTO_SYSTEM_PYTHON) + " " +
                                CORVANTO_BACKUP_GENERATOR + " --config '" + config.root() +
                                "' --out '" + path + "' --form " + form + " --layout " + layout +
                                " --key " + kKey + " --kit '" + path + ".kit'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
  }
  // The folder the program creates under LOCALAPPDATA for its captures.
  std::string appFolder() const { return local.path("QuillmereHub/Corvanto"); }

  ConfigDir config;
  ConfigDir local;
  ConfigDir out;
};

// Each backup form must give the folder's inventory apart from the capture time. The plain backup
// needs no key. v2 reads it from a key file, v3 from the environment, and the supervisor layout
// from its kit.
TEST_F(CliBackupTest, ScanOfABackupPrintsTheFolderInventoryWithTheKeyFromEachPlace) {
  installation(config, "2026.10.4");
  const ProgramRun folder = run({"scan", "--config", config.root()});
  ASSERT_EQ(folder.ExitCode, 0) << describe(folder);
  // The key file pads the key with spaces and ends it with a newline, so the program has to trim
  // what it reads.
  out.put("clave.txt", std::string("  ") + kKey + "  \n");
  const std::string plain = backup("plain.tar", "plain");
  const std::string v2 = backup("v2.tar", "v2");
  const std::string v3 = backup("v3.tar", "v3");
  const std::string supervisor = backup("v3s.tar", "v3", "supervisor");
  const struct {
    std::vector<std::string> Args;
    std::string EnvKey;
  } cases[] = {
      {{"scan", "--backup", plain}, ""},
      {{"scan", "--backup", v2, "--key-file", out.path("clave.txt")}, ""},
      {{"scan", "--backup", v3}, kKey}, // from the environment
      {{"scan", "--backup", supervisor, "--key-file", supervisor + ".kit"}, ""},
  };
  for (const auto& c : cases) {
    const ProgramRun r = run(c.Args, c.EnvKey);
    // Args[2] is the backup path, which labels the failing case.
    ASSERT_EQ(r.ExitCode, 0) << c.Args[2] << "\n" << describe(r);
    EXPECT_EQ(withoutTime(r.Out), withoutTime(folder.Out)) << c.Args[2];
  }
}

TEST_F(CliBackupTest, EachFailureHasItsMessageAndWritesNothing) {
  installation(config, "2026.10.4");
  const std::string v3 = backup("v3.tar", "v3");
  const std::string v2 = backup("v2.tar", "v2");
  const std::string plain = backup("plain.tar", "plain");
  // Same shape as kKey, with only the first group different: a well-formed key that does not
  // match.
  out.put("otra.txt", "ZZZZ-EFGH-IJKL-MNOP-QRST-UVWX-YZ12\n");
  // An encryption version this program does not know, and an archive cut in half.
  using namespace backup_testing;
  // An outer archive whose single member starts with the encryption marker and version byte 9,
  // padded with zeros. The expected message reports that version back.
  out.put("v9.tar",
          TarFile("homeassistant.tar.gz", "SecureTar\x09" + std::string(200, '\0')) + TarEnd());
  // Cut inside the configuration archive: the outer archive's padding alone would not matter.
  const std::string whole = ReadAll(plain);
  // The first gzip header in the plain backup marks where the compressed configuration archive
  // starts. Keeping only 64 bytes past it cuts that stream short.
  const std::size_t gzip = whole.find("\x1f\x8b\x08");
  ASSERT_NE(gzip, std::string::npos);
  out.put("cortada.tar", whole.substr(0, gzip + 64));

  const std::string wrong = "corvanto: la clave no corresponde a esta copia de seguridad\n";
  const struct {
    std::vector<std::string> Args;
    std::string Expected; // the message on stderr (after any status lines)
  } cases[] = {
      {{"scan", "--backup", v3, "--key-file", out.path("otra.txt")}, wrong},
      {{"scan", "--backup", v2, "--key-file", out.path("otra.txt")}, wrong},
      {{"scan", "--backup", v3}, "corvanto: la copia de seguridad está cifrada y falta su clave\n"},
      {{"scan", "--backup", out.path("v9.tar")},
       "corvanto: la copia de seguridad usa una versión de cifrado que no se conoce (SecureTar "
       "9)\n"},
      {{"scan", "--backup", out.path("cortada.tar")},
       "corvanto: la copia de seguridad está dañada o incompleta ("},
      {{"scan", "--backup", out.path("no-existe.tar")},
       "corvanto: no se puede abrir la copia de seguridad: "},
      {{"capture", "--backup", v3, "--key-file", out.path("otra.txt")},
       "corvanto: No se pudo inventariar: la clave no corresponde a esta copia de seguridad\n"},
      {{"capture", "--backup", out.path("no-existe.tar")},
       "corvanto: Copia de seguridad: la copia de seguridad no existe o no se puede acceder: "},
      {{"audit", "--backup", out.path("cortada.tar"), "--report", out.path("informe.html")},
       "corvanto: Auditoría no realizada: la copia de seguridad está dañada o incompleta ("},
  };
  // Each failure must exit with 1 and must not print an inventory, checked by the absence of a
  // "schema" key. The message is searched for rather than matched at the start, because status
  // lines may come before it.
  for (const auto& c : cases) {
    const ProgramRun r = run(c.Args);
    const std::string what = c.Args[0] + " " + c.Args[2] + "\n" + describe(r);
    EXPECT_EQ(r.ExitCode, 1) << what;
    EXPECT_NE(r.Err.find(c.Expected), std::string::npos) << what;
    EXPECT_EQ(r.Out.find("\"schema\""), std::string::npos) << what;
  }
  // After all the failures, no capture was saved in the data folder and no report was written in
  // out.
  EXPECT_TRUE(filesIn(appFolder(), "antes_").empty());
  EXPECT_TRUE(filesIn(out.root(), "informe").empty());
}

TEST_F(CliBackupTest, CaptureOfABackupThenAuditOfTheUpdatedFolderReportsAsACaptureOfTheFolder) {
  installation(config, "2026.10.4");
  const std::string before = backup("antes.tar", "v3");

  // The key comes from the kit the generator wrote beside this backup.
  const ProgramRun fromBackup = run({"capture", "--backup", before, "--key-file", before + ".kit"});
  ASSERT_EQ(fromBackup.ExitCode, 0) << describe(fromBackup);
  // The next step names the folder or a new backup, never the old one.
  EXPECT_NE(fromBackup.Out.find("corvanto audit --backup COPIA --before "), std::string::npos)
      << describe(fromBackup);
  const auto backupCaptures = filesIn(appFolder(), "antes_");
  ASSERT_EQ(backupCaptures.size(), 1u);
  const std::string backupCapture = out.path("desde_copia.json");
  // Moving the backup's capture out of the data folder leaves the folder capture below as the only
  // "antes_" file, which is what the size check relies on.
  fs::rename(backupCaptures[0], backupCapture);

  const ProgramRun fromFolder = run({"capture", "--config", config.root()});
  ASSERT_EQ(fromFolder.ExitCode, 0) << describe(fromFolder);
  const auto folderCaptures = filesIn(appFolder(), "antes_");
  ASSERT_EQ(folderCaptures.size(), 1u);
  EXPECT_EQ(withoutTime(ReadAll(backupCapture)), withoutTime(ReadAll(folderCaptures[0])));

  // The update: a new version, one integration gone, a card changed.
  config.put(".HA_VERSION", "2026.11.1\n");
  fs::remove_all(config.path("custom_components/garden_valves"));
  config.put("www/community/vacuum-card/vacuum-card.js", "customElements.define('vc2', C);");
  // Both audits read the same updated folder, one against each capture. The reports must be equal
  // once the baseline file's name, date and hash and the generation time are removed, since those
  // differ between the two files.
  std::string reports[2];
  const std::string captures[2] = {backupCapture, folderCaptures[0]};
  for (int i = 0; i < 2; ++i) {
    const std::string json = out.path("informe" + std::to_string(i) + ".json");
    const ProgramRun r =
        run({"audit", "--config", config.root(), "--before", captures[i], "--report",
             out.path("informe" + std::to_string(i) + ".html"), "--json", json});
    ASSERT_EQ(r.ExitCode, 0) << describe(r);
    reports[i] = ReadAll(json);
  }
  // The pretty-printed start of a non-empty findings array. This check depends on the exact
  // indentation of the report JSON.
  EXPECT_NE(reports[0].find("\"findings\": [\n    {"), std::string::npos) << reports[0];
  EXPECT_EQ(comparable(reports[0]), comparable(reports[1]));
}

} // namespace

} // namespace corvanto
