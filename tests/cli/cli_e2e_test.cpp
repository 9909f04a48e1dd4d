// The corvanto program end to end on fixture folders: capture, audit and export through the
// command line and the terminal screens, and a configuration folder that is never written.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "base/app_folder.h"
#include "run_program.h"
#include "support/config_dir.h"

namespace corvanto {

namespace {

using testing_support::ConfigDir;
using testing_support::ProgramRun;
using testing_support::ReadAll;
namespace fs = std::filesystem;

// The installation's identity. kOtherUuid is used to capture what must count as a different
// installation.
constexpr const char* kUuid = "5b0d6f3a9c2e4f7aa1d8e6c4b3f29071";
constexpr const char* kOtherUuid = "0123456789abcdef0123456789abcdef";

// Writes storage files in full form, with version, key and data wrapped around the content. An
// empty uuid leaves core.uuid out, which makes the identity impossible to verify. Calling this
// again on the same folder overwrites the files, so a test can "update" an installation in place.
void installation(ConfigDir& dir, const std::string& version, const std::string& uuid) {
  dir.minimalConfig().put(".HA_VERSION", version + "\n");
  if (!uuid.empty()) {
    dir.put(".storage/core.uuid",
            R"({"version": 1, "minor_version": 1, "key": "core.uuid", "data": {"uuid": ")" + uuid +
                "\"}}\n");
  }
  dir.put(".storage/core.config_entries", R"({"version": 1, "key": "core.config_entries",
  "data": {"entries": [{"entry_id": "01JA3Q5W8K2M4N6P8R0T2V4X6Z", "domain": "hacs",
  "title": "HACS", "disabled_by": null}]}})");
  dir.put(".storage/core.entity_registry", R"({"version": 1, "key": "core.entity_registry",
  "data": {"entities": [{"entity_id": "update.vacuum_card_update", "platform": "hacs",
  "unique_id": "341208711", "disabled_by": null}]}})");
  dir.put(".storage/lovelace_resources", R"({"version": 1, "key": "lovelace_resources",
  "data": {"items": [{"id": "1", "type": "module",
  "url": "/hacsfiles/vacuum-card/vacuum-card.js?hacstag=341208711"}]}})");
  dir.put("custom_components/garden_valves/manifest.json",
          R"({"domain": "garden_valves", "version": "1.4.2"})");
  dir.put("custom_components/garden_valves/__init__.py", "");
  dir.put("www/community/vacuum-card/vacuum-card.js", "customElements.define('vacuum-card', C);");
}

// Every entry below the folder with its kind, size and modification time, one per line.
std::string detailedListing(const std::string& root) {
  std::vector<std::string> lines;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const fs::file_status st = it->symlink_status(ec);
    std::string line = fs::relative(it->path(), root, ec).generic_string();
    line += fs::is_directory(st) ? " dir" : " " + std::to_string(it->file_size(ec));
    line += " " + std::to_string(it->last_write_time(ec).time_since_epoch().count());
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& l : lines) {
    out += l + "\n";
  }
  return out;
}

