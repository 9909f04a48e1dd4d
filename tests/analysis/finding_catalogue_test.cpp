// The catalogue of findings: how details fill its patterns, and the exact texts of every finding
// of the report, pinned here once per group so the rule tests can check codes and details only.
#include "analysis/finding_catalogue.h"

#include <gtest/gtest.h>

#include "report_testing.h"

namespace corvanto {

namespace {

// A test entry that uses its three placeholders in every text, including the code, and out of
// numeric order. Arguments go to placeholders by number, not by where they first appear. ("temas",
// "dark.yaml", "2") gives the code SAMPLE_temas, the title "dark.yaml en temas", the detail "Hay
// 2: dark.yaml." and the action "Revisa temas.". The field order is code, level, title, detail,
// action, while Finding lists level first.
constexpr FindingEntry kSample{"SAMPLE_{1}", Level::Warning, "{2} en {1}", "Hay {3}: {2}.",
                               "Revisa {1}."};
// An entry with no placeholders and an empty action; makeFinding then takes no arguments and
// copies every text unchanged.
constexpr FindingEntry kFixed{"FIXED", Level::Ok, "Todo bien", "Sin detalles.", ""};
// Uses {1} and {3} but leaves out {2}, a gap that detailCount reports as -1.
constexpr FindingEntry kSkipsOne{"SKIPS", Level::Info, "{1}", "{3}", ""};

TEST(FindingCatalogue, DetailsFillTheirPlaceholdersWhereverTheyStand) {
  EXPECT_EQ(makeFinding<kSample>("temas", "dark.yaml", "2"),
            (Finding{Level::Warning, "SAMPLE_temas", "dark.yaml en temas", "Hay 2: dark.yaml.",
                     "Revisa temas."}));
  EXPECT_EQ(makeFinding<kFixed>(), (Finding{Level::Ok, "FIXED", "Todo bien", "Sin detalles.", ""}));
}

// Filling is a single pass over the entry's own text. A detail that reads "{2}" is inserted at {1}
// and left as it is, rather than being replaced in turn by the second detail. Shapes that are not
// placeholders, such as {x}, a number beyond the entry's own ({10}) or a lone '{', pass through
// untouched.
TEST(FindingCatalogue, DetailsAreInsertedAsTheyAre) {
  // A name that looks like a placeholder is never filled in turn; braces of other shapes stay.
  EXPECT_EQ(makeFinding<kSample>("{2}", "{x} {10} {", "{3}"),
            (Finding{Level::Warning, "SAMPLE_{2}", "{x} {10} { en {2}", "Hay {3}: {x} {10} {.",
                     "Revisa {2}."}));
}

// detailCount is n when the placeholders used across the code, title, detail and action are
// exactly 1 to n. It is 0 when there are none and -1 when a number is skipped.
TEST(FindingCatalogue, DetailCountFollowsThePlaceholders) {
  EXPECT_EQ(detailCount(kSample), 3);
  EXPECT_EQ(detailCount(kFixed), 0);
  EXPECT_EQ(detailCount(kSkipsOne), -1) << "a finding that skips a number never compiles";
  EXPECT_EQ(detailCount(kMissingBefore), 2) << "the code's placeholder counts too";
  // kDuplicateCustomElement takes the URL pair and the element name. kDuplicateVacuumCard shares
  // its code, DUPLICATE_CUSTOM_ELEMENT, with a fixed title, so the URL pair is its only detail.
  EXPECT_EQ(detailCount(kDuplicateCustomElement), 2);
  EXPECT_EQ(detailCount(kDuplicateVacuumCard), 1) << "the vacuum title names no element";
}

// clang-format off
// The current folder, the comparison with the before-inventory and the scan as a whole.
TEST(FindingTexts, TextsOfTheFolderComparisonAndScanFindings) {
  // The argument values repeat those the comparison tests use, such as "uno: x; dos" from
  // ReadErrorsJoined, "/hacsfiles/c2/c.js" and ("e1", "hue"). The texts shown here are therefore
  // the ones those tests produce when they check codes and details only. Entries with no
  // placeholder take no arguments at all.
  const std::vector<Finding> findings{
      makeFinding<kNoStorage>(),
      makeFinding<kReadErrors>("uno: x; dos"),
      makeFinding<kOldHacsEntry>(),
      makeFinding<kMarketplaceEntry>(),
      makeFinding<kMarketplaceEntryUnknown>(),
      makeFinding<kOldHacsFolder>(),
      makeFinding<kMissingResource>("/hacsfiles/c2/c.js"),
      makeFinding<kManyMissingResources>("1"),
      makeFinding<kResourceFiles>("2"),
      makeFinding<kResourcesUnknown>(),
      makeFinding<kRepairsManual>(),
      makeFinding<kLegacyScripts>("apps", "3"),
      makeFinding<kMissingBefore>("temas", "dark/a.yaml"),
      makeFinding<kJsFileChanged>("card/z.js"),
      makeFinding<kEntryMissing>("e1", "hue"),
      makeFinding<kUpdatesCompared>("2", "1"),
      makeFinding<kBaselinePartial>(),
      makeFinding<kNoBaseline>(),
      makeFinding<kScanIncomplete>("120 archivos YAML examinados; lectura parcial o límite de archivos alcanzado"),
      makeFinding<kIdentityUnverified>(),
  };
  // listing prints each finding as its level and code, then the title, the detail and the action.
  // The action line is left out when the action is empty, as for MARKETPLACE_ENTRY,
  // UPDATES_COMPARED and BASELINE_PARTIAL. Findings are separated by one blank line, with none
  // after the last. Levels are printed in lowercase, and details such as the count "1" or the path
  // "card/z.js" appear exactly as passed, even as a whole detail line.
  EXPECT_EQ(listing(findings), R"txt(warning NO_STORAGE
No se encuentra .storage
La carpeta no incluye los archivos internos de Home Assistant; es una auditoría muy parcial.
Selecciona la raíz de configuración completa (con archivos ocultos).

warning READ_ERRORS
Archivos internos no legibles
uno: x; dos
Comprueba los permisos y que la copia no esté incompleta.

warning OLD_HACS_ENTRY
La entrada anterior de HACS sigue registrada
La configuración conserva una entrada con dominio hacs.
Comprueba Marketplace y Reparaciones; no modifiques manualmente .storage.

ok MARKETPLACE_ENTRY
Marketplace consta en el registro
Se ha localizado una entrada persistente del dominio marketplace.

info MARKETPLACE_ENTRY_UNKNOWN
No se ve una entrada persistente de Marketplace
Al formar parte de Home Assistant, la falta de esta entrada no demuestra ningún error.
Comprueba en Ajustes que Marketplace se abre correctamente.

warning OLD_HACS_FOLDER
Permanece custom_components/hacs
La carpeta de la integración antigua sigue presente.
Consulta registros y documentación de migración antes de tocar archivos.

error MISSING_RESOURCE
Recurso de dashboard sin archivo
/hacsfiles/c2/c.js
Comprueba el recurso; no cambies rutas que ya funcionan.

warning MANY_MISSING_RESOURCES
Más recursos de dashboard ausentes
Hay otros 1 recursos sin archivo.
Consulta el listado de recursos de Home Assistant.

ok RESOURCE_FILES
Archivos de recursos presentes
Se localizaron 2 referencias de recursos locales y sus archivos están presentes; no se han comprobado todos los recursos ni su presentación.
Comprueba igualmente que las tarjetas se rendericen correctamente.

info RESOURCES_UNKNOWN
No se identificaron recursos comunitarios
La búsqueda no incluye todos los YAML externos ni recursos dinámicos.
Abre tus dashboards y comprueba las tarjetas personalizadas.

info REPAIRS_MANUAL
Revisar reparaciones en Home Assistant
No se han encontrado avisos relacionados en el registro persistente; puede haber avisos que no estén ahí.
Abre Ajustes → Sistema → Reparaciones.

info LEGACY_SCRIPTS
Código Python en apps
Se localizaron 3 archivos .py. No se puede determinar si los instaló HACS.
Si venían de HACS, revisa su nuevo mecanismo de actualización.

error MISSING_BEFORE_temas
No se encuentra temas anterior: dark/a.yaml
El elemento figuraba en la captura anterior pero no aparece ahora.
Revisa si se eliminó voluntariamente; si no, investiga la migración sin reinstalar a ciegas.

warning JS_FILE_CHANGED
Archivo JS anterior no localizado
card/z.js
Puede haberse renombrado o sustituido en una actualización; revisa la tarjeta.

warning ENTRY_MISSING
Entrada anterior no localizada
e1 (hue)
Verifica si la integración se ha reconfigurado o eliminado intencionadamente.

info UPDATES_COMPARED
Entidades de actualización comparadas
Entidades update habilitadas antes: 2. Después: 1. Los IDs faltantes se enumeran cuando los hay.

info BASELINE_PARTIAL
La captura anterior carecía de .storage
No se puede garantizar que se hayan conservado las entidades o entradas anteriores.

info NO_BASELINE
Sin inventario anterior
Se revisó el estado actual, pero no es posible determinar qué archivos o entidades faltaban antes de migrar.
Para otra actualización, guarda primero una captura ANTES.

warning SCAN_INCOMPLETE
Lectura parcial de referencias
120 archivos YAML examinados; lectura parcial o límite de archivos alcanzado
Comprueba los permisos y el tamaño de los archivos; el análisis no es completo.

warning IDENTITY_UNVERIFIED
Identidad de la instalación no verificable
Falta la huella en una de las capturas; la comparación es orientativa y no está validada.
Confirma manualmente que ambas capturas corresponden a la misma instalación.
)txt");
}

// Components, entities, repositories, repairs, YAML references and log signals.
TEST(FindingTexts, TextsOfTheExtendedRuleFindings) {
  // Details are inserted verbatim, with no case change or validation. "Update.HACS_Update" keeps
  // its capitals, "0" is accepted as an Airzone count, and the classification label of
  // kNonIntegrationFolder is printed as given after "Clasificación:". kTelegramObsoleteNotify
  // takes a count and a list already joined by the caller, to which the pattern adds only a final
  // period.
  const std::vector<Finding> findings{
      makeFinding<kComponentStructureUnclear>("Alpha"),
      makeFinding<kComponentConfiguredIncomplete>("x"),
      makeFinding<kNonIntegrationFolder>("c", "carpeta_no_identificada_como_integracion"),
      makeFinding<kPriorActiveComponentMissing>("gone"),
      makeFinding<kPriorResidueDisappeared>("odd"),
      makeFinding<kExpectedHacsEntityRemoved>("Update.HACS_Update"),
      makeFinding<kEntityRenamedMatch>("update.old", "update.new"),
      makeFinding<kEntityMigrationUncertain>("update.a"),
      makeFinding<kRepositoryNamesUnavailable>(),
      makeFinding<kRepositoryMarkedRemoved>("owner/b", "marketplace.repositories"),
      makeFinding<kRepairsStoredNotLive>("2"),
      makeFinding<kMarketplaceRepairsReview>("3"),
      makeFinding<kTelegramObsoleteNotify>("2", "a.yaml:3, b.yaml:1"),
      makeFinding<kTelegramLegacyPlatform>("2"),
      makeFinding<kHacsTemplateReferences>("1"),
      makeFinding<kRuntimeAirzoneFailure>("0"),
      makeFinding<kRuntimeTelegramFailure>("5"),
      makeFinding<kRuntimeVacuumDuplicate>("2"),
  };
  // Titles that carry a name put it after a colon, as in "Revisar estructura: Alpha". The level
  // differs by rule. RUNTIME_TELEGRAM_FAILURE and RUNTIME_VACUUM_DUPLICATE are errors, while
  // RUNTIME_AIRZONE_FAILURE and the Telegram YAML findings are warnings. NON_INTEGRATION_FOLDER,
  // PRIOR_RESIDUE_DISAPPEARED, EXPECTED_HACS_ENTITY_REMOVED, ENTITY_RENAMED_MATCH,
  // REPOSITORY_NAMES_UNAVAILABLE and REPAIRS_STORED_NOT_LIVE are info.
  EXPECT_EQ(listing(findings), R"txt(warning COMPONENT_STRUCTURE_UNCLEAR
Revisar estructura: Alpha
Los archivos de la carpeta no coinciden claramente con una integración activa.
Comprobar su manifest, origen y uso antes de editar.

warning COMPONENT_CONFIGURED_INCOMPLETE
Integración configurada con archivos incompletos: x
Hay una entrada configurada pero faltan archivos básicos válidos de la integración.
Revisar Integraciones y Registros; no borrar la carpeta sin diagnóstico.

info NON_INTEGRATION_FOLDER
Carpeta no identificada como integración activa: c
Clasificación: carpeta_no_identificada_como_integracion. Su presencia no demuestra una integración averiada.
Verificar procedencia y dependencias; no eliminar automáticamente.

warning PRIOR_ACTIVE_COMPONENT_MISSING
Integración que estaba antes y ya no aparece: gone
El inventario anterior contenía una integración con estructura válida. Ahora no se localiza su carpeta; aún no está demostrado que sus funciones hayan fallado.
Revisar integración, entidades, registros y posible cambio intencional antes de reinstalar.

info PRIOR_RESIDUE_DISAPPEARED
Carpeta antigua desaparecida: odd
La carpeta anterior no cumplía los requisitos mínimos de integración; podría ser un resto de instalación.
No considerarla avería sin encontrar dependencias activas.

info EXPECTED_HACS_ENTITY_REMOVED
Entidad heredada retirada como parte del cambio: Update.HACS_Update
Es una entidad general de HACS cuya desaparición es esperable con Marketplace.
No intentar recuperarla sin comprobar primero que la función equivalente existe.

info ENTITY_RENAMED_MATCH
Posible cambio de identificador: update.old
La huella de identidad coincide con update.new.
Revisar automatizaciones que utilicen el identificador anterior.

warning ENTITY_MIGRATION_UNCERTAIN
Identificador anterior no localizado: update.a
No es posible afirmar si ha cambiado de nombre, ha sido retirado voluntariamente o ha perdido funcionalidad.
Buscar la actualización por el nombre del repositorio dentro de Marketplace.

info REPOSITORY_NAMES_UNAVAILABLE
Repositorios: identidad no verificable en almacenamiento
No se han encontrado metadatos de repositorios con nombres o identificadores reconocibles en los archivos accesibles; no se inventan nombres a partir de números.
Abre Marketplace → repositorios instalados y retirados. Contrasta sus nombres y actualizaciones manualmente.

warning REPOSITORY_MARKED_REMOVED
Repositorio señalado como retirado: owner/b
Indicio de retirada en registros locales: marketplace.repositories. Puede ser histórico o estar ignorado; no demuestra que el código haya dejado de funcionar.
Abrir Marketplace, revisar la ficha de este repositorio y las alternativas antes de desinstalar.

info REPAIRS_STORED_NOT_LIVE
Registro de reparaciones: solo contexto
Existen 2 registros persistentes accesibles. No son necesariamente reparaciones vigentes ni coinciden con el contador de la interfaz; pueden incluir avisos ignorados o históricos.
Consulta en Home Assistant → Ajustes → Sistema → Reparaciones los avisos realmente pendientes.

warning MARKETPLACE_REPAIRS_REVIEW
Marketplace: 3 referencias sin identificar
El fichero local incluye referencias adicionales que no se han podido relacionar con un repositorio concreto.
Comprueba las reparaciones visibles antes de actuar.

warning TELEGRAM_OBSOLETE_NOTIFY
Referencias a notify.telegram por revisar
Se han detectado 2 referencias al servicio antiguo en los YAML accesibles. Ejemplos: a.yaml:3, b.yaml:1.
Identificar destinatarios y formatos de cada aviso, migrar a la acción actual de Telegram bot y probar mensajes representativos. No reemplazar masivamente ni compartir tokens.

warning TELEGRAM_LEGACY_PLATFORM
Configuración YAML antigua de Telegram
Se han localizado 2 posibles definiciones 'platform: telegram'.
Verificar la reparación en Home Assistant y migrar solo cuando la nueva entidad esté probada.

warning HACS_TEMPLATE_REFERENCES
Plantillas que hacen referencia a HACS
Se han encontrado 1 referencias a integration_entities('hacs').
Evaluar cambio a marketplace cuando la plantilla realmente dependa de esa integración.

warning RUNTIME_AIRZONE_FAILURE
Errores de Airzone detectados
Se encontraron 0 mensajes de error de Airzone Cloud en el registro accesible. No se puede atribuir a Marketplace sin más pruebas.
Investigar conectividad y trazas de climatización por separado.

error RUNTIME_TELEGRAM_FAILURE
Fallo de ejecución de Telegram en registro
Hay 5 coincidencias de la acción inexistente notify.telegram en home-assistant.log.
Revisar trazas de automatización y reparar antes de depender de esas notificaciones.

error RUNTIME_VACUUM_DUPLICATE
Tarjeta vacuum-card: registro duplicado detectado
Se encontraron 2 errores de registro duplicado en los logs accesibles.
Comprobar recursos duplicados y paneles; conservar respaldo antes de eliminar cualquier referencia.
)txt");
}

// Resources that may be loaded twice.
TEST(FindingTexts, TextsOfTheDuplicateResourceFindings) {
  // The caller joins each URL pair with " y "; the entry only inserts the pair. In
  // kPossibleDuplicateScript the shared name is a separate second detail. Here it is passed in
  // lowercase, while the URLs keep their own mixed case, so any normalising of the name happens
  // before makeFinding.
  const std::vector<Finding> findings{
      makeFinding<kDuplicateCustomElement>("/local/a/y.js y /local/b/x.js", "my-card"),
      makeFinding<kDuplicateVacuumCard>("/local/a/vacuum-card.js y /local/vacuum-card.js"),
      makeFinding<kPossibleDuplicateScript>("/local/one/Card.js y /local/two/card.JS", "card.js"),
      makeFinding<kIdenticalJsResources>("/local/a.js y /local/b.js"),
  };
  // Both DUPLICATE_CUSTOM_ELEMENT variants start the detail with the URL pair and follow it with a
  // fixed sentence. POSSIBLE_DUPLICATE_SCRIPT and IDENTICAL_JS_RESOURCES use the pair alone as the
  // detail line. Only POSSIBLE_DUPLICATE_SCRIPT is info; the others are warnings.
  EXPECT_EQ(listing(findings), R"txt(warning DUPLICATE_CUSTOM_ELEMENT
Posible doble carga de JavaScript (elemento «my-card»)
/local/a/y.js y /local/b/x.js. La coincidencia de registro indica un posible conflicto, no confirma por sí sola un error visible.
Abre el panel donde aparece la tarjeta y comprueba la consola del navegador; conserva solo el recurso compatible si realmente se confirma la duplicación.

warning DUPLICATE_CUSTOM_ELEMENT
Vacuum Card: dos recursos JS registrados
/local/a/vacuum-card.js y /local/vacuum-card.js. La coincidencia de registro indica un posible conflicto, no confirma por sí sola un error visible.
Abre el panel donde aparece la tarjeta y comprueba la consola del navegador; conserva solo el recurso compatible si realmente se confirma la duplicación.

info POSSIBLE_DUPLICATE_SCRIPT
Archivos de recurso con el mismo nombre: card.js
/local/one/Card.js y /local/two/card.JS
No es evidencia de fallo; comprobar si los dos scripts se cargan simultáneamente.

warning IDENTICAL_JS_RESOURCES
Recursos JS idénticos registrados dos veces
/local/a.js y /local/b.js
Comprobar el uso en los dashboards antes de retirar un recurso; duplicado no implica automáticamente fallo.
)txt");
}

// The same findings when their condition already held before the update: a title that says so,
// the mark for the report file, and never more than a warning.
TEST(FindingTexts, TextsOfTheFindingsThatWereAlreadyThereBefore) {
  // Each already-before entry takes the same details as its base entry and keeps the base code. A
  // report therefore tells them apart only by the AlreadyBefore flag, the title suffix and, where
  // the base was an error, the level.
  const std::vector<Finding> findings{
      makeFinding<kMissingResourceBefore>("/local/community/c/c.js"),
      makeFinding<kComponentStructureUnclearBefore>("x"),
      makeFinding<kComponentConfiguredIncompleteBefore>("y"),
      makeFinding<kRepositoryMarkedRemovedBefore>("o/n", "hacs.repositories"),
      makeFinding<kRuntimeAirzoneFailureBefore>("2"),
      makeFinding<kRuntimeTelegramFailureBefore>("3"),
      makeFinding<kRuntimeVacuumDuplicateBefore>("4"),
      makeFinding<kDuplicateCustomElementBefore>("/local/a.js y /local/b.js", "my-card"),
      makeFinding<kDuplicateVacuumCardBefore>("/local/a/vacuum-card.js y /local/vacuum-card.js"),
      makeFinding<kIdenticalJsResourcesBefore>("/local/a.js y /local/b.js"),
  };
  // Checked one by one, so a failure names the offending code.
  for (const Finding& f : findings) {
    EXPECT_TRUE(f.AlreadyBefore) << f.Code;
    // Base entries at error level, namely MISSING_RESOURCE, RUNTIME_TELEGRAM_FAILURE and
    // RUNTIME_VACUUM_DUPLICATE, drop to warning here; the rest were already warnings.
    EXPECT_EQ(f.Level, Level::Warning) << f.Code;
  }
  // A base entry leaves AlreadyBefore false, so the flag comes from the entry rather than from the
  // details.
  EXPECT_FALSE(makeFinding<kMissingResource>("/x").AlreadyBefore);
  // Details and actions match the base texts line for line; only the level and the title suffix
  // differ. The suffix wording follows the rule: "ya faltaba", "ya estaba así", "ya estaba
  // señalado", "ya aparecía(n)" or "ya ocurría".
  EXPECT_EQ(listing(findings), R"txt(warning MISSING_RESOURCE
Recurso de dashboard sin archivo (ya faltaba antes de actualizar)
/local/community/c/c.js
Comprueba el recurso; no cambies rutas que ya funcionan.

warning COMPONENT_STRUCTURE_UNCLEAR
Revisar estructura: x (ya estaba así antes de actualizar)
Los archivos de la carpeta no coinciden claramente con una integración activa.
Comprobar su manifest, origen y uso antes de editar.

warning COMPONENT_CONFIGURED_INCOMPLETE
Integración configurada con archivos incompletos: y (ya estaba así antes de actualizar)
Hay una entrada configurada pero faltan archivos básicos válidos de la integración.
Revisar Integraciones y Registros; no borrar la carpeta sin diagnóstico.

warning REPOSITORY_MARKED_REMOVED
Repositorio señalado como retirado: o/n (ya estaba señalado antes de actualizar)
Indicio de retirada en registros locales: hacs.repositories. Puede ser histórico o estar ignorado; no demuestra que el código haya dejado de funcionar.
Abrir Marketplace, revisar la ficha de este repositorio y las alternativas antes de desinstalar.

warning RUNTIME_AIRZONE_FAILURE
Errores de Airzone detectados (ya aparecían antes de actualizar)
Se encontraron 2 mensajes de error de Airzone Cloud en el registro accesible. No se puede atribuir a Marketplace sin más pruebas.
Investigar conectividad y trazas de climatización por separado.

warning RUNTIME_TELEGRAM_FAILURE
Fallo de ejecución de Telegram en registro (ya aparecía antes de actualizar)
Hay 3 coincidencias de la acción inexistente notify.telegram en home-assistant.log.
Revisar trazas de automatización y reparar antes de depender de esas notificaciones.

warning RUNTIME_VACUUM_DUPLICATE
Tarjeta vacuum-card: registro duplicado detectado (ya aparecía antes de actualizar)
Se encontraron 4 errores de registro duplicado en los logs accesibles.
Comprobar recursos duplicados y paneles; conservar respaldo antes de eliminar cualquier referencia.

warning DUPLICATE_CUSTOM_ELEMENT
Posible doble carga de JavaScript (elemento «my-card») (ya ocurría antes de actualizar)
/local/a.js y /local/b.js. La coincidencia de registro indica un posible conflicto, no confirma por sí sola un error visible.
Abre el panel donde aparece la tarjeta y comprueba la consola del navegador; conserva solo el recurso compatible si realmente se confirma la duplicación.

warning DUPLICATE_CUSTOM_ELEMENT
Vacuum Card: dos recursos JS registrados (ya ocurría antes de actualizar)
/local/a/vacuum-card.js y /local/vacuum-card.js. La coincidencia de registro indica un posible conflicto, no confirma por sí sola un error visible.
Abre el panel donde aparece la tarjeta y comprueba la consola del navegador; conserva solo el recurso compatible si realmente se confirma la duplicación.

warning IDENTICAL_JS_RESOURCES
Recursos JS idénticos registrados dos veces (ya ocurría antes de actualizar)
/local/a.js y /local/b.js
Comprobar el uso en los dashboards antes de retirar un recurso; duplicado no implica automáticamente fallo.
)txt");
}

// Findings and variants for what real folders hold beyond the first reading: resources loaded
// from YAML, notices of the move, legacy script folders and the update entities compared.
TEST(FindingTexts, TextsOfYamlResourcesNoticesLegacyFoldersAndUpdates) {
  // kHacsfilesInYaml uses its old URL in both title and detail, and its file name in both detail
  // and action. kLegacyScriptsEmpty and kLegacyScriptsFromStore share the code LEGACY_SCRIPTS with
  // kLegacyScripts. The third detail of kUpdatesComparedMissing is the ID list as passed; the
  // comparison test appends " y 5 más" to it before the call.
  const std::vector<Finding> findings{
      makeFinding<kHacsfilesInYaml>("/hacsfiles/card-mod/card-mod.js", "packages/estilo.yaml", "/local/community/card-mod/card-mod.js"),
      makeFinding<kMarketplaceRepairNotices>("appdaemon_not_supported, restart_required_1"),
      makeFinding<kLegacyScriptsEmpty>("apps"),
      makeFinding<kLegacyScriptsFromStore>("python_scripts", "2", "o/luces"),
      makeFinding<kUpdatesComparedMissing>("40", "39", "update.x"),
  };
  // The empty-folder variant of LEGACY_SCRIPTS has no action line. UPDATES_COMPARED keeps the same
  // title in both of its variants; only the detail says whether IDs are listed, and the list is
  // closed with a period added by the pattern.
  EXPECT_EQ(listing(findings), R"txt(warning HACSFILES_URL_IN_YAML
Recurso cargado desde YAML con la ruta antigua: /hacsfiles/card-mod/card-mod.js
packages/estilo.yaml declara /hacsfiles/card-mod/card-mod.js. Desde el cambio a Marketplace, Home Assistant ya no sirve /hacsfiles/, así que esa tarjeta deja de cargarse.
Cambia en packages/estilo.yaml la URL a /local/community/card-mod/card-mod.js y recarga el navegador.

info MARKETPLACE_REPAIR_NOTICES
Marketplace: avisos de reparación sin repositorio
Avisos registrados: appdaemon_not_supported, restart_required_1. Son avisos propios del cambio (funciones no admitidas, reinicio pendiente, recursos de dashboard heredados), no repositorios retirados.
Léelos en Ajustes → Sistema → Reparaciones y sigue sus indicaciones.

info LEGACY_SCRIPTS
Código Python en apps
La carpeta existe, pero no contiene archivos .py.

info LEGACY_SCRIPTS
Código Python en python_scripts
Se localizaron 2 archivos .py. La tienda los registra como instalados desde: o/luces.
Revisa en Marketplace cómo se actualizan a partir de ahora.

info UPDATES_COMPARED
Entidades de actualización comparadas
Entidades update habilitadas antes: 40. Después: 39. IDs faltantes: update.x.
)txt");
}
// clang-format on

} // namespace

} // namespace corvanto
