// The saved page as a real browser reads it: headless Chromium loads the file and dumps the
// document it built, so escaping is judged by the parser that matters, not by string matching.
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/baseline.h"
#include "html/html.h"
#include "html/page_time.h"
#include "html/sample_report.h"
#include "inventory/inventory.h"
#include "scan/config_source.h"
#include "scan/scan.h"
#include "support/config_dir.h"

namespace corvanto {

namespace {

using report_samples::CountOf;
using testing_support::ConfigDir;
using testing_support::ReadAll;

constexpr const char* kChromium = "/usr/bin/chromium";

// Percent-encodes every byte of a path that is not safe as it is in a file URL.
std::string fileURL(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return url;
}

// Runs headless Chromium on `page` (a fragment may follow, "#id") with `action` ("--dump-dom",
// "--print-to-pdf=FILE"); what it printed, or nothing when it failed.
std::string runChromium(const ConfigDir& dir, const std::string& page, const std::string& action,
                        const std::string& fragment = {}) {
  const std::string profile = dir.path("profile");
  const std::string out = dir.path("chromium.out");
  const std::string command = std::string("timeout 90 ") + kChromium +
                              " --headless --no-sandbox --disable-gpu --disable-quic"
                              " --no-first-run --disable-background-networking"
                              " --disable-component-update --disable-sync --no-pdf-header-footer"
                              " --user-data-dir='" +
                              profile + "' " + action + " '" + fileURL(page) + fragment + "' > '" +
                              out + "' 2> '" + dir.path("chromium.log") + "'";
  if (std::system(command.c_str()) != 0) return {};
  return ReadAll(out);
}

// The document Chromium builds from `page`, serialised; empty when Chromium failed.
std::string dumpDOM(const ConfigDir& dir, const std::string& page,
                    const std::string& fragment = {}) {
  return runChromium(dir, page, "--dump-dom", fragment);
}

// Every value of attribute `name` in the serialised document, in document order.
std::vector<std::string> attributeValues(const std::string& dom, const std::string& name) {
  std::vector<std::string> values;
  const std::string key = " " + name + "=\"";
  for (std::size_t at = dom.find(key); at != std::string::npos; at = dom.find(key, at + 1)) {
    std::size_t begin = at + key.size();
    values.push_back(dom.substr(begin, dom.find('"', begin) - begin));
  }
  return values;
}

// The opening tags of every element named `tag`.
std::vector<std::string> openingTags(const std::string& dom, const std::string& tag) {
  std::vector<std::string> tags;
  const std::string key = "<" + tag;
  for (std::size_t at = dom.find(key); at != std::string::npos; at = dom.find(key, at + 1)) {
    tags.push_back(dom.substr(at, dom.find('>', at) - at + 1));
  }
  return tags;
}

// The numbers of the metric tiles, in page order.
std::vector<std::int64_t> tileNumbers(const std::string& dom) {
  std::vector<std::int64_t> numbers;
  const std::string key = "<div class=\"tile\"><b>";
  for (std::size_t at = dom.find(key); at != std::string::npos; at = dom.find(key, at + 1)) {
    numbers.push_back(std::strtoll(dom.c_str() + at + key.size(), nullptr, 10));
  }
  return numbers;
}

std::int64_t entry(const std::map<std::string, std::int64_t>& m, const std::string& key) {
  auto it = m.find(key);
  return it == m.end() ? 0 : it->second;
}

bool chromiumMissing() {
  std::error_code ec;
  return !std::filesystem::exists(kChromium, ec);
}

// Saves the page of `r` in `dir` and returns the document Chromium builds from it.
std::string browserDOM(const ConfigDir& dir, const Report& r) {
  const std::string page = dir.path("informe.html");
  Error err = SaveHTML(page, r);
  EXPECT_FALSE(Failed(err)) << err.Message;
  std::string dom = dumpDOM(dir, page);
  EXPECT_FALSE(dom.empty()) << "chromium failed:\n" << ReadAll(dir.path("chromium.log"));
  EXPECT_NE(dom.find("<title>Corvanto · Quillmere Hub · " + LocalDayAndMinute(r.GeneratedUTC) +
                     "</title>"),
            std::string::npos)
      << dom;
  return dom;
}

// The controls every page must have, as the browser sees them: one selector per guide whose
// identifier is "check_" + the guide id, none repeated; the section and every guide closed;
// the eight tiles with their numbers, an absent entry read as 0.
void expectControls(const std::string& dom, const Report& r) {
  std::vector<std::string> expectedIDs;
  for (const ManualCheck& g : r.ManualChecks)
    expectedIDs.push_back("check_" + g.ID);
  std::vector<std::string> ids;
  for (const std::string& id : attributeValues(dom, "id"))
    if (id.rfind("check_", 0) == 0) ids.push_back(id);
  EXPECT_EQ(ids, expectedIDs);
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
  EXPECT_EQ(openingTags(dom, "select").size(), r.ManualChecks.size());
  EXPECT_EQ(attributeValues(dom, "for"), expectedIDs);

  std::vector<std::string> details = openingTags(dom, "details");
  EXPECT_EQ(details.size(), r.ManualChecks.size() + 1);
  for (const std::string& tag : details)
    EXPECT_EQ(tag.find("open"), std::string::npos) << tag;

  const std::vector<std::int64_t> expectedTiles = {
      entry(r.Summary, "integrations"),    entry(r.Summary, "dashboard_folders"),
      entry(r.Summary, "update_entities"), entry(r.Summary, "prerelease_disabled"),
      entry(r.Summary, "resources"),       CountOf(r.Counts, Level::Error),
      CountOf(r.Counts, Level::Warning),   static_cast<std::int64_t>(r.ManualChecks.size()),
  };
  EXPECT_EQ(tileNumbers(dom), expectedTiles);
  EXPECT_EQ(CountOf(dom, "class=\"tile\""), 8u);
}

TEST(ReportInBrowser, HostileValuesStayTextAndTheControlsAreRight) {
  if (chromiumMissing()) {
    GTEST_SKIP() << "chromium is not installed at " << kChromium
                 << "; tools/setup-deps.sh browser installs it";
  }
  ConfigDir dir;
  const Report r = report_samples::HostileReport();
  ASSERT_EQ(entry(r.Summary, "prerelease_disabled"), 0) << "the sample must lack that entry";
  const std::string dom = browserDOM(dir, r);

  // No injected element exists; the hostile values are there as text.
  EXPECT_EQ(dom.find("<script"), std::string::npos);
  EXPECT_EQ(dom.find("<img"), std::string::npos);
  EXPECT_NE(dom.find("<p>Falla &lt;script&gt;alert(1)&lt;/script&gt; aquí</p>"), std::string::npos);
  EXPECT_NE(dom.find("<h3>Tarjeta &lt;img src=x onerror=alert(2)&gt;</h3>"), std::string::npos);
  EXPECT_NE(dom.find("<td>dueño/luces &amp; sombras</td>"), std::string::npos);
  EXPECT_NE(dom.find("</b> · mi \"tarjeta\" 'especial'</summary>"), std::string::npos);
  EXPECT_NE(dom.find("data-name=\"mi &quot;tarjeta&quot; 'especial'\""), std::string::npos);
  expectControls(dom, r);
}

// The audit of the bundled example, from the scans to the page, as the audit flow builds it.
TEST(ReportInBrowser, ExampleAuditShowsEveryFindingAndGuide) {
  if (chromiumMissing()) {
    GTEST_SKIP() << "chromium is not installed at " << kChromium
                 << "; tools/setup-deps.sh browser installs it";
  }
  ConfigDir dir;
  Result<Snapshot> scanned = Scan(FolderSource(), CORVANTO_SOURCE_DIR "/examples/before");
  ASSERT_FALSE(Failed(scanned.Err)) << scanned.Err.Message;
  const std::string beforePath = dir.path("antes.json");
  ASSERT_FALSE(Failed(SaveSnapshot(beforePath, scanned.Value)));
  Result<VettedInventory> before = validateInventoryFile(beforePath);
  ASSERT_FALSE(Failed(before.Err)) << before.Err.Message;
  Result<Snapshot> after = Scan(FolderSource(), CORVANTO_SOURCE_DIR "/examples/after");
  ASSERT_FALSE(Failed(after.Err)) << after.Err.Message;

  Report r = Analyze(&before.Value.Inventory, after.Value);
  FillBaseline(r, beforePath, before.Value.Digest, before.Value.Inventory, after.Value);
  ASSERT_FALSE(r.Findings.empty());
  ASSERT_FALSE(r.ManualChecks.empty());
  const std::string dom = browserDOM(dir, r);

  const std::string& captured = before.Value.Inventory.CapturedUTC;
  EXPECT_NE(
      dom.find("<b>Inventario anterior:</b> antes.json · esquema 4 · fecha <time datetime=\"" +
               captured + "\">" + LocalTimeText(captured) + "</time> · SHA-256 " +
               before.Value.Digest),
      std::string::npos);
  // The page starts with what to do: the errors and warnings, each linked to its panel.
  const std::size_t block = dom.find("<h2>Qué hacer ahora</h2>");
  ASSERT_NE(block, std::string::npos);
  EXPECT_LT(block, dom.find("<div class=\"tiles\">"));
  const std::int64_t serious = CountOf(r.Counts, Level::Error) + CountOf(r.Counts, Level::Warning);
  ASSERT_GT(serious, 0);
  EXPECT_EQ(CountOf(dom, "<li class=\"error\">") + CountOf(dom, "<li class=\"warning\">"),
            static_cast<std::size_t>(serious));
  std::size_t last = 0;
  for (const Finding& f : r.Findings) {
    std::size_t at = dom.find(
        "<div class=\"tag\">" + std::string(LevelWord(f.Level)) + " · " + f.Code + "</div>", last);
    EXPECT_NE(at, std::string::npos) << f.Code << " missing or out of order";
    if (at != std::string::npos) last = at;
  }
  EXPECT_EQ(CountOf(dom, "<details class=\"item manual\">"), r.ManualChecks.size());
  EXPECT_EQ(CountOf(dom, "<tr><td>"), r.Repositories.size());
  expectControls(dom, r);
}

// Following the first block's link to a guide opens that guide and the section around it, and
// printing the page shows every guide whole, with no script.
TEST(ReportInBrowser, GuideLinksOpenTheGuideAndPrintingShowsEveryGuide) {
  if (chromiumMissing()) {
    GTEST_SKIP() << "chromium is not installed at " << kChromium
                 << "; tools/setup-deps.sh browser installs it";
  }
  ConfigDir dir;
  Report r = report_samples::HostileReport();
  r.Findings.insert(r.Findings.begin(),
                    {Level::Warning, "OLD_HACS_ENTRY", "Entrada antigua", "Detalle", "Comprueba"});
  r.ManualChecks.push_back({"m9",
                            GuideKind::System,
                            "Marketplace y reparaciones",
                            "Datos m9",
                            "Desconocido m9",
                            {"Paso único de m9"},
                            "Esperado m9",
                            "Falla m9"});
  const std::string page = dir.path("informe.html");
  ASSERT_FALSE(Failed(SaveHTML(page, r)));

  const std::string dom = dumpDOM(dir, page, "#guia_m9");
  ASSERT_FALSE(dom.empty()) << ReadAll(dir.path("chromium.log"));
  EXPECT_NE(dom.find("<a href=\"#guia_m9\">Ver la guía paso a paso</a>"), std::string::npos);
  const std::vector<std::string> details = openingTags(dom, "details");
  ASSERT_EQ(details.size(), r.ManualChecks.size() + 1);
  EXPECT_NE(details.front().find("open"), std::string::npos) << "the section stays closed";
  EXPECT_NE(details.back().find("open"), std::string::npos) << "the guide stays closed";
  for (std::size_t i = 1; i + 1 < details.size(); ++i)
    EXPECT_EQ(details[i].find("open"), std::string::npos) << details[i];

  std::error_code ec;
  if (!std::filesystem::exists("/usr/bin/pdftotext", ec)) {
    GTEST_SKIP() << "pdftotext is not installed; tools/setup-deps.sh browser installs it";
  }
  const std::string pdf = dir.path("informe.pdf");
  runChromium(dir, page, "--print-to-pdf='" + pdf + "'");
  ASSERT_TRUE(std::filesystem::exists(pdf, ec)) << ReadAll(dir.path("chromium.log"));
  const std::string text = dir.path("informe.txt");
  ASSERT_EQ(std::system(("pdftotext '" + pdf + "' '" + text + "'").c_str()), 0);
  const std::string printed = ReadAll(text);
  EXPECT_EQ(CountOf(printed, "Pasos para revisarlo:"), r.ManualChecks.size()) << printed;
  for (const char* inside : {"Paso único de m9", "Cuatro", "Revisa la consola"})
    EXPECT_NE(printed.find(inside), std::string::npos) << inside;
}

} // namespace

} // namespace corvanto
