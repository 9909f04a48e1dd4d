// The page written by `corvanto analyze --html` from saved inventories.
#include <gtest/gtest.h>

#include "analysis/analysis.h"
#include "analysis/baseline.h"
#include "html/sample_report.h"
#include "inventory/inventory.h"
#include "inventory/json_access.h"
#include "scan/config_source.h"
#include "scan/scan.h"
#include "support/cli_run.h"
#include "support/config_dir.h"

namespace corvanto {

namespace {

using testing_support::ConfigDir;
using testing_support::ReadAll;

using testing_support::CliRun;

// Wraps the shared captured run, so each test reads the exit code, standard output and standard
// error of one command as Code, Out and Err.
CliRun runCli(const std::vector<std::string>& args) {
  return testing_support::RunCliCaptured(args);
}

// Scans a bundled example and saves its inventory as `name` in `dir`.
std::string savedExample(ConfigDir& dir, const char* example, const std::string& name) {
  // Scan or save failures are only EXPECTed, so the path is still returned; a failed save then
  // shows up again when the test loads the file.
  Result<Snapshot> s =
      Scan(FolderSource(), std::string(CORVANTO_SOURCE_DIR "/examples/") + example);
  EXPECT_FALSE(Failed(s.Err)) << s.Err.Message;
  const std::string path = dir.path(name);
  EXPECT_FALSE(Failed(SaveSnapshot(path, s.Value)));
  return path;
}

TEST(AnalyzeHTML, WritesThePageOfTheReportWithItsBaselineLine) {
  ConfigDir dir;
  // The page's baseline line quotes this file name as given, so the expected text below repeats it
  // exactly.
  const std::string before = savedExample(dir, "before", "antes_20261101_090000_000000000.json");
  const std::string after = savedExample(dir, "after", "despues.json");
  const std::string page = dir.path("informe.html");

  const CliRun run =
      runCli({"corvanto", "analyze", "--after", after, "--before", before, "--html", page});
  ASSERT_EQ(run.Code, 0) << run.Err;

  // The page of the same analysis of the same files, made at the moment the command reports.
  Result<VettedInventory> vetted = validateInventoryFile(before);
  Result<Snapshot> current = LoadSnapshot(after);
  ASSERT_FALSE(Failed(vetted.Err) || Failed(current.Err));
  Report expected = Analyze(&vetted.Value.Inventory, current.Value);
  FillBaseline(expected, before, vetted.Value.Digest, vetted.Value.Inventory, current.Value);
  // The command's printed JSON carries the generation time it stamped; copying it into the
  // expected report makes the whole-page comparison differ only where the rendering differs.
  const Result<boost::json::value> printed = ParseJson(run.Out);
  ASSERT_FALSE(Failed(printed.Err)) << printed.Err.Message;
  expected.GeneratedUTC = str(printed.Value.as_object().if_contains("generated_utc"));

  const std::string written = ReadAll(page);
  EXPECT_EQ(written, report_samples::RenderToString(expected));
  // Beyond whole-page equality, these pin the baseline line: file name, schema, capture date
  // inside a time element, then the SHA-256 digest and the identity verdict.
  EXPECT_NE(written.find("<b>Inventario anterior:</b> antes_20261101_090000_000000000.json · "
                         "esquema 4 · fecha <time datetime=\"" +
                         vetted.Value.Inventory.CapturedUTC + "\">"),
            std::string::npos);
  EXPECT_NE(written.find("</time> · SHA-256 " + vetted.Value.Digest +
                         " · identidad: huellas coinciden</p>"),
            std::string::npos);
}

TEST(AnalyzeHTML, ExistingPageIsLeftAloneAndTheCommandFails) {
  ConfigDir dir;
  const std::string after = savedExample(dir, "after", "despues.json");
  // A page already at the target path must survive: the command exits 1, prints nothing and the
  // file keeps its bytes.
  dir.put("informe.html", "mi página");

  const CliRun run =
      runCli({"corvanto", "analyze", "--after", after, "--html", dir.path("informe.html")});
  EXPECT_EQ(run.Code, 1);
  EXPECT_NE(run.Err.find("no se pudo guardar el informe: "), std::string::npos) << run.Err;
  EXPECT_TRUE(run.Out.empty());
  EXPECT_EQ(ReadAll(dir.path("informe.html")), "mi página");
}

} // namespace

} // namespace corvanto
