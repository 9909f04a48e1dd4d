// The corvanto program end to end on fixture folders: capture, audit and export through the
// command line and the terminal screens, and a configuration folder that is never written.
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "run_program.h"
#include "support/config_dir.h"

namespace corvanto {

namespace {

using testing_support::ConfigDir;
using testing_support::ProgramRun;
using testing_support::ReadAll;
namespace fs = std::filesystem;

constexpr const char* kUuid = "5b0d6f3a9c2e4f7aa1d8e6c4b3f29071";
constexpr const char* kOtherUuid = "0123456789abcdef0123456789abcdef";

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
  EXPECT_NE(captured.Out.find("CAPTURA ANTERIOR GUARDADA\n\n" + inventories[0] +
                              "\n\nIntegraciones: 1\nCarpetas de tarjetas: 1\nEntidades: 1\n"),
            std::string::npos)
      << describe(captured);

  config.put(".HA_VERSION", "2026.11.1\n");
  const std::string report = out.path("informe.html");
  const ProgramRun audited = run({"audit", "--config", config.root(), "--before", inventories[0],
                                  "--report", report, "--json", out.path("informe.json")});
  ASSERT_EQ(audited.ExitCode, 0) << describe(audited);
  EXPECT_NE(ReadAll(report).find("huellas coinciden"), std::string::npos);
  EXPECT_NE(audited.Out.find("Errores detectados por el auditor: "), std::string::npos);
  // No display: the second box names the file instead of opening it.
  EXPECT_NE(audited.Err.find("Informe guardado: Informe guardado en:\n" + report),
            std::string::npos);
  EXPECT_NE(audited.Err.find("Informe guardado: Abre este archivo con el navegador: " + report),
            std::string::npos);
  boost::system::error_code ec;
  const boost::json::value json = boost::json::parse(ReadAll(out.path("informe.json")), ec);
  ASSERT_FALSE(ec) << ec.message();
  EXPECT_TRUE(json.at("baseline_provided").as_bool());
}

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

TEST_F(CliTest, UnverifiableIdentityIsAnsweredByTheOptionsAndNoAnswerMeansNo) {
  installation(config, "2026.10.4", "");
  const std::string before = capture();
  config.put(".HA_VERSION", "2026.11.1\n");
  const std::vector<std::string> base{"audit", "--config", config.root(), "--before", before};

  for (const char* answer : {"--no", ""}) {
    std::vector<std::string> args = base;
    args.insert(args.end(), {"--report", out.path("r.html")});
    if (*answer != '\0') {
      args.push_back(answer);
    }
    const ProgramRun r = run(args);
    EXPECT_EQ(r.ExitCode, 1) << describe(r);
    EXPECT_NE(r.Err.find("Identidad no verificable: "), std::string::npos) << describe(r);
    EXPECT_NE(r.Out.find("Comparación cancelada. Puedes seleccionar otro inventario."),
              std::string::npos)
        << describe(r);
    EXPECT_FALSE(fs::exists(out.path("r.html")));
  }

  std::vector<std::string> args = base;
  args.insert(args.end(), {"--report", out.path("r.html"), "--yes"});
  const ProgramRun r = run(args);
  EXPECT_EQ(r.ExitCode, 0) << describe(r);
  EXPECT_NE(ReadAll(out.path("r.html")).find("no verificable"), std::string::npos);
}

TEST_F(CliTest, RefusedReportPathsWriteNothing) {
  installation(config, "2026.11.1", kUuid);
  out.put("taken.html", "mine");
  const ProgramRun taken =
      run({"audit", "--config", config.root(), "--report", out.path("taken.html")});
  EXPECT_EQ(taken.ExitCode, 1);
  EXPECT_EQ(taken.Err, "Ubicación no permitida: el archivo ya existe; elige otro nombre\n");
  EXPECT_EQ(ReadAll(out.path("taken.html")), "mine");

  const std::string listing = detailedListing(config.root());
  const ProgramRun inside =
      run({"audit", "--config", config.root(), "--report", config.path("informe.html")});
  EXPECT_EQ(inside.ExitCode, 1);
  EXPECT_EQ(inside.Err.rfind("Ubicación no permitida: ", 0), 0u) << describe(inside);
  EXPECT_EQ(detailedListing(config.root()), listing);
}

TEST_F(CliTest, FailOnMakesTheVerdictDecideTheExitCode) {
  // The store's old config entry is a warning; a resource whose card folder is missing is an
  // error.
  installation(config, "2026.11.1", kUuid);
  fs::remove_all(config.path("www/community/vacuum-card"));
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
  EXPECT_EQ(onWarning.ExitCode, 1) << describe(onWarning);
  EXPECT_TRUE(fs::exists(out.path("b.html")));
  const ProgramRun onError = run(
      {"audit", "--config", config.root(), "--report", out.path("c.html"), "--fail-on", "error"});
  EXPECT_EQ(onError.ExitCode, errors > 0 ? 1 : 0) << describe(onError);
}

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
  EXPECT_NE(version.Out.find("3.4.2-dev-private"), std::string::npos) << describe(version);
  for (const char* command : {"capture", "audit"}) {
    const ProgramRun help = run({command, "--help"});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_NE(help.Out.find("--config"), std::string::npos) << describe(help);
  }
}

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
