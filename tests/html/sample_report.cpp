// Hand-built reports for the page tests, including one full of hostile values.
#include "html/sample_report.h"

#include "html/page.h"

namespace corvanto {

namespace report_samples {

// Each section is filled so the page has content everywhere; the hostile constants from the header
// sit in single spots, so a test can count their escaped forms.
Report HostileReport() {
  Report r;
  r.ToolVersion = "3.4.2-dev-private";
  r.GeneratedUTC = "2026-11-05T10:20:30Z";
  r.CoreVersion = "2026.11.1";
  r.ScanCoverage = "lectura completa de .storage";
  r.Baseline = true;
  r.BaselineName = "antes_20261101_090000_000000000.json";
  r.BaselineSchema = 4;
  r.BaselineDate = "2026-11-01T09:00:00Z";
  // Sixty-four repeated characters give the digest field the length of a hex SHA-256 text.
  r.BaselineSHA256 = std::string(64, 'a');
  r.BaselineIdentity = "huellas coinciden";
  r.Verdict = "INCIDENCIAS DETECTADAS";
  // These counts agree with Findings below, which has two Error, one Warning and one Info entry
  // and no Ok entry.
  r.Counts = {/*error*/ 2, /*warning*/ 1, /*info*/ 1, /*ok*/ 0};
  r.Summary = {{"integrations", 7},
               {"dashboard_folders", 3},
               {"update_entities", 11},
               {"resources", 5},
               {"unshown_key", 987654}};
  // Hostile text is in the first finding's detail and the second finding's title; the third
  // finding has an empty action.
  r.Findings = {
      {Level::Error, "MISSING_FILE", "Recurso sin archivo", kScriptDetail, "Reinstala la tarjeta"},
      {Level::Error, "RUNTIME_FAILURE", kImgTitle, "Detalle con & y \"comillas\"", "Revisa el log"},
      {Level::Warning, "REVIEW_ME", "Algo que revisar", "Detalle de la advertencia", ""},
      {Level::Info, "CONTEXT", "Contexto", "Sólo informativo", "Compruébalo a mano"},
  };
  // The first repository name carries an ampersand and the second has an empty name.
  r.Repositories = {
      {"101", kAmpersandRepo, "plugin", "hacs.repositories", false, true, false},
      {"202", "", "integration", "hacs.repositories", true, false, true},
      {"303", "otro/tema", "theme", "repairs", false, true, true},
  };
  // The second guide's name mixes double and single quotes; the three guides have two, three and
  // four steps.
  r.ManualChecks = {
      {"m1",
       GuideKind::Integration,
       "luces_salon",
       "Carpeta presente",
       "Si arranca",
       {"Abre", "Mira"},
       "Funciona",
       "Reinstala"},
      {"m2",
       GuideKind::CardOrResource,
       kQuotedGuideName,
       "Archivo presente",
       "Si se dibuja",
       {"Abre el panel", "Recarga", "Comprueba"},
       "Se ve",
       "Revisa la consola"},
      {"v3_1",
       GuideKind::Template,
       "Plantillas",
       "Dos plantillas",
       "Si se cargan",
       {"Uno", "Dos", "Tres", "Cuatro"},
       "Cargan",
       "Corrige"},
  };
  r.Disclaimer = "Resultado orientativo.";
  return r;
}

std::string RenderToString(const Report& r) {
  std::string page;
  // The sink appends each chunk to page and returns a default Error, so the string holds
  // everything writePage handed to the writer.
  PageWriter w([&page](std::string_view chunk) {
    page += chunk;
    return Error{};
  });
  writePage(w, r);
  (void)w.finish();
  return page;
}

std::size_t CountOf(const std::string& hay, const std::string& needle) {
  std::size_t n = 0;
  // Each search resumes after the end of the previous match, so matches never overlap: "aaaa"
  // holds "aa" twice, not three times.
  for (std::size_t at = hay.find(needle); at != std::string::npos;
       at = hay.find(needle, at + needle.size()))
    ++n;
  return n;
}

} // namespace report_samples

} // namespace corvanto
