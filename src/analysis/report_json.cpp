// The report as JSON: its fields in declaration order under their keys, with the layout and
// escaping of the inventory file.
#include "analysis/analysis.h"
#include "base/json_writer.h"

namespace {

void stringMember(JsonWriter& w, std::string_view key, std::string_view value) {
  w.key(key);
  w.string(value);
}

void optionalString(JsonWriter& w, std::string_view key, std::string_view value) {
  if (!value.empty()) stringMember(w, key, value);
}

void optionalTrue(JsonWriter& w, std::string_view key, bool value) {
  if (!value) return;
  w.key(key);
  w.boolean(true);
}

void integerMap(JsonWriter& w, std::string_view key, const std::map<std::string, std::int64_t>& m) {
  w.key(key);
  w.beginObject();
  for (const auto& [k, v] : m) {
    w.key(k);
    w.integer(v);
  }
  w.endObject();
}

void repository(JsonWriter& w, const Repository& r) {
  w.beginObject();
  optionalString(w, "id", r.ID);
  optionalString(w, "full_name", r.FullName);
  optionalString(w, "category", r.Category);
  stringMember(w, "origin", r.Origin);
  optionalTrue(w, "removed", r.Removed);
  optionalTrue(w, "installed", r.Installed);
  optionalTrue(w, "archived", r.Archived);
  w.endObject();
}

void manualCheck(JsonWriter& w, const ManualCheck& g) {
  w.beginObject();
  stringMember(w, "id", g.ID);
  stringMember(w, "category", g.Category);
  stringMember(w, "name", g.Name);
  stringMember(w, "evidence", g.Evidence);
  stringMember(w, "unknown", g.Unknown);
  w.key("steps");
  w.beginArray();
  for (const std::string& step : g.Steps)
    w.string(step);
  w.endArray();
  stringMember(w, "expected", g.Expected);
  stringMember(w, "if_fails", g.IfFails);
  w.endObject();
}

void finding(JsonWriter& w, const Finding& f) {
  w.beginObject();
  stringMember(w, "level", f.Level);
  stringMember(w, "code", f.Code);
  stringMember(w, "title", f.Title);
  stringMember(w, "detail", f.Detail);
  optionalString(w, "action", f.Action);
  w.endObject();
}

} // namespace

std::string ReportJSON(const Report& r) {
  JsonWriter w;
  w.beginObject();
  // The before-inventory description has no declared keys of its own; these name it.
  stringMember(w, "baseline_name", r.BaselineName);
  w.key("baseline_schema");
  w.integer(r.BaselineSchema);
  stringMember(w, "baseline_date", r.BaselineDate);
  stringMember(w, "baseline_sha256", r.BaselineSHA256);
  stringMember(w, "baseline_identity", r.BaselineIdentity);

  optionalString(w, "core_version", r.CoreVersion);
  optionalString(w, "scan_coverage", r.ScanCoverage);
  if (!r.Repositories.empty()) {
    w.key("repositories");
    w.beginArray();
    for (const Repository& repo : r.Repositories)
      repository(w, repo);
    w.endArray();
  }
  w.key("manual_checks");
  w.beginArray();
  for (const ManualCheck& g : r.ManualChecks)
    manualCheck(w, g);
  w.endArray();
  stringMember(w, "tool_version", r.ToolVersion);
  stringMember(w, "generated_utc", r.GeneratedUTC);
  w.key("baseline_provided");
  w.boolean(r.Baseline);
  stringMember(w, "verdict", r.Verdict);
  integerMap(w, "counts", r.Counts);
  integerMap(w, "summary", r.Summary);
  w.key("findings");
  w.beginArray();
  for (const Finding& f : r.Findings)
    finding(w, f);
  w.endArray();
  stringMember(w, "disclaimer", r.Disclaimer);
  w.endObject();
  return w.finish();
}