// Paths of the entries directly in dir whose names start with prefix, sorted. Capture names carry
// their timestamp, so the last entry is the newest.
std::vector<std::string> filesIn(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::end(it); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) == 0) {
      names.push_back(it->path().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

class CliTest : public ::testing::Test {
protected:
  ProgramRun run(const std::vector<std::string>& args) {
    // Every run sees LOCALAPPDATA set to the local folder and uses out as its working directory,
    // so reports written by relative name land there.
    return testing_support::RunProgram(CORVANTO_BIN, args, env(), out.root());
  }
  std::vector<std::string> env() const {
    return testing_support::TestEnvironment({{"LOCALAPPDATA", local.root()}});
  }
  std::string appFolder() const { return local.path("QuillmereHub/Corvanto"); }
  // Captures the folder and returns the path of the inventory written.
  std::string capture() {
    const ProgramRun r = run({"capture", "--config", config.root()});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    const auto files = filesIn(appFolder(), "antes_");
    return files.empty() ? std::string() : files.back();
  }

  ConfigDir config;
  ConfigDir local;
  ConfigDir out;
};

std::string describe(const ProgramRun& r) {
  return "exit " + std::to_string(r.ExitCode) + "\nstdout:\n" + r.Out + "\nstderr:\n" + r.Err;
}

TEST_F(CliTest, CaptureThenAuditWithTheCapturedFile) {
  installation(config, "2026.10.4", kUuid);
  const ProgramRun captured = run({"capture", "--config", config.root()});
  ASSERT_EQ(captured.ExitCode, 0) << describe(captured);
  const auto inventories = filesIn(appFolder(), "antes_");
  ASSERT_EQ(inventories.size(), 1u);
  // The success block prints the heading, the saved path and the counts, each 1 for this
  // installation, in exactly this layout on stdout.
  EXPECT_NE(captured.Out.find("CAPTURA ANTERIOR GUARDADA\n\n" + inventories[0] +
                              "\n\nIntegraciones: 1\nCarpetas de tarjetas: 1\nEntidades: 1\n"),
            std::string::npos)
      << describe(captured);
  // The next step is the command to type, not the window's button.
  EXPECT_NE(captured.Out.find("Después, audita con esta captura:\n  corvanto audit --config " +
                              config.root() + " --before " + inventories[0] + "\n"),
            std::string::npos)
      << describe(captured);
  EXPECT_EQ(captured.Out.find("responde SÍ"), std::string::npos) << describe(captured);
  // Progress is a message, never part of the result.
  EXPECT_EQ(captured.Out.find("Analizando"), std::string::npos) << describe(captured);
  // The progress line goes to stderr, so stdout carries only the result.
  EXPECT_NE(captured.Err.find("Analizando el estado previo"), std::string::npos)
      << describe(captured);

  config.put(".HA_VERSION", "2026.11.1\n");
  const std::string report = out.path("informe.html");
  const ProgramRun audited = run({"audit", "--config", config.root(), "--before", inventories[0],
                                  "--report", report, "--json", out.path("informe.json")});
  ASSERT_EQ(audited.ExitCode, 0) << describe(audited);
  // Both sides carry kUuid, so the report states that the fingerprints match.
  EXPECT_NE(ReadAll(report).find("huellas coinciden"), std::string::npos);
  EXPECT_NE(audited.Out.find("Errores detectados por el auditor: "), std::string::npos);
  EXPECT_EQ(audited.Out.find("Analizando"), std::string::npos) << describe(audited);
  EXPECT_NE(audited.Err.find("Analizando el estado actual"), std::string::npos)
      << describe(audited);
  // One success block on stdout names the report once; nothing is opened without a terminal
  // or --open, and no message repeats the path.
  EXPECT_EQ(audited.Out.find(report), audited.Out.rfind(report)) << describe(audited);
  EXPECT_NE(audited.Out.find(report), std::string::npos) << describe(audited);
  EXPECT_EQ(audited.Err.find(report), std::string::npos) << describe(audited);
  boost::system::error_code ec;
  const boost::json::value json = boost::json::parse(ReadAll(out.path("informe.json")), ec);
  ASSERT_FALSE(ec) << ec.message();
  EXPECT_TRUE(json.at("baseline_provided").as_bool());
}

// Without the dashboard resources file, the capture fails with 1, names what was missing and saves
// no inventory. The terminal run then answers "already updated" with 2 and leaves with q, and the
// audit screen finds no inventory to offer.
TEST_F(CliTest, CaptureOfAFolderWithoutDashboardResourcesIsNotASuccess) {
  installation(config, "2026.10.4", kUuid);
  fs::remove(config.path(".storage/lovelace_resources"));
  const ProgramRun r = run({"capture", "--config", config.root()});
  EXPECT_EQ(r.ExitCode, 1) << describe(r);
  EXPECT_NE(r.Err.find("Captura incompleta: "), std::string::npos) << describe(r);
  EXPECT_NE(r.Err.find("No disponible: .storage/lovelace_resources"), std::string::npos)
      << describe(r);
  // A failed command prints no result: every line of it is a message.
  EXPECT_TRUE(r.Out.empty()) << describe(r);
  EXPECT_TRUE(filesIn(appFolder(), "antes_").empty());

  // The audit screen has nothing to offer afterwards.
  config.put(".HA_VERSION", "2026.11.1\n");
  const ProgramRun screen =
      testing_support::RunOnTerminal(CORVANTO_BIN, "2\nq\n", env(), out.root());
  EXPECT_NE(screen.Out.find("No se ha encontrado un inventario anterior en este PC."),
            std::string::npos)
      << screen.Out;
}

// With no --report, the report lands in the working directory (out) under the suggested name. The
// example name is 40 characters, 20 for the prefix, 8 for the date, 1 underscore, 6 for the time
// and 5 for ".html", so any longer fraction of a second would fail.
TEST_F(CliTest, AuditWithoutReportPathWritesTheSuggestedNameInTheCurrentFolder) {
  installation(config, "2026.11.1", kUuid);
  const ProgramRun r = run({"audit", "--config", config.root()});
  ASSERT_EQ(r.ExitCode, 0) << describe(r);
  const auto reports = filesIn(out.root(), "informe_marketplace_");
  ASSERT_EQ(reports.size(), 1u);
  // informe_marketplace_YYYYMMDD_hhmmss.html: seconds only, no fixed zeros.
  EXPECT_EQ(fs::path(reports[0]).filename().string().size(),
            std::string("informe_marketplace_20261105_103000.html").size());
}

// The capture is taken with kOtherUuid, then the folder is rewritten with kUuid and a newer
// version. The audit must refuse with exit code 1 before writing r.html.
TEST_F(CliTest, IdentityMismatchIsRefused) {
  installation(config, "2026.10.4", kOtherUuid);
  const std::string before = capture();
  installation(config, "2026.11.1", kUuid);
  const ProgramRun r =
      run({"audit", "--config", config.root(), "--before", before, "--report", out.path("r.html")});
  EXPECT_EQ(r.ExitCode, 1) << describe(r);
  EXPECT_NE(r.Err.find("Instalaciones distintas: La captura corresponde a otra instancia de Home "
                       "Assistant."),
            std::string::npos)
      << describe(r);
  EXPECT_FALSE(fs::exists(out.path("r.html")));
}

TEST_F(CliTest, AnalyzeAppliesTheAuditIdentityRule) {
  installation(config, "2026.10.4", kOtherUuid);
  const std::string other = capture();
  ConfigDir same;
  installation(same, "2026.10.4", kUuid);
  const ProgramRun scanned = run({"scan", "--config", same.root()});
  ASSERT_EQ(scanned.ExitCode, 0) << describe(scanned);
  // The scan's stdout is an inventory in the saved format, so writing it to a file gives analyze a
  // before inventory from a separate folder with the same identity.
  out.put("antes_misma.json", scanned.Out);
  installation(config, "2026.11.1", kUuid);
  const ProgramRun current = run({"scan", "--config", config.root()});
  ASSERT_EQ(current.ExitCode, 0) << describe(current);
  out.put("despues.json", current.Out);

  const ProgramRun refused =
      run({"analyze", "--after", out.path("despues.json"), "--before", other});
  EXPECT_EQ(refused.ExitCode, 1) << describe(refused);
  EXPECT_EQ(refused.Out, "");
  // rfind(x, 0) == 0 means stderr starts with the message.
  EXPECT_EQ(refused.Err.rfind("corvanto: Instalaciones distintas: La captura corresponde a otra "
                              "instancia de Home Assistant.",
                              0),
            0u)
      << describe(refused);

  const ProgramRun compared = run(
      {"analyze", "--after", out.path("despues.json"), "--before", out.path("antes_misma.json")});
  EXPECT_EQ(compared.ExitCode, 0) << describe(compared);
  EXPECT_NE(compared.Out.find("\"baseline_provided\": true"), std::string::npos)
      << describe(compared);

  const ProgramRun help = run({"analyze", "--help"});
  EXPECT_NE(help.Out.find("instalaciones distintas"), std::string::npos) << describe(help);
}

// With no core.uuid, the identity cannot be verified. Without a terminal, --no and giving no
// answer both cancel with exit code 1 and no report. Only --yes goes on, and the report then says
// the identity was not verifiable.
TEST_F(CliTest, UnverifiableIdentityIsAnsweredByTheOptionsAndNoAnswerMeansNo) {
  installation(config, "2026.10.4", "");
  const std::string before = capture();
  config.put(".HA_VERSION", "2026.11.1\n");
  const std::vector<std::string> base{"audit", "--config", config.root(), "--before", before};

  for (const char* answer : {"--no", ""}) {
    std::vector<std::string> args = base;
    args.insert(args.end(), {"--report", out.path("r.html")});
    // The empty string stands for passing no answer option at all, which must behave like --no.
    if (*answer != '\0') {
      args.push_back(answer);
    }
    const ProgramRun r = run(args);
    EXPECT_EQ(r.ExitCode, 1) << describe(r);
    EXPECT_NE(r.Err.find("Identidad no verificable: "), std::string::npos) << describe(r);
    // Exit 1: the status is a message on stderr, and there is no result on stdout.
    EXPECT_NE(r.Err.find("Comparación cancelada. Puedes seleccionar otro inventario."),
              std::string::npos)
        << describe(r);
    EXPECT_TRUE(r.Out.empty()) << describe(r);
    EXPECT_FALSE(fs::exists(out.path("r.html")));
  }

  std::vector<std::string> args = base;
  args.insert(args.end(), {"--report", out.path("r.html"), "--yes"});
  const ProgramRun r = run(args);
  EXPECT_EQ(r.ExitCode, 0) << describe(r);
  EXPECT_NE(ReadAll(out.path("r.html")).find("no verificable"), std::string::npos);
}

// Three paths are refused: an existing report file, an existing JSON file and a report inside the
// configuration folder. Each exits with 1 before the scan, so stdout stays empty. The existing
// file keeps its content, and no other file is created.
TEST_F(CliTest, RefusedReportPathsWriteNothing) {
  installation(config, "2026.11.1", kUuid);
  out.put("taken.html", "mine");
  const ProgramRun taken =
      run({"audit", "--config", config.root(), "--report", out.path("taken.html")});
  EXPECT_EQ(taken.ExitCode, 1);
  EXPECT_EQ(taken.Err, "corvanto: Ubicación no permitida: " + out.path("taken.html") +
                           ": el archivo ya existe; indica otro con --report\n");
  // Refused before the scan: no status was ever printed.
  EXPECT_EQ(taken.Out, "");
  EXPECT_EQ(ReadAll(out.path("taken.html")), "mine");
  out.put("taken.json", "mine");
  const ProgramRun takenJson = run({"audit", "--config", config.root(), "--report",
                                    out.path("new.html"), "--json", out.path("taken.json")});
  EXPECT_EQ(takenJson.ExitCode, 1);
  EXPECT_EQ(takenJson.Out, "") << describe(takenJson);
  EXPECT_NE(takenJson.Err.find("el archivo ya existe; indica otro con --json"), std::string::npos)
      << describe(takenJson);
  // Refusing the JSON path also stops the HTML report, even though that path was free.
  EXPECT_FALSE(fs::exists(out.path("new.html")));

  const std::string listing = detailedListing(config.root());
  const ProgramRun inside =
      run({"audit", "--config", config.root(), "--report", config.path("informe.html")});
  EXPECT_EQ(inside.ExitCode, 1);
  EXPECT_EQ(inside.Err.rfind("corvanto: Ubicación no permitida: ", 0), 0u) << describe(inside);
  EXPECT_EQ(inside.Out, "") << describe(inside);
  // The listing includes modification times, so even a file created and then removed would have to
  // leave the folder's own time unchanged.
  EXPECT_EQ(detailedListing(config.root()), listing);
}

// A first plain run writes the JSON, which gives the warning and error counts. --fail-on warning
// must exit with 3 because warnings exist, and the report is still written. --fail-on error exits
// with 3 only if that run counted errors.
TEST_F(CliTest, FailOnMakesTheVerdictDecideTheExitCode) {
  // The store's old config entry is a warning; a resource whose card folder is missing is an
  // error.
  installation(config, "2026.11.1", kUuid);
  fs::remove_all(config.path("www/community/vacuum-card"));
  // The resource points to the card under /local/community, whose folder was just deleted. The
  // file also has no version or key around its data.
  config.put(".storage/lovelace_resources", R"({"data": {"items": [{"id": "1", "type": "module",
  "url": "/local/community/vacuum-card/vacuum-card.js?v=2"}]}})");
  const ProgramRun plain = run({"audit", "--config", config.root(), "--report", out.path("a.html"),
                                "--json", out.path("a.json")});
  ASSERT_EQ(plain.ExitCode, 0) << describe(plain);
  const boost::json::value json = boost::json::parse(ReadAll(out.path("a.json")));
  const auto errors = json.at("counts").at("error").to_number<std::int64_t>();
  ASSERT_GT(json.at("counts").at("warning").to_number<std::int64_t>(), 0);

  const ProgramRun onWarning = run(
      {"audit", "--config", config.root(), "--report", out.path("b.html"), "--fail-on", "warning"});
  EXPECT_EQ(onWarning.ExitCode, 3) << describe(onWarning);
  EXPECT_TRUE(fs::exists(out.path("b.html")));
  const ProgramRun onError = run(
      {"audit", "--config", config.root(), "--report", out.path("c.html"), "--fail-on", "error"});
  EXPECT_EQ(onError.ExitCode, errors > 0 ? 3 : 0) << describe(onError);
}

