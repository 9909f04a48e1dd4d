// The report page: its sections, the escaping of every inserted value and its streaming output.
#include "html/page.h"

#include <gtest/gtest.h>

#include "base/utf8.h"
#include "html/html_escape.h"
#include "html/page_time.h"
#include "html/sample_report.h"

namespace corvanto {

namespace {

using report_samples::CountOf;
using report_samples::HostileReport;
using report_samples::RenderToString;

// Every text field of a report set to the same hostile marker, so each insertion point shows up.
Report markerReport(const std::string& m, std::size_t* insertions) {
  // Repositories, findings and guides each hold the marker in every text slot, so that an
  // insertion point that forgets to escape cannot hide.
  Report r;
  r.BaselineName = r.BaselineDate = r.BaselineSHA256 = r.BaselineIdentity = m;
  r.CoreVersion = r.ScanCoverage = r.ToolVersion = r.GeneratedUTC = m;
  r.Verdict = r.Disclaimer = m;
  // Without the flag the baseline line is not written, and the baseline fields counted in
  // `insertions` would never appear.
  r.Baseline = true;
  r.Findings = {{Level::Error, m, m, m, m}};
  r.Repositories = {{m, m, m, m, false, false, false}, {m, "", m, m, false, false, false}};
  r.ManualChecks = {{m, GuideKind::System, m, m, m, {m, m}, m, m}};
  // header 4 and the generation time's attribute, baseline 4 and the date's attribute, the first
  // block's title and action 2, coverage 1, finding 4, repositories 2+2, guide 11 (its anchor,
  // id and name twice), footer 1; levels and categories are the report's own words, and a time
  // that names no moment has no date in the window title
  *insertions = 5 + 5 + 2 + 1 + 4 + 4 + 11 + 1;
  return r;
}

// The marker holds every character the escape rewrites, plus a NUL byte. Its escaped form is
// fixed: < to &lt;, ' to &#39;, " to &#34;, & to &amp;, + to &#43; and NUL to U+FFFD. An exact
// count is required: an unescaped insertion lowers it, and a value inserted in an extra place
// raises it.
TEST(ReportPage, EveryInsertedValueIsEscaped) {
  const std::string marker = std::string("<i x='1' y=\"2\">a&b+c") + '\0' + "</i>";
  const std::string escaped =
      "&lt;i x=&#39;1&#39; y=&#34;2&#34;&gt;a&amp;b&#43;c\xEF\xBF\xBD&lt;/i&gt;";
  std::size_t insertions = 0;
  std::string page = RenderToString(markerReport(marker, &insertions));

  // No raw copy of the marker's tag survives anywhere, and no NUL byte reaches the page.
  EXPECT_EQ(CountOf(page, "<i x="), 0u);
  EXPECT_EQ(page.find('\0'), std::string::npos);
  EXPECT_EQ(CountOf(page, escaped), insertions);
}

// Values holding right-to-left text are wrapped in <bdi> so that they cannot reorder the text
// around them; plain ASCII values are not wrapped. Invalid bytes come out as one U+FFFD each, so
// "\xFF\xFE" becomes two, and the page as a whole is valid UTF-8.
TEST(ReportPage, ValuesThatTurnTextAroundAreIsolatedAndInvalidUtf8IsRepaired) {
  Report r;
  r.Baseline = true;
  // A right-to-left override in a file name must not reverse the digest that follows it.
  r.BaselineName = "antes_\xE2\x80\xAEnosj.json";
  r.BaselineSHA256 = "0123abcd";
  r.BaselineIdentity = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"; // Hebrew letters
  r.Verdict = "carpeta \xFF\xFEmal";                       // invalid UTF-8
  r.CoreVersion = "2026.11.1";
  const std::string page = RenderToString(r);
  EXPECT_NE(page.find("<bdi>antes_\xE2\x80\xAEnosj.json</bdi> · esquema "), std::string::npos);
  EXPECT_NE(page.find("<bdi>\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D</bdi>"), std::string::npos);
  // Plain values stay as they are.
  EXPECT_EQ(page.find("<bdi>2026.11.1"), std::string::npos);
  EXPECT_TRUE(IsValidUtf8(page));
  EXPECT_NE(page.find("carpeta \xEF\xBF\xBD\xEF\xBF\xBDmal"), std::string::npos);
}

// An empty report still carries the full stylesheet, so these rules are checked on the smallest
// page.
TEST(ReportPage, LongValuesWrapAndPanelsAvoidPrintSplits) {
  const std::string page = RenderToString(Report{});
  EXPECT_NE(page.find("overflow-wrap:anywhere"), std::string::npos);
  EXPECT_NE(page.find(".tile,.panel,.item{background:#182b40;padding:16px 20px;border-radius:9px;"
                      "break-inside:avoid"),
            std::string::npos);
}

TEST(ReportPage, HasNoScriptsImagesOrExternalResources) {
  // The hostile report carries a script and an image in its values; none may become markup,
  // and the fixed page itself loads nothing.
  std::string page = RenderToString(HostileReport());
  // "://" rules out any absolute URL, and "src=\"" rules out any element that loads a source.
  for (const char* banned : {"<script", "<img", "<link", "<iframe", "<object", "<embed", "src=\"",
                             "url(", "@import", "javascript:", "://"}) {
    EXPECT_EQ(page.find(banned), std::string::npos) << banned;
  }
  // Links only lead within the page.
  EXPECT_GT(CountOf(page, "href=\""), 0u);
  // Equal counts mean every href starts with '#'. The check just above makes sure at least one
  // link exists, so this equality is not met by a page with no links at all.
  EXPECT_EQ(CountOf(page, "href=\""), CountOf(page, "href=\"#"));
  EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
}

// The eight tiles come in a fixed order, separated by newlines. The prerelease key is absent from
// the sample, so its tile is expected as 0, and the error, warning and guide tiles come from the
// counts and the guide list, not from the summary.
TEST(ReportPage, TilesShowSummaryCountsAndGuidesWithAbsentSummaryKeysAsZero) {
  Report r = HostileReport();
  std::string page = RenderToString(r);
  auto tile = [](std::int64_t n, const std::string& label) {
    return "<div class=\"tile\"><b>" + std::to_string(n) + "</b>" + label + "</div>";
  };
  // operator[] adds missing keys to this copy of the summary, but only after the page was
  // rendered, so the expectation cannot feed back into it.
  std::string tiles =
      tile(r.Summary["integrations"], "Paquetes con estructura válida") + "\n" +
      tile(r.Summary["dashboard_folders"], "Carpetas de tarjetas") + "\n" +
      tile(r.Summary["update_entities"], "Entidades update habilitadas") + "\n" +
      tile(0, "Interruptores de versión preliminar deshabilitados") + "\n" +
      tile(r.Summary["resources"], "Referencias locales inspeccionadas") + "\n" +
      tile(CountOf(r.Counts, Level::Error), "Errores detectados por el auditor") + "\n" +
      tile(CountOf(r.Counts, Level::Warning), "Advertencias") + "\n" +
      tile(static_cast<std::int64_t>(r.ManualChecks.size()), "Guías opcionales, no problemas");
  EXPECT_NE(page.find(tiles), std::string::npos) << page;
  EXPECT_EQ(page.find("987654"), std::string::npos) << "a summary key the page does not name";
}

// A local time as the page writes it.
std::string pageTime(const std::string& utc) {
  std::string out;
  AppendEscapedHTML(out, LocalTimeText(utc));
  return out;
}

// With a baseline, the header says so and the baseline line gives name, schema, date, digest and
// identity; without one, that line becomes a sentence saying nothing was compared.
TEST(ReportPage, HeaderAndBaselineLineFollowTheBaselineFlag) {
  Report r = HostileReport();
  std::string with = RenderToString(r);
  // Times in local time (page_time_posix_test.cpp pins the form in chosen time zones).
  EXPECT_NE(with.find("Generado: <time datetime=\"2026-11-05T10:20:30Z\">" +
                      pageTime("2026-11-05T10:20:30Z") +
                      "</time> · Versión de Home Assistant: 2026.11.1 · Inventario previo: sí</p>"),
            std::string::npos);
  EXPECT_NE(with.find("<p><b>Inventario anterior:</b> " + r.BaselineName +
                      " · esquema 4 · fecha <time datetime=\"" + r.BaselineDate + "\">" +
                      pageTime(r.BaselineDate) + "</time> · SHA-256 " + r.BaselineSHA256 +
                      " · identidad: huellas coinciden</p>"),
            std::string::npos);
  EXPECT_EQ(with.find("No se ha comparado"), std::string::npos);

  // An empty baseline name is shown as "no identificado" instead of leaving a gap before the
  // schema.
  r.BaselineName.clear();
  EXPECT_NE(RenderToString(r).find("<b>Inventario anterior:</b> no identificado · esquema"),
            std::string::npos);

  // Turning the flag off removes the baseline line entirely, even though the baseline fields still
  // hold values; an empty core version reads "desconocida".
  r.Baseline = false;
  r.CoreVersion.clear();
  std::string without = RenderToString(r);
  EXPECT_NE(without.find("Versión de Home Assistant: desconocida · Inventario previo: no</p>"),
            std::string::npos);
  EXPECT_NE(without.find("<p>No se ha comparado con un inventario anterior.</p>"),
            std::string::npos);
  EXPECT_EQ(without.find("Inventario anterior:"), std::string::npos);
}

// An empty coverage still prints its label with nothing after it. Panels are numbered from 1 in
// report order, which is what the links of the first block point to.
TEST(ReportPage, FindingsKeepOrderLevelClassAndOptionalAction) {
  Report r = HostileReport();
  r.ScanCoverage.clear();
  std::string page = RenderToString(r);
  EXPECT_NE(page.find("<p class=\"muted\">Alcance del análisis: </p>"), std::string::npos);

  // The level word is both the panel's style class and the start of its tag line; each panel is
  // numbered, for the links of the first block.
  const std::vector<std::string> panels{
      "<div class=\"item error\" id=\"hallazgo_1\">\n<div class=\"tag\">error · MISSING_FILE</div>",
      "<div class=\"item error\" id=\"hallazgo_2\">\n<div class=\"tag\">error · "
      "RUNTIME_FAILURE</div>",
      "<div class=\"item warning\" id=\"hallazgo_3\">\n<div class=\"tag\">warning · "
      "REVIEW_ME</div>",
      "<div class=\"item info\" id=\"hallazgo_4\">\n<div class=\"tag\">info · CONTEXT</div>",
  };
  // Each panel must be found after the previous one, so both presence and report order are
  // checked.
  std::size_t last = 0;
  for (const std::string& panel : panels) {
    std::size_t at = page.find(panel);
    ASSERT_NE(at, std::string::npos) << panel;
    EXPECT_GT(at, last) << panel << " out of order";
    last = at;
  }
  EXPECT_EQ(CountOf(page, "<b>Actuación recomendada:</b> "), 3u); // one finding has no action
  EXPECT_NE(page.find("<b>Actuación recomendada:</b> Reinstala la tarjeta</p>"), std::string::npos);

  // With no findings no panel of any level is written.
  r.Findings.clear();
  std::string empty = RenderToString(r);
  EXPECT_EQ(empty.find("class=\"item error"), std::string::npos);
  EXPECT_EQ(empty.find("class=\"item info"), std::string::npos);
}

// Each repository row shows name, state and origin. A repository whose name is unverified is shown
// by its ID, and the archived flag adds its own note after the state.
TEST(ReportPage, RepositoryRowsNameStateAndOrigin) {
  Report r = HostileReport();
  std::string page = RenderToString(r);
  EXPECT_NE(page.find("<tr><td>dueño/luces &amp; sombras</td><td>Estado no verificado</td>"
                      "<td>hacs.repositories</td></tr>"),
            std::string::npos);
  EXPECT_NE(page.find("<tr><td>ID 202 (nombre sin verificar)</td><td>Posible retirada (registro "
                      "persistente; comprobar en HA) · archivado según metadatos locales</td>"),
            std::string::npos);
  EXPECT_NE(page.find("<tr><td>otro/tema</td><td>Estado no verificado · archivado según "
                      "metadatos locales</td><td>repairs</td></tr>"),
            std::string::npos);
  EXPECT_EQ(page.find("No se ha podido confirmar"), std::string::npos);

  // An empty repository list drops the table and shows a muted sentence in its place.
  r.Repositories.clear();
  std::string none = RenderToString(r);
  EXPECT_EQ(none.find("<table"), std::string::npos);
  EXPECT_NE(none.find("<p class=\"muted\">No se ha podido confirmar desde los archivos ningún "
                      "repositorio individual instalado o retirado."),
            std::string::npos);
}

// Guides start closed: no " open" anywhere, and one <details> per guide plus one for the section
// that holds them.
TEST(ReportPage, GuidesAreClosedWithTheirStepsAndSelector) {
  Report r = HostileReport();
  std::string page = RenderToString(r);
  // The leading space keeps words such as "opcionales" from matching; only an open attribute
  // would.
  EXPECT_EQ(page.find(" open"), std::string::npos);
  EXPECT_EQ(CountOf(page, "<details"), r.ManualChecks.size() + 1);
  EXPECT_EQ(CountOf(page, "<details class=\"item manual\">"), r.ManualChecks.size());
  // The target of a link to a guide is inside it, right below its summary line.
  EXPECT_NE(page.find("&#39;especial&#39;</summary>\n<span class=\"anchor\" id=\"guia_m2\">"
                      "</span>\n<p><b>Datos constatados:</b> "),
            std::string::npos);
  EXPECT_EQ(CountOf(page, "<span class=\"anchor\" id=\"guia_"), r.ManualChecks.size());
  // Every <li> on the page is a step of the sample's guides, so this total breaks if steps go
  // missing or an extra list appears.
  EXPECT_EQ(CountOf(page, "<li>"), 2u + 3u + 4u);
  EXPECT_NE(page.find("<summary><b>Tarjeta / recurso</b> · mi &#34;tarjeta&#34; "
                      "&#39;especial&#39;</summary>"),
            std::string::npos);
  // The selector starts at "pendiente" with four choices, and its name and category are escaped
  // inside the attributes.
  EXPECT_NE(page.find("<label for=\"check_m2\">Resultado de tu comprobación</label>\n"
                      "<select id=\"check_m2\" data-name=\"mi &#34;tarjeta&#34; "
                      "&#39;especial&#39;\" data-category=\"Tarjeta / recurso\">\n"
                      "<option value=\"pendiente\" selected>Pendiente</option>\n"
                      "<option value=\"funciona\">Funciona</option>\n"
                      "<option value=\"falla\">No funciona</option>\n"
                      "<option value=\"no_aplica\">No se aplica</option>\n</select>"),
            std::string::npos);
  for (const ManualCheck& g : r.ManualChecks)
    EXPECT_EQ(CountOf(page, "id=\"check_" + g.ID + "\""), 1u) << g.ID;
}

// The first block follows the header directly and comes before the tiles. The inserted warning at
// index 0 shifts the sample's findings to hallazgo_2 and later, and the added system guide m4
// gives it a guide link.
TEST(ReportPage, WhatToDoComesRightAfterTheVerdictMostSeriousFirst) {
  Report r = HostileReport();
  r.ManualChecks.push_back(
      {"m4", GuideKind::System, "Marketplace y reparaciones", "", "", {}, "", ""});
  r.Findings.insert(r.Findings.begin(), {Level::Warning, "OLD_HACS_ENTRY", "Entrada antigua",
                                         "Detalle", "Comprueba Marketplace"});
  const std::string page = RenderToString(r);
  const std::size_t header = page.find("</header>\n");
  const std::size_t block = page.find("<section class=\"next\">\n<h2>Qué hacer ahora</h2>");
  ASSERT_NE(block, std::string::npos) << page;
  EXPECT_EQ(block, header + std::string("</header>\n").size());
  EXPECT_LT(block, page.find("<div class=\"tiles\">"));
  // Errors first, then warnings, each with its action; no information or success finding; the
  // link to the guide where one explains the finding.
  const std::string list =
      "<ol>\n"
      "<li class=\"error\"><b>Error:</b> <a href=\"#hallazgo_2\">Recurso sin archivo</a>. "
      "Reinstala la tarjeta</li>\n"
      "<li class=\"error\"><b>Error:</b> <a href=\"#hallazgo_3\">Tarjeta &lt;img src=x "
      "onerror=alert(2)&gt;</a>. Revisa el log</li>\n"
      "<li class=\"warning\"><b>Advertencia:</b> <a href=\"#hallazgo_1\">Entrada antigua</a>. "
      "Comprueba Marketplace <a href=\"#guia_m4\">Ver la guía paso a paso</a></li>\n"
      "<li class=\"warning\"><b>Advertencia:</b> <a href=\"#hallazgo_4\">Algo que "
      "revisar</a></li>\n"
      "</ol>\n</section>\n";
  // The search starts at the block, so the list must be inside it and not merely somewhere on the
  // page.
  EXPECT_NE(page.find(list, block), std::string::npos) << page.substr(block, 1200);
  EXPECT_NE(page.find("id=\"guia_m4\""), std::string::npos);

  // Every section the page always had is still there, in its order.
  std::size_t last = block;
  // Each section is searched from the start of the page, but must come after the previous one, so
  // the first block never pushes the others out of order.
  for (const char* section :
       {"<b>Inventario anterior:</b>", "<div class=\"tiles\">", "<h2>1 · Hallazgos automáticos",
        "<h2>2 · Repositorios", "Comprobaciones manuales opcionales", "<footer>"}) {
    const std::size_t at = page.find(section);
    EXPECT_GT(at, last) << section;
    last = at;
  }

  // With only an info finding the block says there is nothing urgent and writes no list.
  r.Findings = {{Level::Info, "CONTEXT", "Contexto", "Sólo informativo", ""}};
  const std::string calm = RenderToString(r);
  EXPECT_NE(calm.find("<h2>Qué hacer ahora</h2>\n<p>No se han detectado errores ni "
                      "advertencias: no hay nada urgente que hacer."),
            std::string::npos);
  EXPECT_EQ(calm.find("<ol>\n<li class="), std::string::npos);
}

// Inside the print rules the content of closed <details> is made visible, so a printout shows
// every guide whole without any script opening them.
TEST(ReportPage, PrintingOpensEveryGuide) {
  const std::string page = RenderToString(HostileReport());
  const std::size_t print = page.find("@media print{");
  ASSERT_NE(print, std::string::npos);
  EXPECT_NE(page.find("details::details-content{content-visibility:visible;display:block}", print),
            std::string::npos);
}

TEST(ReportPage, FooterHoldsTheDisclaimerThenTheFixedNotice) {
  Report r = HostileReport();
  std::string page = RenderToString(r);
  EXPECT_NE(page.find("<footer>Resultado orientativo. Los informes pueden contener nombres"),
            std::string::npos);
  // The last eight bytes are the closing tag and a newline, so the page was written to its end.
  EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
}

// 3000 findings with 1000-byte details give a page of more than 3 MB. The sink records each chunk,
// and the writer must pass it on in more than ten pieces, each under 64 KiB. The total must equal
// the length of the string rendering, so streaming loses and adds nothing.
TEST(ReportPage, LargePageLeavesInBoundedChunks) {
  Report r = HostileReport();
  Finding f = r.Findings[0];
  f.Detail = std::string(1000, 'd');
  r.Findings.assign(3000, f);
  std::size_t total = 0, largest = 0, chunks = 0;
  PageWriter w([&](std::string_view chunk) {
    total += chunk.size();
    largest = std::max(largest, chunk.size());
    ++chunks;
    return Error{};
  });
  writePage(w, r);
  // finish() returns the writer's result, so output is only checked after the last chunk has gone
  // out.
  ASSERT_FALSE(Failed(w.finish()));
  EXPECT_GT(total, 3000u * 1000u);
  EXPECT_GT(chunks, 10u);
  EXPECT_LT(largest, 64u * 1024u);
  EXPECT_EQ(total, RenderToString(r).size());
}

// The sink fails on its second call. Any output left after that must never reach the sink, so
// calls stays at 2 even though the 2000 findings give more output to write. finish() then returns
// that first error unchanged.
TEST(ReportPage, FirstSinkFailureStopsOutputAndIsReturned) {
  Report r = HostileReport();
  r.Findings.assign(2000, r.Findings[0]);
  int calls = 0;
  PageWriter w([&](std::string_view) {
    ++calls;
    return calls == 2 ? MakeError(ErrKind::System, "disco lleno") : Error{};
  });
  writePage(w, r);
  Error err = w.finish();
  EXPECT_EQ(err.Kind, ErrKind::System);
  EXPECT_EQ(err.Message, "disco lleno");
  EXPECT_EQ(calls, 2);
}

} // namespace

} // namespace corvanto
