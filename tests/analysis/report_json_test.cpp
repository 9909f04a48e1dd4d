// The report as JSON: member order, omitted members, layout, escaping and the words of levels,
// counts and guide kinds.
#include "analysis/analysis.h"

#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

namespace corvanto {

namespace {

// The full text is compared: two-space indentation, a final newline, baseline members written even
// when empty, and empty or false repository and finding members left out.
TEST(ReportJSON, SmallReportIsWrittenExactly) {
  Report r;
  r.BaselineName = "antes_1.json";
  r.BaselineSchema = 4;
  r.ScanCoverage = "3 archivos";
  // Only full_name, origin and removed appear for this repository, because its empty strings and
  // false flags are dropped.
  r.Repositories = {Repository{"", "o/n", "", "hacs.data", true, false, false}};
  r.ManualChecks = {ManualCheck{"m1", GuideKind::System, "x", "e", "u", {"a", "b"}, "ok", "f"}};
  r.ToolVersion = "3.4.2-dev-private";
  r.GeneratedUTC = "2026-11-05T10:20:30Z";
  r.Verdict = "AUDITORÍA PARCIAL";
  // The counts are given in error, warning, info, ok order but written in key order: error, info,
  // ok, warning.
  r.Counts = {/*error*/ 0, /*warning*/ 2, /*info*/ 0, /*ok*/ 1};
  r.Findings = {Finding{Level::Ok, "C", "<b>\"t\"", "d\n", ""}};
  r.Disclaimer = "z";
  const std::string expected = R"({
  "baseline_name": "antes_1.json",
  "baseline_schema": 4,
  "baseline_date": "",
  "baseline_sha256": "",
  "baseline_identity": "",
  "scan_coverage": "3 archivos",
  "repositories": [
    {
      "full_name": "o/n",
      "origin": "hacs.data",
      "removed": true
    }
  ],
  "manual_checks": [
    {
      "id": "m1",
      "category": "Sistema",
      "name": "x",
      "evidence": "e",
      "unknown": "u",
      "steps": [
        "a",
        "b"
      ],
      "expected": "ok",
      "if_fails": "f"
    }
  ],
  "tool_version": "3.4.2-dev-private",
  "generated_utc": "2026-11-05T10:20:30Z",
  "baseline_provided": false,
  "verdict": "AUDITORÍA PARCIAL",
  "counts": {
    "error": 0,
    "info": 0,
    "ok": 1,
    "warning": 2
  },
  "summary": {},
  "findings": [
    {
      "level": "ok",
      "code": "C",
      "title": "\u003cb\u003e\"t\"",
      "detail": "d\n"
    }
  ],
  "disclaimer": "z"
}
)";
  EXPECT_EQ(ReportJSON(r), expected);
}

TEST(ReportJSON, AlreadyBeforeIsWrittenOnlyWhenTrue) {
  Report r;
  // Only the first finding has an action and a true flag, so already_before follows its action.
  // The second finding has neither member.
  r.Findings = {Finding{Level::Warning, "A", "t (ya faltaba antes de actualizar)", "d", "x", true},
                Finding{Level::Error, "B", "t", "d", "", false}};
  const std::string text = ReportJSON(r);
  EXPECT_NE(text.find(R"(      "action": "x",
      "already_before": true
    },
    {
      "level": "error",
      "code": "B",
      "title": "t",
      "detail": "d"
    })"),
            std::string::npos)
      << text;
  // The block above already found the key, so find equalling rfind means it occurs exactly once.
  EXPECT_EQ(text.find("already_before"), text.rfind("already_before"));
}

// Passing the same snapshot as both before and after makes baseline_provided true. core_version is
// left out for a snapshot that sets no core version.
TEST(ReportJSON, AnalysedReportRoundTrips) {
  Snapshot after;
  after.Components["x"] = Component{};
  after.Resources = {Resource{true, "", {}, "/local/a.js", "a.js", "local", false, {}, ""}};
  const Report r = Analyze(&after, after);
  boost::system::error_code ec;
  const boost::json::value v = boost::json::parse(ReportJSON(r), ec);
  ASSERT_FALSE(ec) << ec.message();
  const boost::json::object& o = v.as_object();
  EXPECT_EQ(o.at("findings").as_array().size(), r.Findings.size());
  EXPECT_EQ(o.at("manual_checks").as_array().size(), r.ManualChecks.size());
  // As in the small report, counts holds four members.
  EXPECT_EQ(o.at("counts").as_object().size(), 4u);
  EXPECT_EQ(o.at("verdict").as_string(), r.Verdict);
  EXPECT_TRUE(o.at("baseline_provided").as_bool());
  EXPECT_FALSE(o.contains("core_version"));
}

} // namespace

} // namespace corvanto
