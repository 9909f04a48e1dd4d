// The catalogue of findings: every finding the analysis can produce, with its code, level and
// texts, defined once here. Rules decide when a finding applies and supply only its details (the
// names, counts and paths that stand in its texts).
#pragma once

#include <bit>
#include <initializer_list>
#include <string_view>

#include "analysis/report.h"

namespace corvanto {

// One kind of finding. The code, title, detail and action are patterns: "{1}" to "{9}" stand for
// the details the rule supplies, in that order; every other character is copied as it is. An
// empty action gives a finding without one.
struct FindingEntry {
  std::string_view Code;
  corvanto::Level Level = corvanto::Level::Info;
  std::string_view Title;
  std::string_view Detail;
  std::string_view Action;
  // The condition already held before the update: the finding is marked so in the report.
  bool AlreadyBefore = false;
};

// The same finding under another title.
constexpr FindingEntry withTitle(FindingEntry entry, std::string_view title) {
  entry.Title = title;
  return entry;
}

// The same finding when its condition already held in the before-inventory: marked, under a title
// that says so, and at most at `level` (a problem the update did not cause is something to review,
// not an incident of the update).
constexpr FindingEntry alreadyBefore(FindingEntry entry, corvanto::Level level,
                                     std::string_view title) {
  entry.Level = level;
  entry.Title = title;
  entry.AlreadyBefore = true;
  return entry;
}

// Texts stay whole on one line each, so a search for a sentence finds the line that makes it.
// clang-format off

// The current state of the folder (the comparison stage, in its order).
inline constexpr FindingEntry kNoStorage{"NO_STORAGE", Level::Warning, "No se encuentra .storage", "La carpeta no incluye los archivos internos de Home Assistant; es una auditoría muy parcial.", "Selecciona la raíz de configuración completa (con archivos ocultos)."};
// {1}: the read errors, joined.
inline constexpr FindingEntry kReadErrors{"READ_ERRORS", Level::Warning, "Archivos internos no legibles", "{1}", "Comprueba los permisos y que la copia no esté incompleta."};
inline constexpr FindingEntry kOldHacsEntry{"OLD_HACS_ENTRY", Level::Warning, "La entrada anterior de HACS sigue registrada", "La configuración conserva una entrada con dominio hacs.", "Comprueba Marketplace y Reparaciones; no modifiques manualmente .storage."};
inline constexpr FindingEntry kMarketplaceEntry{"MARKETPLACE_ENTRY", Level::Ok, "Marketplace consta en el registro", "Se ha localizado una entrada persistente del dominio marketplace.", ""};
inline constexpr FindingEntry kMarketplaceEntryUnknown{"MARKETPLACE_ENTRY_UNKNOWN", Level::Info, "No se ve una entrada persistente de Marketplace", "Al formar parte de Home Assistant, la falta de esta entrada no demuestra ningún error.", "Comprueba en Ajustes que Marketplace se abre correctamente."};
inline constexpr FindingEntry kOldHacsFolder{"OLD_HACS_FOLDER", Level::Warning, "Permanece custom_components/hacs", "La carpeta de la integración antigua sigue presente.", "Consulta registros y documentación de migración antes de tocar archivos."};
// {1}: the resource's URL.
inline constexpr FindingEntry kMissingResource{"MISSING_RESOURCE", Level::Error, "Recurso de dashboard sin archivo", "{1}", "Comprueba el recurso; no cambies rutas que ya funcionan."};
// The same when the before-inventory already lacked that file.
inline constexpr FindingEntry kMissingResourceBefore = alreadyBefore(kMissingResource, Level::Warning, "Recurso de dashboard sin archivo (ya faltaba antes de actualizar)");
// {1}: how many missing resources have no finding of their own.
inline constexpr FindingEntry kManyMissingResources{"MANY_MISSING_RESOURCES", Level::Warning, "Más recursos de dashboard ausentes", "Hay otros {1} recursos sin archivo.", "Consulta el listado de recursos de Home Assistant."};
// {1}: the number of resources.
inline constexpr FindingEntry kResourceFiles{"RESOURCE_FILES", Level::Ok, "Archivos de recursos presentes", "Se localizaron {1} referencias de recursos locales y sus archivos están presentes; no se han comprobado todos los recursos ni su presentación.", "Comprueba igualmente que las tarjetas se rendericen correctamente."};
inline constexpr FindingEntry kResourcesUnknown{"RESOURCES_UNKNOWN", Level::Info, "No se identificaron recursos comunitarios", "La búsqueda no incluye todos los YAML externos ni recursos dinámicos.", "Abre tus dashboards y comprueba las tarjetas personalizadas."};
inline constexpr FindingEntry kRepairsManual{"REPAIRS_MANUAL", Level::Info, "Revisar reparaciones en Home Assistant", "No se han encontrado avisos relacionados en el registro persistente; puede haber avisos que no estén ahí.", "Abre Ajustes → Sistema → Reparaciones."};
// {1}: the legacy folder; {2}: its number of Python files.
inline constexpr FindingEntry kLegacyScripts{"LEGACY_SCRIPTS", Level::Info, "Código Python en {1}", "Se localizaron {2} archivos .py. No se puede determinar si los instaló HACS.", "Si venían de HACS, revisa su nuevo mecanismo de actualización."};
// The same when the folder holds no Python file. {1}: the legacy folder.
inline constexpr FindingEntry kLegacyScriptsEmpty{"LEGACY_SCRIPTS", Level::Info, "Código Python en {1}", "La carpeta existe, pero no contiene archivos .py.", ""};
// The same when the store lists installed repositories of the folder's kind. {3}: their names.
inline constexpr FindingEntry kLegacyScriptsFromStore{"LEGACY_SCRIPTS", Level::Info, "Código Python en {1}", "Se localizaron {2} archivos .py. La tienda los registra como instalados desde: {3}.", "Revisa en Marketplace cómo se actualizan a partir de ahora."};

// The comparison with the before-inventory (the comparison stage, in its order).
// {1}: the kind word ("tarjetas", "temas", "plantillas"); {2}: the name that is gone.
inline constexpr FindingEntry kMissingBefore{"MISSING_BEFORE_{1}", Level::Error, "No se encuentra {1} anterior: {2}", "El elemento figuraba en la captura anterior pero no aparece ahora.", "Revisa si se eliminó voluntariamente; si no, investiga la migración sin reinstalar a ciegas."};
// {1}: the card folder and file, as "folder/file".
inline constexpr FindingEntry kJsFileChanged{"JS_FILE_CHANGED", Level::Warning, "Archivo JS anterior no localizado", "{1}", "Puede haberse renombrado o sustituido en una actualización; revisa la tarjeta."};
// {1}: the entry ID; {2}: its domain.
inline constexpr FindingEntry kEntryMissing{"ENTRY_MISSING", Level::Warning, "Entrada anterior no localizada", "{1} ({2})", "Verifica si la integración se ha reconfigurado o eliminado intencionadamente."};
// {1}, {2}: the enabled store update entities before and after.
inline constexpr FindingEntry kUpdatesCompared{"UPDATES_COMPARED", Level::Info, "Entidades de actualización comparadas", "Entidades update habilitadas antes: {1}. Después: {2}. Los IDs faltantes se enumeran cuando los hay.", ""};
// The same when some enabled update entities of before are not enabled now. {3}: their IDs.
inline constexpr FindingEntry kUpdatesComparedMissing{"UPDATES_COMPARED", Level::Info, "Entidades de actualización comparadas", "Entidades update habilitadas antes: {1}. Después: {2}. IDs faltantes: {3}.", ""};
inline constexpr FindingEntry kBaselinePartial{"BASELINE_PARTIAL", Level::Info, "La captura anterior carecía de .storage", "No se puede garantizar que se hayan conservado las entidades o entradas anteriores.", ""};
inline constexpr FindingEntry kNoBaseline{"NO_BASELINE", Level::Info, "Sin inventario anterior", "Se revisó el estado actual, pero no es posible determinar qué archivos o entidades faltaban antes de migrar.", "Para otra actualización, guarda primero una captura ANTES."};

// The scan as a whole (the analysis).
// {1}: the scan's coverage statement.
inline constexpr FindingEntry kScanIncomplete{"SCAN_INCOMPLETE", Level::Warning, "Lectura parcial de referencias", "{1}", "Comprueba los permisos y el tamaño de los archivos; el análisis no es completo."};
inline constexpr FindingEntry kIdentityUnverified{"IDENTITY_UNVERIFIED", Level::Warning, "Identidad de la instalación no verificable", "Falta la huella en una de las capturas; la comparación es orientativa y no está validada.", "Confirma manualmente que ambas capturas corresponden a la misma instalación."};

// Component classification. {1}: the folder; {2}: its classification.
inline constexpr FindingEntry kComponentStructureUnclear{"COMPONENT_STRUCTURE_UNCLEAR", Level::Warning, "Revisar estructura: {1}", "Los archivos de la carpeta no coinciden claramente con una integración activa.", "Comprobar su manifest, origen y uso antes de editar."};
inline constexpr FindingEntry kComponentConfiguredIncomplete{"COMPONENT_CONFIGURED_INCOMPLETE", Level::Warning, "Integración configurada con archivos incompletos: {1}", "Hay una entrada configurada pero faltan archivos básicos válidos de la integración.", "Revisar Integraciones y Registros; no borrar la carpeta sin diagnóstico."};
// The same two when the folder had the same classification in the before-inventory.
inline constexpr FindingEntry kComponentStructureUnclearBefore = alreadyBefore(kComponentStructureUnclear, Level::Warning, "Revisar estructura: {1} (ya estaba así antes de actualizar)");
inline constexpr FindingEntry kComponentConfiguredIncompleteBefore = alreadyBefore(kComponentConfiguredIncomplete, Level::Warning, "Integración configurada con archivos incompletos: {1} (ya estaba así antes de actualizar)");
inline constexpr FindingEntry kNonIntegrationFolder{"NON_INTEGRATION_FOLDER", Level::Info, "Carpeta no identificada como integración activa: {1}", "Clasificación: {2}. Su presencia no demuestra una integración averiada.", "Verificar procedencia y dependencias; no eliminar automáticamente."};

// Prior components. {1}: the folder.
inline constexpr FindingEntry kPriorActiveComponentMissing{"PRIOR_ACTIVE_COMPONENT_MISSING", Level::Warning, "Integración que estaba antes y ya no aparece: {1}", "El inventario anterior contenía una integración con estructura válida. Ahora no se localiza su carpeta; aún no está demostrado que sus funciones hayan fallado.", "Revisar integración, entidades, registros y posible cambio intencional antes de reinstalar."};
inline constexpr FindingEntry kPriorResidueDisappeared{"PRIOR_RESIDUE_DISAPPEARED", Level::Info, "Carpeta antigua desaparecida: {1}", "La carpeta anterior no cumplía los requisitos mínimos de integración; podría ser un resto de instalación.", "No considerarla avería sin encontrar dependencias activas."};

// Entity migration. {1}: the entity ID that is gone; {2}: the current ID with its fingerprint.
inline constexpr FindingEntry kExpectedHacsEntityRemoved{"EXPECTED_HACS_ENTITY_REMOVED", Level::Info, "Entidad heredada retirada como parte del cambio: {1}", "Es una entidad general de HACS cuya desaparición es esperable con Marketplace.", "No intentar recuperarla sin comprobar primero que la función equivalente existe."};
inline constexpr FindingEntry kEntityRenamedMatch{"ENTITY_RENAMED_MATCH", Level::Info, "Posible cambio de identificador: {1}", "La huella de identidad coincide con {2}.", "Revisar automatizaciones que utilicen el identificador anterior."};
inline constexpr FindingEntry kEntityMigrationUncertain{"ENTITY_MIGRATION_UNCERTAIN", Level::Warning, "Identificador anterior no localizado: {1}", "No es posible afirmar si ha cambiado de nombre, ha sido retirado voluntariamente o ha perdido funcionalidad.", "Buscar la actualización por el nombre del repositorio dentro de Marketplace."};

// Repositories. {1}: the repository's name (or "ID" and its ID); {2}: where it was seen.
inline constexpr FindingEntry kRepositoryNamesUnavailable{"REPOSITORY_NAMES_UNAVAILABLE", Level::Info, "Repositorios: identidad no verificable en almacenamiento", "No se han encontrado metadatos de repositorios con nombres o identificadores reconocibles en los archivos accesibles; no se inventan nombres a partir de números.", "Abre Marketplace → repositorios instalados y retirados. Contrasta sus nombres y actualizaciones manualmente."};
inline constexpr FindingEntry kRepositoryMarkedRemoved{"REPOSITORY_MARKED_REMOVED", Level::Warning, "Repositorio señalado como retirado: {1}", "Indicio de retirada en registros locales: {2}. Puede ser histórico o estar ignorado; no demuestra que el código haya dejado de funcionar.", "Abrir Marketplace, revisar la ficha de este repositorio y las alternativas antes de desinstalar."};
// The same when the before-inventory already marked it removed.
inline constexpr FindingEntry kRepositoryMarkedRemovedBefore = alreadyBefore(kRepositoryMarkedRemoved, Level::Warning, "Repositorio señalado como retirado: {1} (ya estaba señalado antes de actualizar)");

// Repairs. {1}: the number of records.
inline constexpr FindingEntry kRepairsStoredNotLive{"REPAIRS_STORED_NOT_LIVE", Level::Info, "Registro de reparaciones: solo contexto", "Existen {1} registros persistentes accesibles. No son necesariamente reparaciones vigentes ni coinciden con el contador de la interfaz; pueden incluir avisos ignorados o históricos.", "Consulta en Home Assistant → Ajustes → Sistema → Reparaciones los avisos realmente pendientes."};
inline constexpr FindingEntry kMarketplaceRepairsReview{"MARKETPLACE_REPAIRS_REVIEW", Level::Warning, "Marketplace: {1} referencias sin identificar", "El fichero local incluye referencias adicionales que no se han podido relacionar con un repositorio concreto.", "Comprueba las reparaciones visibles antes de actuar."};
// {1}: the issue IDs of Marketplace that name no repository, joined.
inline constexpr FindingEntry kMarketplaceRepairNotices{"MARKETPLACE_REPAIR_NOTICES", Level::Info, "Marketplace: avisos de reparación sin repositorio", "Avisos registrados: {1}. Son avisos propios del cambio (funciones no admitidas, reinicio pendiente, recursos de dashboard heredados), no repositorios retirados.", "Léelos en Ajustes → Sistema → Reparaciones y sigue sus indicaciones."};

// YAML references. {1}: the number of references; {2}: the places listed as examples.
inline constexpr FindingEntry kTelegramObsoleteNotify{"TELEGRAM_OBSOLETE_NOTIFY", Level::Warning, "Referencias a notify.telegram por revisar", "Se han detectado {1} referencias al servicio antiguo en los YAML accesibles. Ejemplos: {2}.", "Identificar destinatarios y formatos de cada aviso, migrar a la acción actual de Telegram bot y probar mensajes representativos. No reemplazar masivamente ni compartir tokens."};
inline constexpr FindingEntry kTelegramLegacyPlatform{"TELEGRAM_LEGACY_PLATFORM", Level::Warning, "Configuración YAML antigua de Telegram", "Se han localizado {1} posibles definiciones 'platform: telegram'.", "Verificar la reparación en Home Assistant y migrar solo cuando la nueva entidad esté probada."};
inline constexpr FindingEntry kHacsTemplateReferences{"HACS_TEMPLATE_REFERENCES", Level::Warning, "Plantillas que hacen referencia a HACS", "Se han encontrado {1} referencias a integration_entities('hacs').", "Evaluar cambio a marketplace cuando la plantilla realmente dependa de esa integración."};

// Log signals. {1}: the number of matches.
inline constexpr FindingEntry kRuntimeAirzoneFailure{"RUNTIME_AIRZONE_FAILURE", Level::Warning, "Errores de Airzone detectados", "Se encontraron {1} mensajes de error de Airzone Cloud en el registro accesible. No se puede atribuir a Marketplace sin más pruebas.", "Investigar conectividad y trazas de climatización por separado."};
inline constexpr FindingEntry kRuntimeTelegramFailure{"RUNTIME_TELEGRAM_FAILURE", Level::Error, "Fallo de ejecución de Telegram en registro", "Hay {1} coincidencias de la acción inexistente notify.telegram en home-assistant.log.", "Revisar trazas de automatización y reparar antes de depender de esas notificaciones."};
inline constexpr FindingEntry kRuntimeVacuumDuplicate{"RUNTIME_VACUUM_DUPLICATE", Level::Error, "Tarjeta vacuum-card: registro duplicado detectado", "Se encontraron {1} errores de registro duplicado en los logs accesibles.", "Comprobar recursos duplicados y paneles; conservar respaldo antes de eliminar cualquier referencia."};
// The same three when the before-inventory's log already held the signal.
inline constexpr FindingEntry kRuntimeAirzoneFailureBefore = alreadyBefore(kRuntimeAirzoneFailure, Level::Warning, "Errores de Airzone detectados (ya aparecían antes de actualizar)");
inline constexpr FindingEntry kRuntimeTelegramFailureBefore = alreadyBefore(kRuntimeTelegramFailure, Level::Warning, "Fallo de ejecución de Telegram en registro (ya aparecía antes de actualizar)");
inline constexpr FindingEntry kRuntimeVacuumDuplicateBefore = alreadyBefore(kRuntimeVacuumDuplicate, Level::Warning, "Tarjeta vacuum-card: registro duplicado detectado (ya aparecía antes de actualizar)");

// Duplicate resources. {1}: the URLs, joined; {2}: the custom element they define.
inline constexpr FindingEntry kDuplicateCustomElement{"DUPLICATE_CUSTOM_ELEMENT", Level::Warning, "Posible doble carga de JavaScript (elemento «{2}»)", "{1}. La coincidencia de registro indica un posible conflicto, no confirma por sí sola un error visible.", "Abre el panel donde aparece la tarjeta y comprueba la consola del navegador; conserva solo el recurso compatible si realmente se confirma la duplicación."};
// The same when the URLs name the vacuum card: the title names the card, not the element.
inline constexpr FindingEntry kDuplicateVacuumCard = withTitle(kDuplicateCustomElement, "Vacuum Card: dos recursos JS registrados");
// The same two when the before-inventory's resources already defined that element twice.
inline constexpr FindingEntry kDuplicateCustomElementBefore = alreadyBefore(kDuplicateCustomElement, Level::Warning, "Posible doble carga de JavaScript (elemento «{2}») (ya ocurría antes de actualizar)");
inline constexpr FindingEntry kDuplicateVacuumCardBefore = alreadyBefore(kDuplicateCustomElement, Level::Warning, "Vacuum Card: dos recursos JS registrados (ya ocurría antes de actualizar)");
// {1}: the URLs, joined; {2}: the file name they share.
inline constexpr FindingEntry kPossibleDuplicateScript{"POSSIBLE_DUPLICATE_SCRIPT", Level::Info, "Archivos de recurso con el mismo nombre: {2}", "{1}", "No es evidencia de fallo; comprobar si los dos scripts se cargan simultáneamente."};
inline constexpr FindingEntry kIdenticalJsResources{"IDENTICAL_JS_RESOURCES", Level::Warning, "Recursos JS idénticos registrados dos veces", "{1}", "Comprobar el uso en los dashboards antes de retirar un recurso; duplicado no implica automáticamente fallo."};
// The same when the before-inventory's resources already held that content twice.
inline constexpr FindingEntry kIdenticalJsResourcesBefore = alreadyBefore(kIdenticalJsResources, Level::Warning, "Recursos JS idénticos registrados dos veces (ya ocurría antes de actualizar)");

// Resources loaded from YAML. {1}: the URL; {2}: the YAML file that declares it; {3}: the URL the
// same file has under /local/community/.
inline constexpr FindingEntry kHacsfilesInYaml{"HACSFILES_URL_IN_YAML", Level::Warning, "Recurso cargado desde YAML con la ruta antigua: {1}", "{2} declara {1}. Desde el cambio a Marketplace, Home Assistant ya no sirve /hacsfiles/, así que esa tarjeta deja de cargarse.", "Cambia en {2} la URL a {3} y recarga el navegador."};

// clang-format on

// The number n of the placeholder "{n}" that starts at `text[i]`, or 0 when none does.
constexpr int PlaceholderAt(std::string_view text, std::size_t i) {
  if (i + 2 >= text.size() || text[i] != '{' || text[i + 2] != '}') return 0;
  const char digit = text[i + 1];
  return digit >= '1' && digit <= '9' ? digit - '0' : 0;
}

// The placeholders that `text` holds, "{1}" as bit 0 to "{9}" as bit 8.
constexpr unsigned placeholdersIn(std::string_view text) {
  unsigned found = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (const int n = PlaceholderAt(text, i); n != 0) found |= 1u << (n - 1);
  }
  return found;
}

// The number of details a finding takes, or -1 when its placeholders skip a number (a detail
// that no text would show).
constexpr int detailCount(const FindingEntry& entry) {
  const unsigned found = placeholdersIn(entry.Code) | placeholdersIn(entry.Title) |
                         placeholdersIn(entry.Detail) | placeholdersIn(entry.Action);
  const int count = std::popcount(found);
  return found == (1u << count) - 1 ? count : -1;
}

// The finding of `entry` with `details` put in place of its placeholders.
Finding fillFinding(const FindingEntry& entry, std::initializer_list<std::string_view> details);

// The finding of the catalogue entry `Entry` with its details: makeFinding<kLegacyScripts>(folder,
// count). The number of details is checked against the placeholders when the rule compiles.
template <const FindingEntry& Entry, class... Details>
Finding makeFinding(const Details&... details) {
  static_assert(detailCount(Entry) == static_cast<int>(sizeof...(Details)),
                "one detail for each placeholder {1}, {2}, ... of the finding");
  return fillFinding(Entry, {std::string_view(details)...});
}

} // namespace corvanto