// The cases are no arguments, a missing --config, conflicting --yes/--no, an invalid --fail-on
// level and an unknown command. None of these usage errors may create the program's data folder.
TEST_F(CliTest, WrongUsageExitsWithTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"capture"},
      {"audit", "--config", config.root(), "--yes", "--no"},
      {"audit", "--config", config.root(), "--fail-on", "info"},
      {"frobnicate"},
  };
  for (const auto& args : cases) {
    const ProgramRun r = run(args);
    EXPECT_EQ(r.ExitCode, 2) << describe(r);
  }
  EXPECT_FALSE(fs::exists(local.path("QuillmereHub")));
}

TEST_F(CliTest, VersionAndHelpDescribeTheCommands) {
  const ProgramRun version = run({"--version"});
  EXPECT_EQ(version.ExitCode, 0);
  // The exact version line and its newline are compared.
  EXPECT_EQ(version.Out, "corvanto 3.4.2-dev-private\n") << describe(version);
  for (const char* command : {"capture", "audit"}) {
    const ProgramRun help = run({command, "--help"});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_NE(help.Out.find("--config"), std::string::npos) << describe(help);
  }
}

// Each usage error must exit with 2, print nothing on stdout and start stderr with the Spanish
// message. Where a near name exists, the message suggests it. The help checks that follow look for
// the library's English words and expect none of them.
TEST_F(CliTest, UsageErrorsNameTheMistakeInSpanishAndSuggestTheClosestName) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"captur"}, "corvanto: orden desconocida 'captur'; ¿quisiste decir 'capture'?\n"},
      {{"capture", "--conf", "x"},
       "corvanto: opción desconocida '--conf'; ¿quisiste decir '--config'?\n"},
      {{"capture"},
       "corvanto: falta la opción --config (la carpeta CONFIG) o --backup (una copia de "
       "seguridad)\n"},
      {{"scan", "--config", "x", "--backup", "y.tar"},
       "corvanto: usa --config (la carpeta) o --backup (una copia de seguridad), no las dos\n"},
      {{"audit", "--config", "x", "--key-file", "k.txt"},
       "corvanto: --key-file solo sirve con --backup\n"},
      {{"capture", "--backup", "y.tar", "--key", "ABCD"},
       "corvanto: opción desconocida '--key'; ¿quisiste decir '--key-file'?\n"},
      {{"--config", "x"}, "corvanto: opción desconocida '--config'\n"},
      {{"help", "audti"}, "corvanto: orden desconocida 'audti'; ¿quisiste decir 'audit'?\n"},
      {{"audit", "--config", "x", "--yes", "--no"},
       "corvanto: --yes y --no no se pueden usar juntas\n"},
      {{"audit", "--config", "x", "--fail-on", "info"},
       "corvanto: --fail-on: 'info' no es un nivel válido; usa error o warning\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun r = run(c.args);
    EXPECT_EQ(r.ExitCode, 2) << describe(r);
    EXPECT_EQ(r.Err.rfind(c.err, 0), 0u) << describe(r);
    EXPECT_EQ(r.Out, "");
  }
  // CLI11's own words are Spanish too.
  const ProgramRun help = run({"help", "audit"});
  EXPECT_EQ(help.ExitCode, 0) << describe(help);
  for (const char* english : {"Usage", "Options", "REQUIRED", "TEXT", "Subcommands"}) {
    EXPECT_EQ(help.Out.find(english), std::string::npos) << english << "\n" << help.Out;
  }
  EXPECT_NE(help.Out.find("Uso: corvanto audit [OPCIONES]"), std::string::npos) << help.Out;
  EXPECT_NE(help.Out.find("Códigos de salida: 0 hecho; 1 fallo"), std::string::npos) << help.Out;
  const ProgramRun top = run({"--help"});
  EXPECT_NE(top.Out.find("Órdenes:"), std::string::npos) << top.Out;
  // The help's example is the folder the program forms below the usual data folder.
  EXPECT_NE(top.Out.find(ApplicationFolder("~/.local/share")), std::string::npos) << top.Out;
}

