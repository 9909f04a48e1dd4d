// The `analyze` command: saved inventories in, the report as JSON out; load failures and usage.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/analysis.h"
#include "analysis/baseline.h"
#include "base/sha256.h"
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

// Runs the command line with args, where the first entry is the program name. The result holds the
// exit code (Code) and the text written to stdout (Out) and stderr (Err).
CliRun runCli(const std::vector<std::string>& args) {
  return testing_support::RunCliCaptured(args);
}

// Scans one of the example folders in the source tree. A scan error fails the test but still
// returns whatever snapshot came back, so later steps run and report their own mismatches.
Snapshot scanned(const char* example) {
  Result<Snapshot> s =
      Scan(FolderSource(), std::string(CORVANTO_SOURCE_DIR "/examples/") + example);
  EXPECT_FALSE(Failed(s.Err)) << s.Err.Message;
  return s.Value;
}

// Saves `s` as `name` in `d` and returns its path.
std::string saved(ConfigDir& d, const std::string& name, const Snapshot& s) {
  const std::string path = d.path(name);
  // A failed save is reported here, but the path is returned regardless, so a later load of a
  // missing file shows up as a second failure.
  EXPECT_FALSE(Failed(SaveSnapshot(path, s)));
  return path;
}

// The expected report is built from the files as loaded back, not from the in-memory scans. The
// command also reads the files, so only the moment of generation may differ.
TEST(CliAnalyze, PrintsTheReportOfTheExampleInventories) {
  ConfigDir d;
  const Snapshot before = scanned("before");
  const Snapshot after = scanned("after");
  const std::string beforePath = saved(d, "antes.json", before);
  const std::string afterPath = saved(d, "despues.json", after);

  const CliRun r = runCli({"corvanto", "analyze", "--after", afterPath, "--before", beforePath});
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_TRUE(r.Err.empty()) << r.Err;

  // The same report as the analysis of the loaded files, apart from the moment it was made.
  const Result<Snapshot> loadedBefore = LoadSnapshot(beforePath);
  const Result<Snapshot> loadedAfter = LoadSnapshot(afterPath);
  ASSERT_FALSE(Failed(loadedBefore.Err)) << loadedBefore.Err.Message;
  ASSERT_FALSE(Failed(loadedAfter.Err)) << loadedAfter.Err.Message;
  Report expected = Analyze(&loadedBefore.Value, loadedAfter.Value);
  // The baseline is described by the before file's path and the SHA-256 of its exact bytes. The
  // assertions below expect its name to be the bare file name "antes.json", not the full path.
  FillBaseline(expected, beforePath, Sha256Hex(testing_support::ReadAll(beforePath)),
               loadedBefore.Value, loadedAfter.Value);
  const Result<boost::json::value> parsed = ParseJson(r.Out);
  ASSERT_FALSE(Failed(parsed.Err)) << parsed.Err.Message;
  // generated_utc depends on when the command ran, so it is copied from the output. After that,
  // the whole text must match ReportJSON byte for byte.
  expected.GeneratedUTC = str(objMap(parsed.Value).if_contains("generated_utc"));
  EXPECT_EQ(r.Out, ReportJSON(expected));
  EXPECT_TRUE(expected.Baseline);
  EXPECT_EQ(expected.BaselineName, "antes.json");
  EXPECT_FALSE(expected.Findings.empty());
}

// A snapshot whose only content is a read error is still analysed and exits with 0. The findings
// must flag the read errors, the storage finding this default snapshot gets, and the absence of a
// before inventory.
TEST(CliAnalyze, CurrentInventoryWithReadErrorsIsStillAnalysed) {
  ConfigDir d;
  Snapshot after;
  after.ReadErrors = {"no se puede leer core.entity_registry"};
  const std::string afterPath = saved(d, "actual.json", after);

  const CliRun r = runCli({"corvanto", "analyze", "--after", afterPath});
  ASSERT_EQ(r.Code, 0) << r.Err;
  const Result<boost::json::value> parsed = ParseJson(r.Out);
  ASSERT_FALSE(Failed(parsed.Err)) << parsed.Err.Message;
  std::vector<std::string> codes;
  for (const boost::json::object* f : entries(parsed.Value, "findings")) {
    codes.push_back(str(f->if_contains("code")));
  }
  EXPECT_NE(std::find(codes.begin(), codes.end(), "READ_ERRORS"), codes.end());
  EXPECT_NE(std::find(codes.begin(), codes.end(), "NO_STORAGE"), codes.end());
  EXPECT_NE(std::find(codes.begin(), codes.end(), "NO_BASELINE"), codes.end());
}

// The incomplete snapshot sets StorageVisible as well as a read error, and loading refuses it. A
// schema number the loader does not accept is refused with that number in the message. Missing
// --after and an unknown option are usage errors with exit code 2.
TEST(CliAnalyze, LoadFailuresAndWrongUsage) {
  ConfigDir d;
  Snapshot incomplete;
  incomplete.StorageVisible = true;
  incomplete.ReadErrors = {"x"};
  Snapshot future;
  future.Schema = 9;
  const std::string incompletePath = saved(d, "incompleto.json", incomplete);
  const std::string futurePath = saved(d, "futuro.json", future);
  const std::string missingPath = d.path("no-existe.json");

  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err; // the start of stderr
  };
  const std::vector<Case> cases{
      {{"--after", incompletePath, "--before", incompletePath},
       1,
       "corvanto: captura incompleta: contiene errores de lectura\n"},
      {{"--after", futurePath},
       1,
       "corvanto: el archivo no contiene un formato de inventario compatible (esquema 9)\n"},
      // A file that cannot be opened is named, with the reason.
      {{"--after", missingPath},
       1,
       "corvanto: Inventario actual no válido: " + missingPath + ": no se puede abrir el archivo"},
      {{"--after", incompletePath, "--before", missingPath},
       1,
       "corvanto: Captura anterior no válida: " + missingPath + ": no se puede abrir el archivo"},
      {{"--before", incompletePath}, 2, ""},
      {{"--after", incompletePath, "--unknown"}, 2, ""},
  };
  // Every case gets the program and command prepended, must leave stdout empty and is checked only
  // on the start of stderr. An empty expected prefix therefore accepts any message.
  for (const Case& c : cases) {
    std::vector<std::string> args{"corvanto", "analyze"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun r = runCli(args);
    EXPECT_EQ(r.Code, c.code) << c.args.back();
    EXPECT_TRUE(r.Out.empty()) << c.args.back();
    EXPECT_EQ(r.Err.substr(0, c.err.size()), c.err) << c.args.back();
  }
}

} // namespace

} // namespace corvanto
