// The fixed Spanish report page, rendered section by section into a page writer.
//
// Fixed text goes out through `raw`, every value taken from the report through `text` (escaped)
// or `number`, so no report value can ever reach the page unescaped.
#include "html/page.h"

#include <string>
#include <string_view>

#include "html/next_steps.h"
#include "html/page_time.h"

namespace corvanto {

namespace {

// Inline style sheet: screen first, then the print overrides. Text colours that are set for the
// dark screen (tag line, summary lines) fall back to the print text colour so nothing turns
// white on white on paper.
constexpr std::string_view kStyle = R"(<style>
*{box-sizing:border-box}
body{margin:0;padding:34px max(22px,calc((100vw - 1100px)/2));font-family:"Segoe UI",Arial,sans-serif;line-height:1.55;background:#0e1b2b;color:#f3f7fc}
h1{font-size:clamp(1.8rem,4vw,2.5rem);margin:0}
h2{margin-top:34px}
h3{margin:.2rem 0}
header{border-bottom:1px solid #38516b;padding-bottom:18px}
.muted,small,footer{color:#b6cce0}
.tiles{display:grid;grid-template-columns:repeat(auto-fit,minmax(150px,1fr));gap:12px;margin:24px 0}
.tile,.panel,.item{background:#182b40;padding:16px 20px;border-radius:9px;break-inside:avoid;page-break-inside:avoid}
p,li,td,th,h2,h3,summary{overflow-wrap:anywhere}
.tile b{display:block;font-size:27px}
.item{margin:12px 0;border-left:4px solid #79aed0}
.item.error{border-left-color:#f17c83}
.item.warning{border-left-color:#efd17e}
.item.ok{border-left-color:#83d3a2}
.item.manual{border-left-color:#a5a1fa}
.tag{font-weight:bold;font-size:12px;letter-spacing:.08em;color:#bbd5e9}
.manual ol{padding-left:1.4rem}
.manual li{margin:.5rem 0}
summary{cursor:pointer;padding:5px 0;color:#e9f2fc}
details[open]>summary{margin-bottom:12px;border-bottom:1px solid #38516b}
label{display:block;font-weight:bold;margin-top:12px}
select{background:#101e2e;color:#fff;padding:9px;border:1px solid #869eb6;border-radius:6px;font-size:1rem;max-width:100%}
table{width:100%;border-collapse:collapse}
th{text-align:left;padding:8px}
td{padding:8px;border-top:1px solid #34506a}
footer{border-top:1px solid #38516b;margin-top:36px;padding-top:18px}
a{color:#9fd0f5}
.anchor{display:block;scroll-margin-top:4rem}
.next{margin-top:24px;padding:16px 20px;border-radius:9px;background:#182b40;border:1px solid #38516b}
.next h2{margin-top:0}
.next ol{padding-left:1.4rem}
.next li{margin:.5rem 0;padding-left:.3rem}
.next li.error::marker{color:#f17c83}
.next li.warning::marker{color:#efd17e}
@media print{
body{background:#fff;color:#111;padding:10px}
.tile,.panel,.item,.next{background:#f1f3f7}
.muted,small,footer{color:#444}
.tag,summary{color:#111}
a{color:#111}
select{background:#fff;color:#000}
details::details-content{content-visibility:visible;display:block}
details>summary{list-style:none}
}
</style>
)";

// A map entry that is absent reads as 0.
std::int64_t lookup(const std::map<std::string, std::int64_t>& m, const std::string& key) {
  // Each summary tile reads its count through here, so a key the analysis never wrote still shows
  // a tile, with 0.
  auto it = m.find(key);
  return it == m.end() ? 0 : it->second;
}

// A time of the report in local time, the UTC text it was read from kept for machines.
void writeTime(PageWriter& w, std::string_view utc) {
  // The UTC text goes escaped into the machine-readable attribute. The visible text is its local
  // rendering, escaped as element text.
  w.raw("<time datetime=\"");
  w.attr(utc);
  w.raw("\">");
  w.text(LocalTimeText(utc));
  w.raw("</time>");
}

void writeHead(PageWriter& w, const Report& r) {
  // The head is fixed text. The middle dots are UTF-8, which the charset declaration that follows
  // must match.
  w.raw(R"(<!DOCTYPE html>
<html lang="es">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width,initial-scale=1">
<title>Corvanto · Quillmere Hub)");
  // The date tells saved and printed reports apart.
  if (const std::string day = LocalDayAndMinute(r.GeneratedUTC); !day.empty()) {
    // The separator is written only when a day could be read from the report's time. Otherwise the
    // title ends at the product name.
    w.raw(" · ");
    w.text(day);
  }
  w.raw("</title>\n");
  // The style sheet sits in the head so the page needs no other file.
  w.raw(kStyle);
  w.raw("</head>\n<body>\n");
}

void writeHeader(PageWriter& w, const Report& r) {
  w.raw("<header>\n<p class=\"muted\">QUILLMERE HUB · Herramienta independiente · ");
  w.text(r.ToolVersion);
  w.raw("</p>\n<h1>Corvanto</h1>\n<h2>");
  w.text(r.Verdict);
  w.raw("</h2>\n<p class=\"muted\">Generado: ");
  writeTime(w, r.GeneratedUTC);
  w.raw(" · Versión de Home Assistant: ");
  // An empty core version is shown as "desconocida" instead of leaving a gap before the next
  // separator.
  w.text(r.CoreVersion.empty() ? std::string_view("desconocida") : r.CoreVersion);
  w.raw(" · Inventario previo: ");
  // Only fixed words go out raw here; the report supplies just the boolean that chooses between
  // them.
  w.raw(r.Baseline ? "sí" : "no");
  w.raw("</p>\n<p>Este informe refleja lo comprobable mediante lectura de archivos; no prueba el "
        "funcionamiento de dispositivos en vivo.</p>\n</header>\n");
}

void writeBaseline(PageWriter& w, const Report& r) {
  // Without a baseline, none of the Baseline* fields are read.
  if (!r.Baseline) {
    w.raw("<p>No se ha comparado con un inventario anterior.</p>\n");
  } else {
    w.raw("<p><b>Inventario anterior:</b> ");
    // Only the name gets a fallback. Schema, date, hash and identity are written as they are, even
    // when empty.
    w.text(r.BaselineName.empty() ? std::string_view("no identificado") : r.BaselineName);
    w.raw(" · esquema ");
    w.number(r.BaselineSchema);
    w.raw(" · fecha ");
    writeTime(w, r.BaselineDate);
    w.raw(" · SHA-256 ");
    w.text(r.BaselineSHA256);
    w.raw(" · identidad: ");
    w.text(r.BaselineIdentity);
    w.raw("</p>\n");
  }
  w.raw("<p><b>Funcionamiento sin verificar:</b> esta auditoría examina archivos; no certifica "
        "automatizaciones, dispositivos ni tarjetas en ejecución.</p>\n");
}

// The label is written raw, so only fixed literals may be passed as labels. The count goes through
// number.
void writeTile(PageWriter& w, std::int64_t n, std::string_view label) {
  w.raw("<div class=\"tile\"><b>");
  w.number(n);
  w.raw("</b>");
  w.raw(label);
  w.raw("</div>\n");
}

void writeTiles(PageWriter& w, const Report& r) {
  w.raw("<div class=\"tiles\">\n");
  writeTile(w, lookup(r.Summary, "integrations"), "Paquetes con estructura válida");
  writeTile(w, lookup(r.Summary, "dashboard_folders"), "Carpetas de tarjetas");
  writeTile(w, lookup(r.Summary, "update_entities"), "Entidades update habilitadas");
  writeTile(w, lookup(r.Summary, "prerelease_disabled"),
            "Interruptores de versión preliminar deshabilitados");
  writeTile(w, lookup(r.Summary, "resources"), "Referencias locales inspeccionadas");
  // Errors and warnings come from the report's level counts, not from the summary map.
  writeTile(w, CountOf(r.Counts, Level::Error), "Errores detectados por el auditor");
  writeTile(w, CountOf(r.Counts, Level::Warning), "Advertencias");
  // The number of guides is converted to the signed type that number takes.
  writeTile(w, static_cast<std::int64_t>(r.ManualChecks.size()), "Guías opcionales, no problemas");
  w.raw("</div>\n");
}

// The anchors of a finding's panel and of a guide, which the first block links to.
std::string findingAnchor(std::size_t index) {
  // The anchor is numbered from 1: index 0 becomes "hallazgo_1". writeNextSteps and writeFinding
  // both call this, so each link reaches its panel.
  return "hallazgo_" + std::to_string(index + 1);
}

std::string guideAnchor(const ManualCheck& g) {
  // The guide's ID also forms the check_ ids of its select, and attr escapes it wherever it is
  // inserted.
  return "guia_" + g.ID;
}

// Right after the verdict: what to do, most serious first, each with its guide.
void writeNextSteps(PageWriter& w, const Report& r) {
  w.raw("<section class=\"next\">\n<h2>Qué hacer ahora</h2>\n");
  const std::vector<NextStep> steps = NextStepsOf(r);
  // Without errors or warnings, the section closes here with no list.
  if (steps.empty()) {
    w.raw("<p>No se han detectado errores ni advertencias: no hay nada urgente que hacer. Si "
          "quieres, repasa las comprobaciones manuales opcionales del final.</p>\n</section>\n");
    return;
  }
  w.raw("<p>Empieza por el primero: los errores van antes que las advertencias. Cada guía explica "
        "cómo comprobarlo paso a paso.</p>\n<ol>\n");
  for (const NextStep& step : steps) {
    const Finding& f = r.Findings[step.FindingIndex];
    const bool error = f.Level == Level::Error;
    // The li class picks the marker colour in the style sheet. NextStepsOf returns only errors and
    // warnings, so every other step here is a warning.
    w.raw(error ? "<li class=\"error\"><b>Error:</b> <a href=\"#"
                : "<li class=\"warning\"><b>Advertencia:</b> <a href=\"#");
    w.attr(findingAnchor(step.FindingIndex));
    w.raw("\">");
    w.text(f.Title);
    w.raw("</a>");
    // The action, when there is one, follows the linked title as a second sentence.
    if (!f.Action.empty()) {
      w.raw(". ");
      w.text(f.Action);
    }
    // The guide link appears only when GuideForFinding found a guide. Its anchor is written inside
    // that guide's disclosure.
    if (step.Guide != nullptr) {
      w.raw(" <a href=\"#");
      w.attr(guideAnchor(*step.Guide));
      w.raw("\">Ver la guía paso a paso</a>");
    }
    w.raw("</li>\n");
  }
  w.raw("</ol>\n</section>\n");
}

void writeFinding(PageWriter& w, const Finding& f, std::size_t index) {
  w.raw("<div class=\"item ");
  // The level word is both a class, which picks the border colour when it names one of the .item
  // classes, and the visible tag below. It is escaped in each place.
  w.attr(LevelWord(f.Level));
  w.raw("\" id=\"");
  w.attr(findingAnchor(index));
  w.raw("\">\n<div class=\"tag\">");
  w.text(LevelWord(f.Level));
  w.raw(" · ");
  w.text(f.Code);
  w.raw("</div>\n<h3>");
  w.text(f.Title);
  w.raw("</h3>\n<p>");
  w.text(f.Detail);
  w.raw("</p>\n");
  if (!f.Action.empty()) {
    w.raw("<p><b>Actuación recomendada:</b> ");
    w.text(f.Action);
    w.raw("</p>\n");
  }
  w.raw("</div>\n");
}

void writeFindings(PageWriter& w, const Report& r) {
  w.raw("<section>\n<h2>1 · Hallazgos automáticos</h2>\n<p class=\"muted\">Alcance del análisis: ");
  w.text(r.ScanCoverage);
  w.raw("</p>\n<p class=\"muted\">Un elemento no verificado no equivale necesariamente a un "
        "fallo. La ausencia de errores tampoco acredita que toda la instalación esté "
        "funcionando.</p>\n");
  // The index is the finding's position in r.Findings, the same value NextStep.FindingIndex holds,
  // so the anchors line up.
  for (std::size_t i = 0; i < r.Findings.size(); ++i)
    writeFinding(w, r.Findings[i], i);
  w.raw("</section>\n");
}

void writeRepository(PageWriter& w, const Repository& repo) {
  w.raw("<tr><td>");
  // A repository without a verified full name is shown by its ID, marked as unverified.
  if (repo.FullName.empty()) {
    w.raw("ID ");
    w.text(repo.ID);
    w.raw(" (nombre sin verificar)");
  } else {
    w.text(repo.FullName);
  }
  w.raw("</td><td>");
  // Only fixed wording is chosen from the Removed and Archived flags. The origin below is report
  // text and is escaped.
  w.raw(repo.Removed ? "Posible retirada (registro persistente; comprobar en HA)"
                     : "Estado no verificado");
  if (repo.Archived) w.raw(" · archivado según metadatos locales");
  w.raw("</td><td>");
  w.text(repo.Origin);
  w.raw("</td></tr>\n");
}

void writeRepositories(PageWriter& w, const Report& r) {
  w.raw("<section>\n<h2>2 · Repositorios identificados en los archivos accesibles</h2>\n"
        "<p class=\"muted\">Solo aparecen repositorios marcados como instalados en los "
        "metadatos, o retirados vinculados a una reparación identificable. No incluye el "
        "catálogo general de miles de repositorios; la ausencia de un nombre no prueba que se "
        "haya perdido.</p>\n");
  // An empty list gets an explanation instead of an empty table.
  if (r.Repositories.empty()) {
    w.raw("<p class=\"muted\">No se ha podido confirmar desde los archivos ningún repositorio "
          "individual instalado o retirado. Comprueba en Marketplace los repositorios propios y "
          "los avisos de retirada. No se muestra el catálogo público como si fuera tu "
          "inventario.</p>\n");
  } else {
    w.raw("<div class=\"panel\">\n<table>\n<thead><tr><th>Repositorio</th><th>Estado "
          "local</th><th>Fuente</th></tr></thead>\n<tbody>\n");
    for (const Repository& repo : r.Repositories)
      writeRepository(w, repo);
    w.raw("</tbody>\n</table>\n</div>\n");
  }
  w.raw("</section>\n");
}

void writeGuide(PageWriter& w, const ManualCheck& g) {
  // Each guide starts closed. The print styles force its contents visible on paper.
  w.raw("<details class=\"item manual\">\n<summary><b>");
  w.text(GuideCategory(g.Kind));
  w.raw("</b> · ");
  w.text(g.Name);
  // The link's target is inside the guide, so following a link opens the guide and the section
  // around it (browsers open the closed disclosures that hide a target); it stops with the
  // summary line still in view.
  w.raw("</summary>\n<span class=\"anchor\" id=\"");
  w.attr(guideAnchor(g));
  w.raw("\"></span>\n<p><b>Datos constatados:</b> ");
  w.text(g.Evidence);
  w.raw("</p>\n<p><b>No verificable automáticamente:</b> ");
  w.text(g.Unknown);
  w.raw("</p>\n<p><b>Pasos para revisarlo:</b></p>\n<ol>\n");
  for (const std::string& step : g.Steps) {
    w.raw("<li>");
    w.text(step);
    w.raw("</li>\n");
  }
  w.raw("</ol>\n<p><b>Resultado esperado:</b> ");
  w.text(g.Expected);
  w.raw("</p>\n<p><b>Si no funciona:</b> ");
  w.text(g.IfFails);
  // The label's for and the select's id are built from the same ID, so the label names its own
  // select.
  w.raw("</p>\n<label for=\"check_");
  w.attr(g.ID);
  w.raw("\">Resultado de tu comprobación</label>\n<select id=\"check_");
  w.attr(g.ID);
  // The guide's name and category are repeated as data attributes on the select, escaped like any
  // other value.
  w.raw("\" data-name=\"");
  w.attr(g.Name);
  w.raw("\" data-category=\"");
  w.attr(GuideCategory(g.Kind));
  // Every select starts at "pendiente". Nothing on the page stores a choice.
  w.raw("\">\n<option value=\"pendiente\" selected>Pendiente</option>\n"
        "<option value=\"funciona\">Funciona</option>\n"
        "<option value=\"falla\">No funciona</option>\n"
        "<option value=\"no_aplica\">No se aplica</option>\n</select>\n</details>\n");
}

void writeGuides(PageWriter& w, const Report& r) {
  // The whole guide section is one closed disclosure, so the guides stay out of the way until
  // opened or linked to.
  w.raw("<details>\n<summary><b>Comprobaciones manuales opcionales (no representan "
        "problemas)</b></summary>\n<h2>3 · Guía personalizada de comprobaciones manuales</h2>\n"
        "<p>Abre solo los elementos que te interesen. Cada guía indica qué se ha podido ver, qué "
        "falta por verificar, cómo hacerlo y qué hacer si falla. Puedes marcar tus resultados "
        "durante esta sesión; las selecciones no se guardan automáticamente.</p>\n");
  for (const ManualCheck& g : r.ManualChecks)
    writeGuide(w, g);
  w.raw("</details>\n");
}

void writeFooter(PageWriter& w, const Report& r) {
  // The footer also closes body and html, so it must be the last section written.
  w.raw("<footer>");
  w.text(r.Disclaimer);
  w.raw(" Los informes pueden contener nombres de entidades o rutas de tu red doméstica. "
        "Revísalos antes de compartirlos. Esta herramienta no es oficial y no modifica los "
        "archivos analizados.</footer>\n</body>\n</html>\n");
}

} // namespace

// The order is the page's layout. writeHead opens the body and writeFooter closes the document,
// and every section between them opens and closes its own elements.
void writePage(PageWriter& w, const Report& r) {
  writeHead(w, r);
  writeHeader(w, r);
  writeNextSteps(w, r);
  writeBaseline(w, r);
  writeTiles(w, r);
  writeFindings(w, r);
  writeRepositories(w, r);
  writeGuides(w, r);
  writeFooter(w, r);
}

} // namespace corvanto