// --before latest with no capture fails and names the data folder it searched. After a capture, an
// audit without --before mentions the local inventory and the command that would use it, but does
// not compare. With latest, the audit uses that capture and the fingerprints match.
TEST_F(CliTest, AuditNamesTheLocalInventoryAndUsesItWithBeforeLatest) {
  installation(config, "2026.10.4", kUuid);
  const ProgramRun none = run({"audit", "--config", config.root(), "--before", "latest"});
  EXPECT_EQ(none.ExitCode, 1) << describe(none);
  EXPECT_NE(none.Err.find("no hay ningún inventario ANTES en " + appFolder()), std::string::npos)
      << describe(none);

  const std::string before = capture();
  config.put(".HA_VERSION", "2026.11.1\n");
  const ProgramRun plain =
      run({"audit", "--config", config.root(), "--report", out.path("a.html")});
  EXPECT_EQ(plain.ExitCode, 0) << describe(plain);
  EXPECT_NE(plain.Err.find("hay un inventario local, " + before +
                           "; esta auditoría no lo usa. "
                           "Para compararlo: corvanto audit --config " +
                           config.root() + " --before latest"),
            std::string::npos)
      << describe(plain);

  const ProgramRun latest = run(
      {"audit", "--config", config.root(), "--before", "latest", "--report", out.path("b.html")});
  EXPECT_EQ(latest.ExitCode, 0) << describe(latest);
  EXPECT_NE(ReadAll(out.path("b.html")).find("huellas coinciden"), std::string::npos);
}

