// The report as JSON: its fields in declaration order under their keys, with the layout and
// escaping of the inventory file; and the words of levels and guide kinds, which the report file
// and the page show.
#include "analysis/analysis.h"
#include "base/json_writer.h"
#include "inventory/inventory.h"

namespace corvanto {

const char* LevelWord(Level level) {
  switch (level) {
  case Level::Error:
    return "error";
  case Level::Warning:
    return "warning";
  case Level::Info:
    return "info";
  case Level::Ok:
    return "ok";
  }
  // Reached only for a value outside the four enumerators, which the switch already covers; such a
  // value is written as "ok".
  return "ok";
}

const char* GuideCategory(GuideKind kind) {
  switch (kind) {
  case GuideKind::PossibleLoss:
    return "Posible pérdida";
  case GuideKind::MissingResource:
    return "Recurso faltante";
  case GuideKind::System:
    return "Sistema";
  case GuideKind::Marketplace:
    return "Marketplace";
  case GuideKind::Integration:
    return "Integración";
  case GuideKind::CardOrResource:
    return "Tarjeta / recurso";
  case GuideKind::Theme:
    return "Tema";
  case GuideKind::Template:
    return "Plantilla";
  case GuideKind::LegacyCode:
    return "Código antiguo";
  case GuideKind::BrowserCard:
    return "Tarjeta en navegador";
  case GuideKind::Notifications:
    return "Notificaciones";
  }
  // Like LevelWord, an out-of-range kind falls through the switch, here to an empty category.
  return "";
}

namespace {

// The counts under the level words, in the ascending order of the words.
std::map<std::string, std::int64_t> countsByWord(const LevelCounts& counts) {
  // std::map orders its keys by their bytes, so the counts come out as error, info, ok, warning
  // rather than in level order; a report with 2 errors and 1 warning gives
  // {"error":2,"info":0,"ok":0,"warning":1}.
  std::map<std::string, std::int64_t> byWord;
  for (Level level : {Level::Error, Level::Warning, Level::Info, Level::Ok})
    byWord[LevelWord(level)] = CountOf(counts, level);
  return byWord;
}

// Unlike a finding, a guide writes every member even when it is empty, so each guide object has
// the same eight keys.
void manualCheck(JsonWriter& w, const ManualCheck& g) {
  w.beginObject();
  w.memberString("id", g.ID);
  w.memberString("category", GuideCategory(g.Kind));
  w.memberString("name", g.Name);
  w.memberString("evidence", g.Evidence);
  w.memberString("unknown", g.Unknown);
  w.key("steps");
  w.stringArray(g.Steps);
  w.memberString("expected", g.Expected);
  w.memberString("if_fails", g.IfFails);
  w.endObject();
}

void finding(JsonWriter& w, const Finding& f) {
  w.beginObject();
  w.memberString("level", LevelWord(f.Level));
  w.memberString("code", f.Code);
  w.memberString("title", f.Title);
  w.memberString("detail", f.Detail);
  // A finding with no action leaves the key out, and already_before appears only when true, so a
  // finding from the comparison stage has four keys.
  w.optionalString("action", f.Action);
  w.optionalTrue("already_before", f.AlreadyBefore);
  w.endObject();
}

} // namespace

std::string ReportJSON(const Report& r) {
  JsonWriter w;
  w.beginObject();
  // The before-inventory description has no declared keys of its own; these name it.
  w.memberString("baseline_name", r.BaselineName);
  // The baseline members are written even without a before-inventory, with their empty texts and a
  // schema of 0.
  w.key("baseline_schema");
  w.integer(r.BaselineSchema);
  w.memberString("baseline_date", r.BaselineDate);
  w.memberString("baseline_sha256", r.BaselineSHA256);
  w.memberString("baseline_identity", r.BaselineIdentity);

  w.optionalString("core_version", r.CoreVersion);
  w.optionalString("scan_coverage", r.ScanCoverage);
  // When there are no repositories the key is left out entirely rather than written as an empty
  // array.
  if (!r.Repositories.empty()) {
    w.key("repositories");
    w.beginArray();
    for (const Repository& repo : r.Repositories)
      WriteRepositoryJSON(w, repo);
    w.endArray();
  }
  // manual_checks and findings are always written, as [] when there are none.
  w.key("manual_checks");
  w.beginArray();
  for (const ManualCheck& g : r.ManualChecks)
    manualCheck(w, g);
  w.endArray();
  w.memberString("tool_version", r.ToolVersion);
  w.memberString("generated_utc", r.GeneratedUTC);
  w.key("baseline_provided");
  w.boolean(r.Baseline);
  w.memberString("verdict", r.Verdict);
  w.key("counts");
  // Every level has a member under counts, zero ones included.
  w.integerObject(countsByWord(r.Counts));
  w.key("summary");
  w.integerObject(r.Summary);
  w.key("findings");
  w.beginArray();
  for (const Finding& f : r.Findings)
    finding(w, f);
  w.endArray();
  w.memberString("disclaimer", r.Disclaimer);
  w.endObject();
  return w.finish();
}

} // namespace corvanto
