// The `scan` command of the command-line front end, run in-process on the bundled example.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "inventory/inventory.h"
#include "inventory/json_access.h"
#include "scan/config_source.h"
#include "scan/scan.h"
#include "support/cli_run.h"
#include "support/config_dir.h"

namespace corvanto {

using testing_support::ConfigDir;

namespace {

using testing_support::CliRun;

// Every test below runs the command line through this helper, inside the test process, and gets
// its exit code, stdout and stderr back in one CliRun.
CliRun runCli(const std::vector<std::string>& args) {
  return testing_support::RunCliCaptured(args);
}

TEST(CliScan, PrintsAnInventoryOfTheExampleThatLoadsBack) {
  // The folder is built by joining adjacent string literals at compile time, so
  // CORVANTO_SOURCE_DIR has to expand to a string literal.
  const CliRun r = runCli({"corvanto", "scan", "--config", CORVANTO_SOURCE_DIR "/examples/before"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_TRUE(r.Err.empty()) << r.Err;
  // This assertion has to come first: substr with a start past the end would throw, so the check
  // on the last two characters needs at least two of them.
  ASSERT_GE(r.Out.size(), 2u);
  EXPECT_EQ(r.Out.substr(r.Out.size() - 2), "}\n");

  const Result<boost::json::value> parsed = ParseJson(r.Out);
  ASSERT_FALSE(Failed(parsed.Err)) << parsed.Err.Message;
  const boost::json::object& top = objMap(parsed.Value);
  // These values belong to the bundled example: the core version, a 64-character instance hash, no
  // read errors, 5 components and 3 plugins.
  EXPECT_EQ(str(top.if_contains("core_version")), "2026.10.3");
  EXPECT_EQ(str(top.if_contains("instance_hash")).size(), 64u);
  EXPECT_TRUE(entries(parsed.Value, "read_errors").empty());
  EXPECT_EQ(objMap(top.at("components")).size(), 5u);
  EXPECT_EQ(objMap(top.at("plugins")).size(), 3u);

  // The printed text is written to a file and read back with LoadSnapshot. This proves the output
  // is a snapshot the program can load again, not just valid JSON.
  ConfigDir d;
  d.put("antes.json", r.Out);
  const Result<Snapshot> loaded = LoadSnapshot(d.path("antes.json"));
  ASSERT_FALSE(Failed(loaded.Err)) << loaded.Err.Message;
  EXPECT_EQ(loaded.Value.ConfigEntries.at("01J7G9K1M3P5R7T9V1X3Z5B7D9").Domain, "pool_sentinel");
  EXPECT_EQ(loaded.Value.Entities.at("update.vacuum_card_update").Platform, "hacs");
  EXPECT_EQ(loaded.Value.Legacy.at("python_scripts"), 1);

  // The same bytes as the inventory text of a fresh scan, apart from the capture time.
  Result<Snapshot> again = Scan(FolderSource(), CORVANTO_SOURCE_DIR "/examples/before");
  // Copying the capture time from the printed output removes the one field that differs between
  // runs. After that the two texts must match byte for byte.
  ASSERT_FALSE(Failed(again.Err));
  again.Value.CapturedUTC = str(top.if_contains("captured_utc"));
  EXPECT_EQ(InventoryText(again.Value), r.Out);
}

TEST(CliScan, RefusedFolderExitsWithOneAndTheMessage) {
  ConfigDir d;
  // A fresh ConfigDir has no "missing" entry, so this path never exists. The command refuses it
  // with exit code 1, the message on stderr and nothing on stdout.
  const CliRun missing = runCli({"corvanto", "scan", "--config", d.path("missing")});
  EXPECT_EQ(missing.Code, 1);
  EXPECT_EQ(missing.Err, "corvanto: no existe la carpeta seleccionada\n");
  EXPECT_TRUE(missing.Out.empty());

  // The root exists but holds no configuration, so it gets the second refusal.
  const CliRun notConfig = runCli({"corvanto", "scan", "--config", d.root()});
  EXPECT_EQ(notConfig.Code, 1);
  EXPECT_EQ(notConfig.Err, "corvanto: la carpeta seleccionada no parece la raíz de configuración "
                           "de Home Assistant\n");
}

// --stats: one line on stderr with what the scan asked of the file system, printed once the scan
// has ended, before its refusal or the inventory.
TEST(CliScan, StatsLineCountsTheScanAndComesFirst) {
  const CliRun r =
      runCli({"corvanto", "scan", "--stats", "--config", CORVANTO_SOURCE_DIR "/examples/before"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  // rfind with a start of 0 tests whether the text begins with the prefix.
  EXPECT_EQ(r.Err.rfind("corvanto: path_stats=", 0), 0u) << r.Err;
  // The only newline is the last character, so stderr holds exactly one line.
  EXPECT_EQ(r.Err.find('\n'), r.Err.size() - 1) << "one line: " << r.Err;
  const std::size_t opens = r.Err.find(" file_opens=");
  ASSERT_NE(opens, std::string::npos) << r.Err;
  // This expects a count whose first digit is not zero, meaning the scan opened at least one file.
  EXPECT_NE(r.Err[opens + std::string(" file_opens=").size()], '0')
      << "the scan's files: " << r.Err;
  // The stats line goes to stderr and leaves the inventory on stdout complete.
  EXPECT_EQ(r.Out.substr(r.Out.size() - 2), "}\n");

  ConfigDir d;
  const CliRun missing = runCli({"corvanto", "scan", "--stats", "--config", d.path("missing")});
  EXPECT_EQ(missing.Code, 1);
  // On a refused folder, the stats line still comes first. Everything after its newline is the
  // refusal message alone.
  const std::size_t firstLine = missing.Err.find('\n');
  ASSERT_NE(firstLine, std::string::npos) << missing.Err;
  EXPECT_EQ(missing.Err.rfind("corvanto: path_stats=", 0), 0u) << missing.Err;
  EXPECT_EQ(missing.Err.substr(firstLine + 1), "corvanto: no existe la carpeta seleccionada\n");
}

TEST(CliScan, WrongUsageExitsWithTwo) {
  // The cases are: no command, scan without --config, --config without a value, an unknown option,
  // and an unknown command. All of them must exit with 2.
  const std::vector<std::vector<std::string>> cases = {
      {"corvanto"},
      {"corvanto", "scan"},
      {"corvanto", "scan", "--config"},
      {"corvanto", "scan", "--config", "a", "--unknown"},
      {"corvanto", "nonsense"},
  };
  for (const auto& args : cases) {
    const CliRun r = runCli(args);
    EXPECT_EQ(r.Code, 2) << args.size() << " args; stderr: " << r.Err;
    // No inventory may reach stdout, and the absence of its "schema" key is what shows this.
    EXPECT_TRUE(r.Out.find("\"schema\"") == std::string::npos);
  }
}

} // namespace

} // namespace corvanto