// Three extra files sort after the real capture by name. The test expects the hand-named copy to
// be neither used nor mentioned, the truncated capture to be named as skipped, and the temporary
// file to be ignored. The page must name the real capture.
TEST_F(CliTest, BeforeLatestTakesTheNewestCaptureThatLoadsAndNamesThoseItPassesOver) {
  installation(config, "2026.10.4", kUuid);
  const std::string before = capture();
  // Later in byte order, yet none a capture that loads: a copy named by hand, a capture cut
  // short, the temporary file of a killed capture.
  fs::copy_file(before, appFolder() + "/antes_copia_seguridad.json");
  const std::string cut = appFolder() + "/antes_20991231_235959_000000000.json";
  {
    std::ofstream f(cut, std::ios::binary);
    // Only the first 100 bytes are kept, which leaves JSON that cannot be parsed.
    f << ReadAll(before).substr(0, 100);
  }
  // The leading dot keeps this name from starting with "antes_".
  std::ofstream(appFolder() + "/.antes_20991231_235959_000000000.json.tmp-0123456789ab") << "{";
  config.put(".HA_VERSION", "2026.11.1\n");
  const ProgramRun r = run(
      {"audit", "--config", config.root(), "--before", "latest", "--report", out.path("b.html")});
  EXPECT_EQ(r.ExitCode, 0) << describe(r);
  EXPECT_NE(r.Err.find("corvanto: Inventario ANTES omitido: " + cut +
                       " no se puede usar: el archivo JSON está dañado o incompleto"),
            std::string::npos)
      << describe(r);
  EXPECT_EQ(r.Err.find("copia_seguridad"), std::string::npos) << describe(r);
  const std::string page = ReadAll(out.path("b.html"));
  EXPECT_NE(page.find(fs::path(before).filename().string()), std::string::npos);
  EXPECT_NE(page.find("huellas coinciden"), std::string::npos);
}

