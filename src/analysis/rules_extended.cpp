// Extended finding rules: component classification, prior components, entity migration,
// repositories, repairs, YAML references and log signals.
#include <algorithm>

#include "analysis/internal.h"
#include "base/ascii.h"
#include "inventory/inventory.h"
#include "inventory/vocabulary.h"

namespace corvanto {

namespace {

// Cap on the places listed in the detail of the notify reference finding.
constexpr std::size_t kMaxReferenceExamples = 35;

} // namespace

bool isActiveCandidate(const Snapshot& s, const std::string& name) {
  auto it = s.Components.find(name);
  return it != s.Components.end() && it->second.Manifest && it->second.Init &&
         it->second.Domain == name;
}

bool knownExpectedEntityRemoval(std::string_view id) {
  const std::string lower = LowerAscii(id);
  return lower == "update.hacs_update" || lower == "switch.hacs_pre_release";
}

// Texts stay whole on one line each, so a search for a sentence finds the line that makes it.
// clang-format off

void ruleComponentClassification(const Snapshot& after, std::vector<Finding>& out) {
  // std::map keeps its keys in ascending byte order.
  for (const auto& [name, c] : after.Components) {
    if (name == "hacs") continue;
    const std::string& cls = c.Classification;
    if (cls == kClassNeedsReview) {
      out.push_back({kLevelWarning, "COMPONENT_STRUCTURE_UNCLEAR", "Revisar estructura: " + name,
                     "Los archivos de la carpeta no coinciden claramente con una integración activa.",
                     "Comprobar su manifest, origen y uso antes de editar."});
    } else if (cls == kClassIncompleteConfigured) {
      out.push_back({kLevelWarning, "COMPONENT_CONFIGURED_INCOMPLETE", "Integración configurada con archivos incompletos: " + name,
                     "Hay una entrada configurada pero faltan archivos básicos válidos de la integración.",
                     "Revisar Integraciones y Registros; no borrar la carpeta sin diagnóstico."});
    } else if (cls == kClassLeftover || cls == kClassUnidentified) {
      out.push_back({kLevelInfo, "NON_INTEGRATION_FOLDER", "Carpeta no identificada como integración activa: " + name,
                     "Clasificación: " + cls + ". Su presencia no demuestra una integración averiada.",
                     "Verificar procedencia y dependencias; no eliminar automáticamente."});
    }
  }
}

void rulePriorComponents(const Snapshot& after, const Snapshot& before, std::vector<Finding>& out) {
  for (const auto& [name, c] : before.Components) {
    if (name == "hacs" || after.Components.count(name) != 0) continue;
    if (isActiveCandidate(before, name)) {
      out.push_back({kLevelWarning, "PRIOR_ACTIVE_COMPONENT_MISSING", "Integración que estaba antes y ya no aparece: " + name,
                     "El inventario anterior contenía una integración con estructura válida. Ahora no se localiza su carpeta; aún no está demostrado que sus funciones hayan fallado.",
                     "Revisar integración, entidades, registros y posible cambio intencional antes de reinstalar."});
    } else {
      out.push_back({kLevelInfo, "PRIOR_RESIDUE_DISAPPEARED", "Carpeta antigua desaparecida: " + name,
                     "La carpeta anterior no cumplía los requisitos mínimos de integración; podría ser un resto de instalación.",
                     "No considerarla avería sin encontrar dependencias activas."});
    }
  }
}

// Among current ids sharing a fingerprint (ascending), the first in the same domain as the
// missing one ("update" of "update.x"), else the first: an update entity is never matched with
// a switch while an update entity shares its fingerprint.
static std::string sameDomainFirst(const std::vector<std::string>& ids, const std::string& missing) {
  const std::string domain = missing.substr(0, missing.find('.') + 1);
  for (const std::string& id : ids) {
    if (!domain.empty() && id.compare(0, domain.size(), domain) == 0) return id;
  }
  return ids.empty() ? std::string() : ids.front();
}

void ruleEntityMigration(const Snapshot& after, const Snapshot& before, std::vector<Finding>& out) {
  // Current ids per fingerprint, in ascending order.
  std::map<std::string, std::vector<std::string>> byFingerprint;
  for (const auto& [id, e] : after.Entities) {
    if (!e.UniqueFingerprint.empty()) byFingerprint[e.UniqueFingerprint].push_back(id);
  }
  // Before-entities are visited in ascending id order, so the report is reproducible.
  for (const auto& [id, e] : before.Entities) {
    if (e.Platform != "hacs" && e.Platform != "marketplace") continue;
    if (after.Entities.count(id) != 0) continue;
    const auto found = e.UniqueFingerprint.empty() ? byFingerprint.end() : byFingerprint.find(e.UniqueFingerprint);
    const std::string match = found == byFingerprint.end() ? std::string() : sameDomainFirst(found->second, id);
    if (knownExpectedEntityRemoval(id)) {
      out.push_back({kLevelInfo, "EXPECTED_HACS_ENTITY_REMOVED", "Entidad heredada retirada como parte del cambio: " + id,
                     "Es una entidad general de HACS cuya desaparición es esperable con Marketplace.",
                     "No intentar recuperarla sin comprobar primero que la función equivalente existe."});
    } else if (!match.empty()) {
      out.push_back({kLevelInfo, "ENTITY_RENAMED_MATCH", "Posible cambio de identificador: " + id,
                     "La huella de identidad coincide con " + match + ".",
                     "Revisar automatizaciones que utilicen el identificador anterior."});
    } else {
      out.push_back({kLevelWarning, "ENTITY_MIGRATION_UNCERTAIN", "Identificador anterior no localizado: " + id,
                     "No es posible afirmar si ha cambiado de nombre, ha sido retirado voluntariamente o ha perdido funcionalidad.",
                     "Buscar la actualización por el nombre del repositorio dentro de Marketplace."});
    }
  }
}

void ruleRepositories(const Snapshot& after, std::vector<Finding>& out) {
  if (after.Repositories.empty()) {
    out.push_back({kLevelInfo, "REPOSITORY_NAMES_UNAVAILABLE", "Repositorios: identidad no verificable en almacenamiento",
                   "No se han encontrado metadatos de repositorios con nombres o identificadores reconocibles en los archivos accesibles; no se inventan nombres a partir de números.",
                   "Abre Marketplace → repositorios instalados y retirados. Contrasta sus nombres y actualizaciones manualmente."});
    return;
  }
  for (const Repository& r : after.Repositories) {
    if (!r.Removed) continue;
    const std::string label = r.FullName.empty() ? "ID " + r.ID : r.FullName;
    out.push_back({kLevelWarning, "REPOSITORY_MARKED_REMOVED", "Repositorio señalado como retirado: " + label,
                   "Indicio de retirada en registros locales: " + r.Origin + ". Puede ser histórico o estar ignorado; no demuestra que el código haya dejado de funcionar.",
                   "Abrir Marketplace, revisar la ficha de este repositorio y las alternativas antes de desinstalar."});
  }
}

void ruleRepairs(const Snapshot& after, std::vector<Finding>& out) {
  if (after.Repairs.empty()) return;
  long long unmatched = 0;
  for (const Repair& repair : after.Repairs) {
    if (repair.Domain != "marketplace") continue;
    const std::vector<Repair> one{repair};
    const bool matched = std::any_of(after.Repositories.begin(), after.Repositories.end(), [&](const Repository& r) {
      return r.Removed && repositoryInRepairs(r, one);
    });
    if (!matched) ++unmatched;
  }
  const auto n = static_cast<long long>(after.Repairs.size());
  out.push_back({kLevelInfo, "REPAIRS_STORED_NOT_LIVE", "Registro de reparaciones: solo contexto",
                 "Existen " + decimal(n) + " registros persistentes accesibles. No son necesariamente reparaciones vigentes ni coinciden con el contador de la interfaz; pueden incluir avisos ignorados o históricos.",
                 "Consulta en Home Assistant → Ajustes → Sistema → Reparaciones los avisos realmente pendientes."});
  if (unmatched > 0) {
    out.push_back({kLevelWarning, "MARKETPLACE_REPAIRS_REVIEW", "Marketplace: " + decimal(unmatched) + " referencias sin identificar",
                   "El fichero local incluye referencias adicionales que no se han podido relacionar con un repositorio concreto.",
                   "Comprueba las reparaciones visibles antes de actuar."});
  }
}

void ruleYamlReferences(const Snapshot& after, std::vector<Finding>& out) {
  std::vector<const CodeReference*> notify, legacy, templates;
  for (const CodeReference& ref : after.References) {
    if (ref.Kind == kKindNotifyTelegram) notify.push_back(&ref);
    else if (ref.Kind == kKindLegacyPlatform) legacy.push_back(&ref);
    else if (ref.Kind == kKindHacsTemplate) templates.push_back(&ref);
  }
  if (!notify.empty()) {
    std::vector<std::string> examples;
    for (std::size_t i = 0; i < notify.size() && i < kMaxReferenceExamples; ++i) {
      examples.push_back(notify[i]->File + ":" + decimal(notify[i]->Line));
    }
    const auto n = static_cast<long long>(notify.size());
    out.push_back({kLevelWarning, "TELEGRAM_OBSOLETE_NOTIFY", "Referencias a notify.telegram por revisar",
                   "Se han detectado " + decimal(n) + " referencias al servicio antiguo en los YAML accesibles. Ejemplos: " + joined(examples, ", ") + ".",
                   "Identificar destinatarios y formatos de cada aviso, migrar a la acción actual de Telegram bot y probar mensajes representativos. No reemplazar masivamente ni compartir tokens."});
  }
  if (!legacy.empty()) {
    const auto n = static_cast<long long>(legacy.size());
    out.push_back({kLevelWarning, "TELEGRAM_LEGACY_PLATFORM", "Configuración YAML antigua de Telegram",
                   "Se han localizado " + decimal(n) + " posibles definiciones 'platform: telegram'.",
                   "Verificar la reparación en Home Assistant y migrar solo cuando la nueva entidad esté probada."});
  }
  if (!templates.empty()) {
    const auto n = static_cast<long long>(templates.size());
    out.push_back({kLevelWarning, "HACS_TEMPLATE_REFERENCES", "Plantillas que hacen referencia a HACS",
                   "Se han encontrado " + decimal(n) + " referencias a integration_entities('hacs').",
                   "Evaluar cambio a marketplace cuando la plantilla realmente dependa de esa integración."});
  }
}

void ruleLogSignals(const Snapshot& after, std::vector<Finding>& out) {
  for (const RuntimeSignal& signal : after.RuntimeSignals) {
    const std::string count = decimal(signal.Count);
    if (signal.Code == kSignalAirzoneCloudStatusFailure) {
      out.push_back({kLevelWarning, "RUNTIME_AIRZONE_FAILURE", "Errores de Airzone detectados",
                     "Se encontraron " + count + " mensajes de error de Airzone Cloud en el registro accesible. No se puede atribuir a Marketplace sin más pruebas.",
                     "Investigar conectividad y trazas de climatización por separado."});
    } else if (signal.Code == kSignalTelegramActionNotFound) {
      out.push_back({kLevelError, "RUNTIME_TELEGRAM_FAILURE", "Fallo de ejecución de Telegram en registro",
                     "Hay " + count + " coincidencias de la acción inexistente notify.telegram en home-assistant.log.",
                     "Revisar trazas de automatización y reparar antes de depender de esas notificaciones."});
    } else if (signal.Code == kSignalVacuumDuplicateElement) {
      out.push_back({kLevelError, "RUNTIME_VACUUM_DUPLICATE", "Tarjeta vacuum-card: registro duplicado detectado",
                     "Se encontraron " + count + " errores de registro duplicado en los logs accesibles.",
                     "Comprobar recursos duplicados y paneles; conservar respaldo antes de eliminar cualquier referencia."});
    }
  }
}

// clang-format on

} // namespace corvanto
