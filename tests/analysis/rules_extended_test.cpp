// The extended rule groups: component classification, prior components, entity migration,
// repositories, repairs, YAML references and log signals.
#include "analysis/internal.h"

#include <functional>

#include <gtest/gtest.h>

#include "report_testing.h"

namespace corvanto {

namespace {

Component classified(const std::string& word) {
  Component c;
  c.Classification = word;
  return c;
}

Component active(const std::string& domain) {
  Component c;
  c.Manifest = true;
  c.Init = true;
  c.Domain = domain;
  return c;
}

Repository repo(const std::string& id, const std::string& name, bool removed,
                const std::string& origin = "hacs.repositories") {
  Repository r;
  r.ID = id;
  r.FullName = name;
  r.Origin = origin;
  r.Removed = removed;
  r.Installed = true;
  return r;
}

// The groups in the order the analysis runs them.
std::vector<Finding> runGroups(const Snapshot& after, const Snapshot* before) {
  std::vector<Finding> out;
  ruleComponentClassification(after, out);
  if (before != nullptr) {
    rulePriorComponents(after, *before, out);
    ruleEntityMigration(after, *before, out);
  }
  ruleRepositories(after, out);
  ruleRepairs(after, out);
  ruleYamlReferences(after, out);
  ruleLogSignals(after, out);
  return out;
}

struct Case {
  const char* name;
  bool withBefore;
  std::function<void(Snapshot& after, Snapshot& before)> setup;
  std::string code;
  std::vector<Finding> expected; // every finding of `code`, in order
};

const char* const kUnclearDetail =
    "Los archivos de la carpeta no coinciden claramente con una integración activa.";
const char* const kUnclearAction = "Comprobar su manifest, origen y uso antes de editar.";
const char* const kRemovedAction =
    "Abrir Marketplace, revisar la ficha de este repositorio y las alternativas antes de "
    "desinstalar.";

// clang-format off
const std::vector<Case>& cases() {
  static const std::vector<Case> table{
      {"UnclearStructureAscendingSkippingHacs", false, [](Snapshot& a, Snapshot&) {
         a.Components = {{"zeta", classified("requiere_revision")}, {"Alpha", classified("requiere_revision")}, {"hacs", classified("requiere_revision")}, {"ok", classified("integracion_estructura_valida")}, {"blank", {}}}; },
       "COMPONENT_STRUCTURE_UNCLEAR",
       {{"warning", "COMPONENT_STRUCTURE_UNCLEAR", "Revisar estructura: Alpha", kUnclearDetail, kUnclearAction},
        {"warning", "COMPONENT_STRUCTURE_UNCLEAR", "Revisar estructura: zeta", kUnclearDetail, kUnclearAction}}},
      {"ConfiguredIncomplete", false, [](Snapshot& a, Snapshot&) { a.Components = {{"x", classified("incompleto_con_entrada_configurada")}}; },
       "COMPONENT_CONFIGURED_INCOMPLETE",
       {{"warning", "COMPONENT_CONFIGURED_INCOMPLETE", "Integración configurada con archivos incompletos: x", "Hay una entrada configurada pero faltan archivos básicos válidos de la integración.", "Revisar Integraciones y Registros; no borrar la carpeta sin diagnóstico."}}},
      {"NonIntegrationFolders", false, [](Snapshot& a, Snapshot&) { a.Components = {{"r", classified("residuo_o_deshabilitado")}, {"c", classified("carpeta_no_identificada_como_integracion")}}; },
       "NON_INTEGRATION_FOLDER",
       {{"info", "NON_INTEGRATION_FOLDER", "Carpeta no identificada como integración activa: c", "Clasificación: carpeta_no_identificada_como_integracion. Su presencia no demuestra una integración averiada.", "Verificar procedencia y dependencias; no eliminar automáticamente."},
        {"info", "NON_INTEGRATION_FOLDER", "Carpeta no identificada como integración activa: r", "Clasificación: residuo_o_deshabilitado. Su presencia no demuestra una integración averiada.", "Verificar procedencia y dependencias; no eliminar automáticamente."}}},
      {"PriorActiveComponentMissing", true, [](Snapshot& a, Snapshot& b) {
         b.Components = {{"gone", active("gone")}, {"hacs", active("hacs")}, {"still", active("still")}};
         a.Components = {{"still", classified("requiere_revision")}}; },
       "PRIOR_ACTIVE_COMPONENT_MISSING",
       {{"warning", "PRIOR_ACTIVE_COMPONENT_MISSING", "Integración que estaba antes y ya no aparece: gone", "El inventario anterior contenía una integración con estructura válida. Ahora no se localiza su carpeta; aún no está demostrado que sus funciones hayan fallado.", "Revisar integración, entidades, registros y posible cambio intencional antes de reinstalar."}}},
      {"PriorResidueDisappeared", true, [](Snapshot&, Snapshot& b) { b.Components = {{"odd", active("other")}, {"hacs", {}}}; },
       "PRIOR_RESIDUE_DISAPPEARED",
       {{"info", "PRIOR_RESIDUE_DISAPPEARED", "Carpeta antigua desaparecida: odd", "La carpeta anterior no cumplía los requisitos mínimos de integración; podría ser un resto de instalación.", "No considerarla avería sin encontrar dependencias activas."}}},
      {"ExpectedEntityRemovalKeepsStoredCase", true, [](Snapshot&, Snapshot& b) {
         b.Entities = {{"Update.HACS_Update", {"", "hacs", false}}, {"switch.hacs_pre_release", {"f", "marketplace", true}}}; },
       "EXPECTED_HACS_ENTITY_REMOVED",
       {{"info", "EXPECTED_HACS_ENTITY_REMOVED", "Entidad heredada retirada como parte del cambio: Update.HACS_Update", "Es una entidad general de HACS cuya desaparición es esperable con Marketplace.", "No intentar recuperarla sin comprobar primero que la función equivalente existe."},
        {"info", "EXPECTED_HACS_ENTITY_REMOVED", "Entidad heredada retirada como parte del cambio: switch.hacs_pre_release", "Es una entidad general de HACS cuya desaparición es esperable con Marketplace.", "No intentar recuperarla sin comprobar primero que la función equivalente existe."}}},
      {"RenamedEntityMatchedByFingerprint", true, [](Snapshot& a, Snapshot& b) {
         b.Entities = {{"update.old", {"f1", "marketplace", false}}};
         a.Entities = {{"update.new", {"f1", "hue", false}}}; },
       "ENTITY_RENAMED_MATCH",
       {{"info", "ENTITY_RENAMED_MATCH", "Posible cambio de identificador: update.old", "La huella de identidad coincide con update.new.", "Revisar automatizaciones que utilicen el identificador anterior."}}},
      {"SharedFingerprintPrefersTheSameDomain", true, [](Snapshot& a, Snapshot& b) {
         b.Entities = {{"update.old", {"f1", "hacs", false}}};
         a.Entities = {{"switch.a_first", {"f1", "hue", false}}, {"update.renamed", {"f1", "hue", false}}}; },
       "ENTITY_RENAMED_MATCH",
       {{"info", "ENTITY_RENAMED_MATCH", "Posible cambio de identificador: update.old", "La huella de identidad coincide con update.renamed.", "Revisar automatizaciones que utilicen el identificador anterior."}}},
      {"SharedFingerprintOfOtherDomainsTakesTheFirst", true, [](Snapshot& a, Snapshot& b) {
         b.Entities = {{"update.old", {"f1", "hacs", false}}};
         a.Entities = {{"switch.b", {"f1", "hue", false}}, {"light.a", {"f1", "hue", false}}}; },
       "ENTITY_RENAMED_MATCH",
       {{"info", "ENTITY_RENAMED_MATCH", "Posible cambio de identificador: update.old", "La huella de identidad coincide con light.a.", "Revisar automatizaciones que utilicen el identificador anterior."}}},
      {"UncertainMigrationInAscendingOrder", true, [](Snapshot& a, Snapshot& b) {
         b.Entities = {{"update.z", {"f9", "hacs", false}}, {"update.a", {"", "hacs", false}}, {"update.kept", {"", "hacs", false}},
                       {"update.other", {"", "HACS", false}}, {"update.hue", {"", "hue", false}}};
         a.Entities = {{"update.kept", {"", "hue", false}}}; },
       "ENTITY_MIGRATION_UNCERTAIN",
       {{"warning", "ENTITY_MIGRATION_UNCERTAIN", "Identificador anterior no localizado: update.a", "No es posible afirmar si ha cambiado de nombre, ha sido retirado voluntariamente o ha perdido funcionalidad.", "Buscar la actualización por el nombre del repositorio dentro de Marketplace."},
        {"warning", "ENTITY_MIGRATION_UNCERTAIN", "Identificador anterior no localizado: update.z", "No es posible afirmar si ha cambiado de nombre, ha sido retirado voluntariamente o ha perdido funcionalidad.", "Buscar la actualización por el nombre del repositorio dentro de Marketplace."}}},
      {"RemovedRepositoriesLabelled", false, [](Snapshot& a, Snapshot&) {
         a.Repositories = {repo("7", "owner/b", true, "marketplace.repositories"), repo("8", "owner/kept", false), repo("9", "", true)}; },
       "REPOSITORY_MARKED_REMOVED",
       {{"warning", "REPOSITORY_MARKED_REMOVED", "Repositorio señalado como retirado: owner/b", "Indicio de retirada en registros locales: marketplace.repositories. Puede ser histórico o estar ignorado; no demuestra que el código haya dejado de funcionar.", kRemovedAction},
        {"warning", "REPOSITORY_MARKED_REMOVED", "Repositorio señalado como retirado: ID 9", "Indicio de retirada en registros locales: hacs.repositories. Puede ser histórico o estar ignorado; no demuestra que el código haya dejado de funcionar.", kRemovedAction}}},
      {"NoRepositories", false, [](Snapshot&, Snapshot&) {}, "REPOSITORY_NAMES_UNAVAILABLE",
       {{"info", "REPOSITORY_NAMES_UNAVAILABLE", "Repositorios: identidad no verificable en almacenamiento", "No se han encontrado metadatos de repositorios con nombres o identificadores reconocibles en los archivos accesibles; no se inventan nombres a partir de números.", "Abre Marketplace → repositorios instalados y retirados. Contrasta sus nombres y actualizaciones manualmente."}}},
      {"RepositoriesHideUnavailable", false, [](Snapshot& a, Snapshot&) { a.Repositories = {repo("1", "o/n", false)}; }, "REPOSITORY_NAMES_UNAVAILABLE", {}},
      {"StoredRepairsCounted", false, [](Snapshot& a, Snapshot&) { a.Repairs = {{"hacs", "x", "error"}, {"hacs", "y", "warning"}}; },
       "REPAIRS_STORED_NOT_LIVE",
       {{"info", "REPAIRS_STORED_NOT_LIVE", "Registro de reparaciones: solo contexto", "Existen 2 registros persistentes accesibles. No son necesariamente reparaciones vigentes ni coinciden con el contador de la interfaz; pueden incluir avisos ignorados o históricos.", "Consulta en Home Assistant → Ajustes → Sistema → Reparaciones los avisos realmente pendientes."}}},
      {"HacsRepairsAreNeverUnmatched", false, [](Snapshot& a, Snapshot&) { a.Repairs = {{"hacs", "x", "error"}}; }, "MARKETPLACE_REPAIRS_REVIEW", {}},
      {"UnmatchedMarketplaceRepairs", false, [](Snapshot& a, Snapshot&) {
         a.Repositories = {repo("123456", "", true), repo("55", "Owner/Named", true), repo("77", "o/notremoved", false)};
         a.Repairs = {{"marketplace", "repository_removed_123456", "w"},   // matched by id
                      {"marketplace", "removed_owner/named_gone", "w"},   // matched by name, any case
                      {"marketplace", "repository_removed_12345", "w"},   // id only as part of a number
                      {"marketplace", "o/notremoved", "w"},               // repository not removed
                      {"marketplace", "update_123456", "w"},              // id without the prefix
                      {"hacs", "anything", "w"}}; },
       "MARKETPLACE_REPAIRS_REVIEW",
       {{"warning", "MARKETPLACE_REPAIRS_REVIEW", "Marketplace: 3 referencias sin identificar", "El fichero local incluye referencias adicionales que no se han podido relacionar con un repositorio concreto.", "Comprueba las reparaciones visibles antes de actuar."}}},
      {"LegacyTelegramPlatform", false, [](Snapshot& a, Snapshot&) { a.References = {{"plataforma notify telegram heredada", "c.yaml", 1}, {"plataforma notify telegram heredada", "d.yaml", 2}}; },
       "TELEGRAM_LEGACY_PLATFORM",
       {{"warning", "TELEGRAM_LEGACY_PLATFORM", "Configuración YAML antigua de Telegram", "Se han localizado 2 posibles definiciones 'platform: telegram'.", "Verificar la reparación en Home Assistant y migrar solo cuando la nueva entidad esté probada."}}},
      {"HacsTemplateReferences", false, [](Snapshot& a, Snapshot&) { a.References = {{"plantilla integration_entities('hacs')", "t.yaml", 4}, {"otra", "t.yaml", 5}}; },
       "HACS_TEMPLATE_REFERENCES",
       {{"warning", "HACS_TEMPLATE_REFERENCES", "Plantillas que hacen referencia a HACS", "Se han encontrado 1 referencias a integration_entities('hacs').", "Evaluar cambio a marketplace cuando la plantilla realmente dependa de esa integración."}}},
  };
  return table;
}
// clang-format on

TEST(RulesExtended, FindingTable) {
  for (const Case& c : cases()) {
    Snapshot after, before;
    c.setup(after, before);
    const std::vector<Finding> got = runGroups(after, c.withBefore ? &before : nullptr);
    EXPECT_EQ(withCode(got, c.code), c.expected) << c.name;
  }
}

// clang-format off
TEST(RulesExtended, LogSignalsFollowTheListAndIgnoreUnknownCodes) {
  Snapshot after;
  after.Repositories = {repo("1", "o/n", false)};
  after.RuntimeSignals = {{"VACUUM_DUPLICATE_ELEMENT", 2, "o"}, {"UNKNOWN", 9, "o"}, {"AIRZONE_CLOUD_STATUS_FAILURE", 0, "o"}, {"TELEGRAM_ACTION_NOT_FOUND", 5, "o"}};
  const std::vector<Finding> expected{
      {"error", "RUNTIME_VACUUM_DUPLICATE", "Tarjeta vacuum-card: registro duplicado detectado", "Se encontraron 2 errores de registro duplicado en los logs accesibles.", "Comprobar recursos duplicados y paneles; conservar respaldo antes de eliminar cualquier referencia."},
      {"warning", "RUNTIME_AIRZONE_FAILURE", "Errores de Airzone detectados", "Se encontraron 0 mensajes de error de Airzone Cloud en el registro accesible. No se puede atribuir a Marketplace sin más pruebas.", "Investigar conectividad y trazas de climatización por separado."},
      {"error", "RUNTIME_TELEGRAM_FAILURE", "Fallo de ejecución de Telegram en registro", "Hay 5 coincidencias de la acción inexistente notify.telegram en home-assistant.log.", "Revisar trazas de automatización y reparar antes de depender de esas notificaciones."},
  };
  EXPECT_EQ(runGroups(after, nullptr), expected);
}
// clang-format on

TEST(RulesExtended, NotifyExamplesStopAtThirtyFive) {
  Snapshot after;
  for (int i = 1; i <= 40; ++i) {
    after.References.push_back({"notify.telegram", "f" + std::to_string(i) + ".yaml", i * 10});
  }
  after.References.push_back({"Notify.Telegram", "case.yaml", 1});
  std::vector<std::string> places;
  for (int i = 1; i <= 35; ++i)
    places.push_back("f" + std::to_string(i) + ".yaml:" + std::to_string(i * 10));
  const Finding expected{
      "warning", "TELEGRAM_OBSOLETE_NOTIFY", "Referencias a notify.telegram por revisar",
      "Se han detectado 40 referencias al servicio antiguo en los YAML accesibles. Ejemplos: " +
          joined(places, ", ") + ".",
      "Identificar destinatarios y formatos de cada aviso, migrar a la acción actual de Telegram "
      "bot y probar mensajes representativos. No reemplazar masivamente ni compartir tokens."};
  EXPECT_EQ(withCode(runGroups(after, nullptr), "TELEGRAM_OBSOLETE_NOTIFY"),
            std::vector<Finding>{expected});
}

TEST(RulesExtended, GroupsRunInOrder) {
  Snapshot before;
  before.Components = {{"gone", active("gone")}};
  before.Entities = {{"update.x", {"", "hacs", false}}};
  Snapshot after;
  after.Components = {{"odd", classified("requiere_revision")}};
  after.Repairs = {{"marketplace", "x", "w"}};
  after.References = {{"notify.telegram", "a.yaml", 1}};
  after.RuntimeSignals = {{"TELEGRAM_ACTION_NOT_FOUND", 1, "o"}};
  EXPECT_EQ(
      codesOf(runGroups(after, &before)),
      (std::vector<std::string>{"COMPONENT_STRUCTURE_UNCLEAR", "PRIOR_ACTIVE_COMPONENT_MISSING",
                                "ENTITY_MIGRATION_UNCERTAIN", "REPOSITORY_NAMES_UNAVAILABLE",
                                "REPAIRS_STORED_NOT_LIVE", "MARKETPLACE_REPAIRS_REVIEW",
                                "TELEGRAM_OBSOLETE_NOTIFY", "RUNTIME_TELEGRAM_FAILURE"}));
}

TEST(RulesExtended, ExpectedEntityRemovalIgnoresLetterCaseOnly) {
  EXPECT_TRUE(knownExpectedEntityRemoval("update.hacs_update"));
  EXPECT_TRUE(knownExpectedEntityRemoval("SWITCH.HACS_PRE_RELEASE"));
  EXPECT_FALSE(knownExpectedEntityRemoval("update.hacs_update2"));
  EXPECT_FALSE(knownExpectedEntityRemoval("switch.hacs_pre_release "));
}

} // namespace

} // namespace corvanto