// A folder given to --report gets the suggested file name inside it. "--json -" sends the JSON to
// stdout, so the success block that names the report moves to stderr.
TEST_F(CliTest, ReportFolderGetsTheSuggestedNameAndJsonDashGoesToStdout) {
  installation(config, "2026.11.1", kUuid);
  const ProgramRun r =
      run({"audit", "--config", config.root(), "--report", local.root(), "--json", "-"});
  ASSERT_EQ(r.ExitCode, 0) << describe(r);
  const auto reports = filesIn(local.root(), "informe_marketplace_");
  ASSERT_EQ(reports.size(), 1u) << describe(r);
  // Stdout holds the JSON alone; the success block moved to stderr.
  boost::system::error_code ec;
  const boost::json::value json = boost::json::parse(r.Out, ec);
  ASSERT_FALSE(ec) << describe(r);
  EXPECT_TRUE(json.is_object());
  EXPECT_NE(r.Err.find(reports[0]), std::string::npos) << describe(r);
}

// /dev/full fails every write with "no space left". Both the scan and --version must notice the
// failed write to stdout and exit with 1 instead of 0.
TEST_F(CliTest, AFailedWriteToStdoutIsAnError) {
  installation(config, "2026.10.4", kUuid);
  const std::string command =
      std::string("'") + CORVANTO_BIN + "' scan --config '" + config.root() + "' >/dev/full";
  const ProgramRun scan =
      testing_support::RunProgram("/bin/sh", {"-c", command}, env(), out.root());
  EXPECT_EQ(scan.ExitCode, 1) << describe(scan);
  EXPECT_NE(scan.Err.find("corvanto: no se puede escribir la salida estándar"), std::string::npos)
      << describe(scan);
  const ProgramRun version = testing_support::RunProgram(
      "/bin/sh", {"-c", std::string("'") + CORVANTO_BIN + "' --version >/dev/full"}, env(),
      out.root());
  EXPECT_EQ(version.ExitCode, 1) << describe(version);
}

