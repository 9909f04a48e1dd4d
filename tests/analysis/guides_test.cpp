// The manual check guides: their order, numbering and texts.
#include "analysis/internal.h"

#include <gtest/gtest.h>

#include "report_testing.h"

namespace corvanto {

namespace {

// Builds a Component from the given flags, domain and version. With the default empty version the
// integration evidence has no version suffix, as the "plain" guide expects below, while "1.2.0"
// adds "; versión declarada 1.2.0".
Component component(bool manifest, bool init, const std::string& domain,
                    const std::string& version = "") {
  Component c;
  c.Manifest = manifest;
  c.Init = init;
  c.Domain = domain;
  c.Version = version;
  return c;
}

// Every resource built here is marked Registered and leaves Via unset. ElementNames defaults to
// empty, and an empty list matters to the vacuum-guide skip rule tested further down.
Resource resource(const std::string& url, const std::string& path, bool exists,
                  std::vector<std::string> elements = {}) {
  Resource r;
  r.Registered = true;
  r.URL = url;
  r.Path = path;
  r.Exists = exists;
  r.ElementNames = std::move(elements);
  return r;
}

// With a null previous snapshot there are no loss guides, so the three fixed guides take m1 to m3.
// Then come one guide per component, plugin, theme, template and legacy entry, numbered on from m4
// with no gaps.
TEST(Guides, WithoutBeforeTheFixedGuidesComeFirst) {
  Snapshot s;
  // The "hacs" component is present but gets no guide, so only "alpha" appears as m4.
  s.Components = {{"hacs", component(true, true, "hacs")},
                  {"alpha", component(true, true, "alpha")}};
  s.Plugins = {{"card", {"a.js"}}};
  s.Themes = {"dark.yaml"};
  s.Templates = {"m.jinja"};
  // Given as python_scripts then apps, the legacy guides come out as "apps" (m8) before
  // "python_scripts" (m9).
  s.Legacy = {{"python_scripts", 2}, {"apps", 1}};
  EXPECT_EQ(guideLabels(BuildManualChecks(s, nullptr)),
            (std::vector<std::string>{
                "m1 Marketplace y reparaciones", "m2 Integraciones y automatizaciones",
                "m3 Repositorios personalizados", "m4 alpha", "m5 card", "m6 dark.yaml",
                "m7 m.jinja", "m8 apps", "m9 python_scripts"}));
}

// Shows the order lost components, then lost plugins, then missing resources, then the fixed
// guides, then current items.
TEST(Guides, LostElementsAndMissingResourcesPrecedeTheFixedGuides) {
  Snapshot before;
  // The lost components are those in before but not in s. "hacs" is lost too but gets no guide,
  // and "Beta" is listed before "zeta".
  before.Components = {{"zeta", {}}, {"Beta", {}}, {"hacs", {}}, {"kept", {}}};
  before.Plugins = {{"oldcard", {}}, {"card", {}}};
  Snapshot s;
  s.Components = {{"kept", {}}};
  s.Plugins = {{"card", {}}};
  // Only the resource whose Exists is false gets a guide: x.js becomes m4, while the existing y.js
  // gets none.
  s.Resources = {resource("/local/x.js", "x.js", false), resource("/local/y.js", "y.js", true)};
  EXPECT_EQ(guideLabels(BuildManualChecks(s, &before)),
            (std::vector<std::string>{"m1 Beta", "m2 zeta", "m3 oldcard", "m4 /local/x.js",
                                      "m5 Marketplace y reparaciones",
                                      "m6 Integraciones y automatizaciones",
                                      "m7 Repositorios personalizados", "m8 kept", "m9 card"}));
}

// There is no cap on missing-resource guides. Forty missing resources give forty guides plus the
// three fixed ones, 43 in all.
TEST(Guides, EveryMissingResourceGetsAGuide) {
  Snapshot s;
  for (int i = 0; i < 40; ++i) {
    s.Resources.push_back(resource("/local/" + std::to_string(i) + ".js", "x.js", false));
  }
  const std::vector<ManualCheck> g = BuildManualChecks(s, nullptr);
  ASSERT_EQ(g.size(), 43u);
  // Index 39 is the last missing-resource guide. Index 40 is the first fixed guide, whose ID m41
  // shows IDs are the 1-based position in the list.
  EXPECT_EQ(g[39].Name, "/local/39.js");
  EXPECT_EQ(g[40].ID, "m41");
}

// The Via prefix decides the reported file. "local" maps the path under www/, while both
// "local/community" and "hacsfiles" map it under www/community/. For example, Via "hacsfiles" with
// path y/y.js gives www/community/y/y.js.
TEST(Guides, MissingResourceNamesTheFileWhereItsPrefixServesIt) {
  struct Case {
    const char* url;
    const char* via;
    const char* path;
    const char* file;
  };
  const Case cases[] = {
      {"/local/tarjeta.js", "local", "tarjeta.js", "www/tarjeta.js"},
      {"/local/community/x/x.js", "local/community", "x/x.js", "www/community/x/x.js"},
      {"/hacsfiles/y/y.js", "hacsfiles", "y/y.js", "www/community/y/y.js"},
  };
  for (const Case& c : cases) {
    Snapshot s;
    Resource r = resource(c.url, c.path, false);
    r.Via = c.via;
    s.Resources.push_back(r);
    const std::vector<ManualCheck> g = BuildManualChecks(s, nullptr);
    // ASSERT stops this iteration before front() is called on an empty list.
    ASSERT_FALSE(g.empty());
    const ManualCheck& m = g.front();
    EXPECT_EQ(m.Name, c.url);
    EXPECT_EQ(m.Evidence, std::string("Existe una referencia a ") + c.url +
                              " pero no se ha encontrado " + c.file);
    // Steps.at(1) is the second step, the one that names the file. at() throws rather than reading
    // past the end if fewer steps are produced.
    EXPECT_EQ(m.Steps.at(1), std::string("Comprueba la lista de recursos configurados y la "
                                         "existencia de ") +
                                 c.file + ".");
  }
}

// clang-format off
TEST(Guides, TextsOfEachKind) {
  // The previous snapshot contributes one lost integration and one lost card, so the loss guides
  // come first as m1 and m2.
  Snapshot before;
  before.Components = {{"lostint", {}}};
  before.Plugins = {{"lostcard", {}}};
  Snapshot s;
  // "plain" has a manifest but no __init__.py and no version. "versioned" has the reverse and
  // version 1.2.0. Its domain "v" differs from its key, and the expected guide is named and
  // described by the key "versioned".
  s.Components = {{"plain", component(true, false, "plain")}, {"versioned", component(false, true, "v", "1.2.0")}};
  // A plugin with no files still gets a card guide, whose evidence reports 0 JavaScript files.
  s.Plugins = {{"empty-card", {}}};
  s.Themes = {"dark/t.yaml"};
  s.Templates = {"m.jinja"};
  // The count 4 is quoted directly in the legacy evidence "Hay 4 archivos Python visibles en
  // apps."
  s.Legacy = {{"apps", 4}};
  // Via is left unset here, yet the expected file is still www/community/gone/gone.js for this
  // /hacsfiles/ URL.
  s.Resources = {resource("/hacsfiles/gone/gone.js", "gone/gone.js", false)};
  // Each ManualCheck is listed in field order: ID, kind, name, evidence, what to check, steps,
  // expected result and what to do if it fails. The twelve entries follow the full order: losses,
  // missing resource, the three fixed guides, integrations, cards, themes, templates and legacy
  // code.
  const std::vector<ManualCheck> expected{
      {"m1", GuideKind::PossibleLoss, "lostint", "El inventario anterior contenía custom_components/lostint, pero el actual no.",
       "Si se retiró a propósito o si se perdió tras la migración.",
       {"En Home Assistant, abre Ajustes → Dispositivos y servicios → Integraciones y busca «lostint».",
        "Comprueba si sus entidades existen y siguen disponibles; si usas automatizaciones que dependen de ellas, revisa sus trazas.",
        "Contrasta con la copia de seguridad anterior, sin restaurarla sobre tu casa actual."},
       "La integración sigue disponible o se confirma una retirada voluntaria.",
       "No reinstales sin comprobar compatibilidad y sin copia de seguridad. Consulta los registros y la documentación del desarrollador."},
      {"m2", GuideKind::PossibleLoss, "lostcard", "La carpeta www/community/lostcard estaba antes, pero ahora no aparece.",
       "Si la tarjeta ha cambiado de nombre, se retiró a propósito o está realmente perdida.",
       {"Abre un dashboard donde usaras la tarjeta «lostcard».",
        "Comprueba si aparece un aviso de elemento personalizado desconocido.",
        "Revisa los recursos de dashboard y el estado del repositorio en Marketplace."},
       "La tarjeta se renderiza correctamente, o su eliminación fue intencionada.",
       "Si el dashboard está roto, revisa los recursos y la versión instalada; no borres otras tarjetas para corregirla."},
      {"m3", GuideKind::MissingResource, "/hacsfiles/gone/gone.js", "Existe una referencia a /hacsfiles/gone/gone.js pero no se ha encontrado www/community/gone/gone.js",
       "Si el navegador puede cargar el recurso desde otra ubicación o si la tarjeta falla.",
       {"Abre el dashboard que utiliza el recurso «/hacsfiles/gone/gone.js».",
        "Comprueba la lista de recursos configurados y la existencia de www/community/gone/gone.js.",
        "Si falla, consulta la consola del navegador y el estado de instalación de la tarjeta en Marketplace."},
       "El recurso se sirve correctamente y la tarjeta correspondiente carga.",
       "Corrige la referencia sólo si se confirma que el archivo no existe o fue renombrado; conserva una copia antes de modificar YAML."},
      {"m4", GuideKind::System, "Marketplace y reparaciones",
       "Se han revisado los archivos disponibles en .storage; algunas reparaciones sólo se muestran en ejecución.",
       "Que Marketplace abra y no tenga avisos pendientes relacionados con la migración.",
       {"En Home Assistant abre Ajustes → Marketplace y comprueba que carga.",
        "Abre Ajustes → Sistema → Reparaciones y lee los avisos que mencionen HACS, Marketplace, recursos o integraciones.",
        "Si hay un aviso, anota su texto exacto y el nombre del elemento afectado."},
       "Marketplace abre y no hay avisos que indiquen una migración incompleta.",
       "No borres .storage ni reinstales integraciones a ciegas. Anota el mensaje y revisa los registros en Ajustes → Sistema → Registros."},
      {"m5", GuideKind::System, "Integraciones y automatizaciones",
       "Los registros de entidades y configuración se inspeccionan sin ejecutar servicios.",
       "Que las automatizaciones y los dispositivos de la vivienda respondan en tiempo real.",
       {"Abre Ajustes → Automatizaciones y escenas y revisa errores o automatizaciones deshabilitadas.",
        "Prueba sólo acciones seguras de tus automatizaciones importantes; no hagas pruebas que puedan activar alarmas, calefacción, motores o electricidad de forma insegura.",
        "Consulta las trazas de una automatización crítica y verifica cuándo se ejecutó correctamente."},
       "Las funciones relevantes conservan su comportamiento habitual.",
       "Abre la traza y los registros; identifica la integración o entidad concreta antes de modificar nada."},
      {"m6", GuideKind::Marketplace, "Repositorios personalizados",
       "La herramienta no afirma conocer con certeza el catálogo interno de repositorios de Marketplace.",
       "Que los repositorios que añadiste manualmente sigan visibles y puedan recibir actualizaciones.",
       {"Abre Ajustes → Marketplace.",
        "Accede a la sección o filtros de repositorios personalizados de tu versión.",
        "Comprueba los que utilizabas y revisa si muestran avisos de incompatibilidad o actualización."},
       "Los repositorios necesarios aparecen y no tienen avisos de gestión pendientes.",
       "Comprueba los requisitos de cada repositorio; algunos necesitan hacs.json o adaptar su estructura al nuevo Marketplace."},
      {"m7", GuideKind::Integration, "plain", "Se encontró custom_components/plain; manifest.json=true, __init__.py=false",
       "Si la integración se carga correctamente, crea/actualiza sus entidades y funciona con su dispositivo o servicio.",
       {"Abre Ajustes → Dispositivos y servicios → Integraciones y localiza «plain» (puede mostrarse con otro nombre comercial).",
        "Abre sus dispositivos o entidades, consulta su estado y revisa si existen errores o mensajes de configuración.",
        "Comprueba una función segura y representativa de esa integración (por ejemplo, una lectura que se actualice) y revisa Ajustes → Sistema → Registros."},
       "Las entidades esperadas existen, se actualizan y la función elegida responde.",
       "Consulta el registro y la documentación de la integración; no elimines la entrada de configuración sin copia de seguridad."},
      {"m8", GuideKind::Integration, "versioned", "Se encontró custom_components/versioned; manifest.json=false, __init__.py=true; versión declarada 1.2.0",
       "Si la integración se carga correctamente, crea/actualiza sus entidades y funciona con su dispositivo o servicio.",
       {"Abre Ajustes → Dispositivos y servicios → Integraciones y localiza «versioned» (puede mostrarse con otro nombre comercial).",
        "Abre sus dispositivos o entidades, consulta su estado y revisa si existen errores o mensajes de configuración.",
        "Comprueba una función segura y representativa de esa integración (por ejemplo, una lectura que se actualice) y revisa Ajustes → Sistema → Registros."},
       "Las entidades esperadas existen, se actualizan y la función elegida responde.",
       "Consulta el registro y la documentación de la integración; no elimines la entrada de configuración sin copia de seguridad."},
      {"m9", GuideKind::CardOrResource, "empty-card", "Encontrada www/community/empty-card (0 archivos JavaScript identificados).",
       "Que la tarjeta se represente en el navegador y muestre datos sin fallos de JavaScript.",
       {"Abre el dashboard donde utilizas «empty-card».",
        "Comprueba que el componente se renderiza y presenta información coherente.",
        "Si falla, recarga completamente el navegador y revisa los recursos del dashboard en Ajustes; en un PC también puedes consultar la consola del navegador (F12)."},
       "La tarjeta aparece sin errores y muestra valores acordes con las entidades que utiliza.",
       "Verifica la versión del recurso, la referencia al archivo JavaScript y los errores del navegador; no cambies rutas si siguen funcionando."},
      {"m10", GuideKind::Theme, "dark/t.yaml", "Se encontró un archivo de tema en themes/dark/t.yaml",
       "Que pueda seleccionarse y se aplique visualmente sin errores.",
       {"En Home Assistant abre tu perfil y busca la selección de tema.",
        "Selecciona el tema asociado al archivo «dark/t.yaml», si está cargado, y comprueba colores y componentes.",
        "Restaura tu tema anterior después de la prueba si lo prefieres."},
       "El tema está disponible y se visualiza correctamente.",
       "Revisa la configuración de themes en configuration.yaml y las reparaciones o registros."},
      {"m11", GuideKind::Template, "m.jinja", "Existe custom_templates/m.jinja",
       "Que las plantillas que llaman a este archivo se procesen sin error.",
       {"Abre Herramientas para desarrolladores → Plantillas.",
        "Prueba una plantilla no sensible que utilice «m.jinja» y consulta su salida.",
        "Comprueba que no hay errores relacionados en los registros."},
       "La plantilla produce el resultado esperado.",
       "Revisa sintaxis y referencias de la plantilla, especialmente funciones antiguas que dependan de HACS."},
      {"m12", GuideKind::LegacyCode, "apps", "Hay 4 archivos Python visibles en apps.",
       "Si alguno procedía de HACS, que tenga un método alternativo de actualización.",
       {"Comprueba si ese código lo instalaste mediante HACS o manualmente.",
        "Revisa si sigue ejecutándose y si aparece alguna reparación de Marketplace.",
        "Identifica el nuevo método de actualización indicado por su desarrollador."},
       "Las funciones siguen trabajando y dispones de un método documentado para mantenerlas.",
       "No borres sus archivos: Marketplace deja de gestionar AppDaemon y Python Scripts, pero no necesariamente dejan de funcionar."},
  };
  const std::vector<ManualCheck> got = BuildManualChecks(s, &before);
  // Sizes are checked first so the element loop never reads past either vector.
  ASSERT_EQ(got.size(), expected.size());
  // The index is streamed with each failure so a mismatch points to the exact guide.
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << i;
}

// extendedManualChecks produces separate guides with IDs v3_1, v3_2 and so on: here one for a
// vacuum card resource and one for Telegram references.
TEST(Guides, ExtendedGuideTexts) {
  Snapshot s;
  // The URL contains "vacuum" and the resource declares an element name, so it qualifies for the
  // vacuum guide. The guide name is the fixed "Vacuum Card", not the file name.
  s.Resources = {resource("/local/vacuum-card.js", "vacuum-card.js", true, {"vacuum-card"})};
  // Three references have the exact text "notify.telegram", two in a.yaml and one in b.yaml. That
  // gives "3 coincidencias textuales en 2 archivos": matches are counted per entry, files once
  // each. The fourth reference, in c.yaml, does not match and is not counted.
  s.References = {{"notify.telegram", "a.yaml", 3}, {"notify.telegram", "b.yaml", 1}, {"notify.telegram", "a.yaml", 9},
                  {"plataforma notify telegram heredada", "c.yaml", 2}};
  const std::vector<ManualCheck> expected{
      {"v3_1", GuideKind::BrowserCard, "Vacuum Card", "Recurso registrado: /local/vacuum-card.js",
       "Si dos recursos registran vacuum-card, el navegador podría rechazar la segunda carga.",
       {"Abre Paneles de control → Recursos y localiza los archivos vacuum-card.js.",
        "Comprueba si hay dos referencias, una en /local/ y otra en /local/community/.",
        "Abre la tarjeta del aspirador y verifica cómo se dibuja. Revisa F12 → Consola si no carga.",
        "Conserva una copia de las referencias y elimina únicamente la duplicada si confirmas cuál usa el panel."},
       "Solo se carga una versión y la tarjeta del aspirador se muestra correctamente.",
       "No borres ambas rutas: revisa la versión que usa cada dashboard y vuelve a cargar el navegador."},
      {"v3_2", GuideKind::Notifications, "Referencias a Telegram",
       "3 coincidencias textuales en 2 archivos examinados. El análisis no demuestra que estén activas ni que correspondan a automatizaciones distintas.",
       "Cuáles están cargadas, cuáles han fallado y sus destinatarios.",
       {"Revisa los ejemplos y ubicaciones del aviso automático.",
        "Abre las automatizaciones o scripts asociados y comprueba sus trazas.",
        "Revisa los destinatarios y formatos antes de hacer cambios."},
       "Los avisos necesarios se entregan y sus automatizaciones continúan.",
       "Consulta los registros y la documentación de Telegram bot."},
  };
  EXPECT_EQ(extendedManualChecks(s), expected);
}
// clang-format on

TEST(Guides, CategoryWordOfEachKind) {
  // Each GuideKind maps to one fixed Spanish category word.
  const std::vector<std::pair<GuideKind, std::string>> words{
      {GuideKind::PossibleLoss, "Posible pérdida"},
      {GuideKind::MissingResource, "Recurso faltante"},
      {GuideKind::System, "Sistema"},
      {GuideKind::Marketplace, "Marketplace"},
      {GuideKind::Integration, "Integración"},
      {GuideKind::CardOrResource, "Tarjeta / recurso"},
      {GuideKind::Theme, "Tema"},
      {GuideKind::Template, "Plantilla"},
      {GuideKind::LegacyCode, "Código antiguo"},
      {GuideKind::BrowserCard, "Tarjeta en navegador"},
      {GuideKind::Notifications, "Notificaciones"},
  };
  for (const auto& [kind, word] : words)
    EXPECT_EQ(GuideCategory(kind), word);
}

// The vacuum guide is chosen by the resource URL, matched without regard to case, as VACUUM2,
// Vacuum-1 and vacuum.JS show. Only the first qualifying resource yields a guide, and it has four
// steps.
TEST(Guides, VacuumGuideComesFromTheFirstResourceNotSkipped) {
  struct Case {
    const char* name;
    std::vector<Resource> resources;
    std::string evidence; // empty when no vacuum guide is wanted
  };
  // Cases, in order: a .JS script with no element names is skipped, but a .css resource with none
  // is accepted and comes before the later VACUUM2 script. A resource whose file does not exist
  // still qualifies, as Vacuum-1 shows. Several matches give only one guide. A lone skipped
  // resource gives nothing. An element named vacuum-card on a URL without "vacuum" gives nothing.
  const std::vector<Case> cases{
      {"ScriptWithoutElementsIsSkipped",
       {resource("/local/vacuum.JS", "vacuum.JS", true),
        resource("/local/vacuum-card.css?x", "vacuum-card.css", true),
        resource("/local/VACUUM2.js", "v2.js", true, {"v2"})},
       "Recurso registrado: /local/vacuum-card.css?x"},
      {"OnlyOneGuideForSeveral",
       {resource("/local/a.js", "a.js", true, {"a"}),
        resource("/local/Vacuum-1.js", "v1.js", false, {"x"}),
        resource("/local/vacuum-2.js", "v2.js", true, {"y"})},
       "Recurso registrado: /local/Vacuum-1.js"},
      {"AllSkipped", {resource("/local/vacuum.js", "vacuum.js", true)}, ""},
      {"NoVacuumURL", {resource("/local/card.js", "card.js", true, {"vacuum-card"})}, ""},
  };
  for (const Case& c : cases) {
    Snapshot s;
    s.Resources = c.resources;
    const std::vector<ManualCheck> g = extendedManualChecks(s);
    if (c.evidence.empty()) {
      EXPECT_TRUE(g.empty()) << c.name;
    } else {
      // ASSERT ends this iteration before g[0] is read when the size is wrong.
      ASSERT_EQ(g.size(), 1u) << c.name;
      EXPECT_EQ(g[0].Evidence, c.evidence) << c.name;
      EXPECT_EQ(g[0].Steps.size(), 4u) << c.name;
    }
  }
}

// With no vacuum guide, the Telegram guide takes the first ID, v3_1. The reference that mentions
// hacs is not counted, so one match in one file gives "1 coincidencias textuales en 1 archivos…",
// with the plural kept even for one.
TEST(Guides, TelegramGuideIsFirstWithoutVacuumGuide) {
  Snapshot s;
  s.References = {{"plantilla integration_entities('hacs')", "t.yaml", 1},
                  {"notify.telegram", "a.yaml", 2}};
  const std::vector<ManualCheck> g = extendedManualChecks(s);
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0].ID, "v3_1");
  EXPECT_EQ(g[0].Evidence.substr(0, 32), "1 coincidencias textuales en 1 a");

  // The match is case-sensitive: "Notify.telegram" yields no match, and so no guide at all.
  s.References = {{"Notify.telegram", "a.yaml", 2}};
  EXPECT_TRUE(extendedManualChecks(s).empty());
}

} // namespace

} // namespace corvanto