// With LOCALAPPDATA and XDG_DATA_HOME empty, the data folder goes under HOME/.local/share. Every
// level the program creates must have exactly owner read, write and execute permissions, with
// nothing for group or others.
TEST_F(CliTest, CaptureCreatesAMissingPerUserDataFolderOwnerOnly) {
  installation(config, "2026.10.4", kUuid);
  ConfigDir home;
  const std::vector<std::string> fresh = testing_support::TestEnvironment(
      {{"LOCALAPPDATA", ""}, {"XDG_DATA_HOME", ""}, {"HOME", home.root()}});
  const ProgramRun r = testing_support::RunProgram(
      CORVANTO_BIN, {"capture", "--config", config.root()}, fresh, out.root());
  ASSERT_EQ(r.ExitCode, 0) << describe(r);
  for (const char* level : {".local", ".local/share", ".local/share/QuillmereHub",
                            ".local/share/QuillmereHub/Corvanto"}) {
    const fs::perms p = fs::status(home.path(level)).permissions();
    EXPECT_EQ(p & fs::perms::all, fs::perms::owner_all) << level;
  }
  EXPECT_EQ(filesIn(home.path(".local/share/QuillmereHub/Corvanto"), "antes_").size(), 1u);
}

// Capture with --export saves an inventory copy in the data folder and reports its path on stderr.
// The configuration folder's detailed listing, times included, must not change during the capture
// or during the audit that follows.
TEST_F(CliTest, NothingIsEverWrittenInsideTheConfigurationFolder) {
  installation(config, "2026.10.4", kUuid);
  const std::string before = detailedListing(config.root());
  const ProgramRun captured = run({"capture", "--config", config.root(), "--export"});
  ASSERT_EQ(captured.ExitCode, 0) << describe(captured);
  EXPECT_EQ(filesIn(appFolder(), "copia_inventario_").size(), 1u);
  EXPECT_NE(captured.Err.find("Copia guardada: " + appFolder() + "/copia_inventario_"),
            std::string::npos);
  EXPECT_EQ(detailedListing(config.root()), before);

  // The audit reads the folder as it is; the version is changed and the listing retaken.
  config.put(".HA_VERSION", "2026.11.1\n");
  const std::string updated = detailedListing(config.root());
  const ProgramRun audited =
      run({"audit", "--config", config.root(), "--before", filesIn(appFolder(), "antes_").back(),
           "--report", out.path("r.html"), "--json", out.path("r.json")});
  ASSERT_EQ(audited.ExitCode, 0) << describe(audited);
  EXPECT_EQ(detailedListing(config.root()), updated);
}

// After the capture, the terminal session exports twice. The second export, in the same second,
// must be refused because the file exists, leaving exactly one copy. If the two exports fall in
// different seconds, two copies exist, so the test retries with a fresh data folder each time.
TEST_F(CliTest, TerminalScreensCaptureAndRefuseASecondExportInTheSameSecond) {
  installation(config, "2026.10.4", kUuid);
  // Opening question: NO; type the folder; save the inventory; export twice; leave.
  const std::string typed = "1\n1\n" + config.root() + "\n3\n4\n4\nq\n";
  ProgramRun r;
  std::vector<std::string> copies;
  // Two exports a few milliseconds apart rarely straddle a second; try again when they did.
  for (int attempt = 0; attempt < 3; ++attempt) {
    ConfigDir freshLocal;
    r = testing_support::RunOnTerminal(
        CORVANTO_BIN, typed,
        testing_support::TestEnvironment({{"LOCALAPPDATA", freshLocal.root()}}), out.root());
    copies = filesIn(freshLocal.path("QuillmereHub/Corvanto"), "copia_inventario_");
    if (copies.size() == 1) {
      break;
    }
  }
  EXPECT_EQ(r.ExitCode, 0) << r.Out;
  ASSERT_EQ(copies.size(), 1u) << r.Out;
  for (const char* text :
       {"¿Has actualizado Home Assistant a la versión 2026.11 o posterior?", "NO · Todavía no",
        "SÍ · Ya he actualizado", "Guardar inventario ANTES de actualizar",
        "El inventario previo se guardará automáticamente en tu PC.", "CAPTURA ANTERIOR GUARDADA",
        "Exportar copia de inventario", "← Cambiar respuesta", "Ayuda",
        "Copia guardada: ", "Ubicación no válida: el archivo ya existe; elige otro nombre"}) {
    EXPECT_NE(r.Out.find(text), std::string::npos) << text << "\n" << r.Out;
  }
}

TEST_F(CliTest, TerminalCtrlDAtASubPromptCancelsThatPromptOnlyAndInvalidChoicesAreAnswered) {
  installation(config, "2026.10.4", kUuid);
  // NO; an invalid choice; the folder prompt ended with Ctrl+D; then the folder for real, the
  // capture, and leave.
  const std::string typed = "1\nx\n1\n\x04"
                            "1\n" +
                            config.root() + "\n3\nq\n";
  const ProgramRun r = testing_support::RunOnTerminal(CORVANTO_BIN, typed, env(), out.root());
  EXPECT_EQ(r.ExitCode, 0) << r.Out;
  EXPECT_NE(r.Out.find("Opción no válida: 'x'. Elige una opción del menú."), std::string::npos)
      << r.Out;
  EXPECT_NE(r.Out.find("CAPTURA ANTERIOR GUARDADA"), std::string::npos) << r.Out;
  EXPECT_EQ(filesIn(appFolder(), "antes_").size(), 1u) << r.Out;
}

// With a capture saved, the answer 2 opens the audit screen. It must name that inventory and offer
// the audit and an import, without using the inventory and without offering an export.
TEST_F(CliTest, TerminalAuditScreenOffersTheNewestInventoryButDoesNotUseIt) {
  installation(config, "2026.10.4", kUuid);
  const std::string before = capture();
  // Opening question: SÍ; the audit screen names the local inventory; leave.
  const ProgramRun r = testing_support::RunOnTerminal(CORVANTO_BIN, "2\nq\n", env(), out.root());
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_NE(r.Out.find("Hay un inventario local disponible:"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find(before), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("Auditar AHORA y generar informe"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("Importar otra..."), std::string::npos) << r.Out;
  EXPECT_EQ(r.Out.find("Exportar copia de inventario"), std::string::npos) << r.Out;
}

} // namespace

} // namespace corvanto
