// The comparison stage: starts the report from the current inventory and, when there is one,
// the before-inventory, with the comparison findings in their fixed order.
#include <algorithm>
#include <set>

#include "analysis/internal.h"
#include "base/time_stamp.h"
#include "base/version.h"

namespace corvanto {

namespace {

// Cap on individual missing-resource findings; the rest are summed up in one finding.
constexpr std::size_t kMaxMissingResourceFindings = 30;

bool isStorePlatform(const std::string& platform) {
  return platform == "hacs" || platform == "marketplace";
}

// Enabled update entities of the store, the rule shared by the summary and the comparison.
std::int64_t enabledStoreUpdates(const Snapshot& s) {
  std::int64_t n = 0;
  for (const auto& [id, e] : s.Entities) {
    if (isStorePlatform(e.Platform) && id.starts_with("update.") && !e.Disabled) ++n;
  }
  return n;
}

bool hasEntryOfDomain(const Snapshot& s, const std::string& domain) {
  return std::any_of(s.ConfigEntries.begin(), s.ConfigEntries.end(),
                     [&](const auto& kv) { return kv.second.Domain == domain; });
}

void add(std::vector<Finding>& out, const char* level, std::string code, std::string title,
         std::string detail, std::string action) {
  out.push_back(
      Finding{level, std::move(code), std::move(title), std::move(detail), std::move(action)});
}

void summaryCounters(const Snapshot& after, Report& r) {
  r.Summary["dashboard_folders"] = static_cast<std::int64_t>(after.Plugins.size());
  for (const auto& [id, e] : after.Entities) {
    if (!isStorePlatform(e.Platform)) continue;
    if (id.starts_with("update.") && !e.Disabled) ++r.Summary["update_entities"];
    if (id.starts_with("switch.") && e.Disabled) ++r.Summary["prerelease_disabled"];
  }
}

// Texts stay whole on one line each, so a search for a sentence finds the line that makes it.
// clang-format off
void currentStateFindings(const Snapshot& after, std::vector<Finding>& out) {
  if (!after.StorageVisible) {
    add(out, kLevelWarning, "NO_STORAGE", "No se encuentra .storage",
        "La carpeta no incluye los archivos internos de Home Assistant; es una auditoría muy parcial.",
        "Selecciona la raíz de configuración completa (con archivos ocultos).");
  }
  if (!after.ReadErrors.empty()) {
    add(out, kLevelWarning, "READ_ERRORS", "Archivos internos no legibles", joined(after.ReadErrors, "; "),
        "Comprueba los permisos y que la copia no esté incompleta.");
  }
  if (hasEntryOfDomain(after, "hacs")) {
    add(out, kLevelWarning, "OLD_HACS_ENTRY", "La entrada anterior de HACS sigue registrada",
        "La configuración conserva una entrada con dominio hacs.",
        "Comprueba Marketplace y Reparaciones; no modifiques manualmente .storage.");
  }
  if (hasEntryOfDomain(after, "marketplace")) {
    add(out, kLevelOk, "MARKETPLACE_ENTRY", "Marketplace consta en el registro",
        "Se ha localizado una entrada persistente del dominio marketplace.", "");
  } else {
    add(out, kLevelInfo, "MARKETPLACE_ENTRY_UNKNOWN", "No se ve una entrada persistente de Marketplace",
        "Al formar parte de Home Assistant, la falta de esta entrada no demuestra ningún error.",
        "Comprueba en Ajustes que Marketplace se abre correctamente.");
  }
  if (after.Components.count("hacs") != 0) {
    add(out, kLevelWarning, "OLD_HACS_FOLDER", "Permanece custom_components/hacs",
        "La carpeta de la integración antigua sigue presente.",
        "Consulta registros y documentación de migración antes de tocar archivos.");
  }

  std::size_t missing = 0;
  for (const Resource& res : after.Resources) {
    if (res.Exists) continue;
    if (++missing <= kMaxMissingResourceFindings) {
      add(out, kLevelError, "MISSING_RESOURCE", "Recurso de dashboard sin archivo", res.URL,
          "Comprueba el recurso; no cambies rutas que ya funcionan.");
    }
  }
  if (missing > kMaxMissingResourceFindings) {
    const auto rest = static_cast<long long>(missing - kMaxMissingResourceFindings);
    add(out, kLevelWarning, "MANY_MISSING_RESOURCES", "Más recursos de dashboard ausentes",
        "Hay otros " + decimal(rest) + " recursos sin archivo.",
        "Consulta el listado de recursos de Home Assistant.");
  }
  if (!after.Resources.empty() && missing == 0) {
    const auto total = static_cast<long long>(after.Resources.size());
    add(out, kLevelOk, "RESOURCE_FILES", "Archivos de recursos presentes",
        "Se localizaron " + decimal(total) + " referencias de recursos locales y sus archivos están presentes; no se han comprobado todos los recursos ni su presentación.",
        "Comprueba igualmente que las tarjetas se rendericen correctamente.");
  }
  if (after.Resources.empty()) {
    add(out, kLevelInfo, "RESOURCES_UNKNOWN", "No se identificaron recursos comunitarios",
        "La búsqueda no incluye todos los YAML externos ni recursos dinámicos.",
        "Abre tus dashboards y comprueba las tarjetas personalizadas.");
  }
  if (after.Repairs.empty()) {
    add(out, kLevelInfo, "REPAIRS_MANUAL", "Revisar reparaciones en Home Assistant",
        "No se han encontrado avisos relacionados en el registro persistente; puede haber avisos que no estén ahí.",
        "Abre Ajustes → Sistema → Reparaciones.");
  }
  for (const auto& [key, count] : after.Legacy) {
    add(out, kLevelInfo, "LEGACY_SCRIPTS", "Código Python en " + key,
        "Se localizaron " + decimal(count) + " archivos .py. No se puede determinar si los instaló HACS.",
        "Si venían de HACS, revisa su nuevo mecanismo de actualización.");
  }
}
// clang-format on

// The names of `before` that `after` lacks, in ascending order.
std::vector<std::string> missingNames(const std::vector<std::string>& before,
                                      const std::vector<std::string>& after) {
  const std::set<std::string> now(after.begin(), after.end());
  std::vector<std::string> missing;
  for (const std::string& name : before) {
    if (now.count(name) == 0) missing.push_back(name);
  }
  std::sort(missing.begin(), missing.end());
  return missing;
}

// clang-format off
void missingBefore(const std::string& kind, const std::vector<std::string>& names, std::vector<Finding>& out) {
  for (const std::string& name : names) {
    add(out, kLevelError, "MISSING_BEFORE_" + kind, "No se encuentra " + kind + " anterior: " + name,
        "El elemento figuraba en la captura anterior pero no aparece ahora.",
        "Revisa si se eliminó voluntariamente; si no, investiga la migración sin reinstalar a ciegas.");
  }
}
// clang-format on

// clang-format off
void comparisonFindings(const Snapshot& after, const Snapshot& before, std::vector<Finding>& out) {
  std::vector<std::string> lostFolders;
  for (const auto& [name, files] : before.Plugins) {
    if (after.Plugins.count(name) == 0) lostFolders.push_back(name);
  }
  missingBefore("tarjetas", lostFolders, out);
  missingBefore("temas", missingNames(before.Themes, after.Themes), out);
  missingBefore("plantillas", missingNames(before.Templates, after.Templates), out);

  // Card folders are visited in ascending name order so the report is reproducible.
  for (const auto& [folder, beforeFiles] : before.Plugins) {
    auto now = after.Plugins.find(folder);
    if (now == after.Plugins.end()) continue;
    const std::set<std::string> afterFiles(now->second.begin(), now->second.end());
    for (const std::string& file : beforeFiles) {
      if (afterFiles.count(file) != 0) continue;
      add(out, kLevelWarning, "JS_FILE_CHANGED", "Archivo JS anterior no localizado",
          folder + "/" + file,
          "Puede haberse renombrado o sustituido en una actualización; revisa la tarjeta.");
    }
  }

  // Entries are visited in ascending id order, for the same reason.
  for (const auto& [id, entry] : before.ConfigEntries) {
    if (entry.Domain == "hacs" || after.ConfigEntries.count(id) != 0) continue;
    add(out, kLevelWarning, "ENTRY_MISSING", "Entrada anterior no localizada",
        id + " (" + entry.Domain + ")",
        "Verifica si la integración se ha reconfigurado o eliminado intencionadamente.");
  }

  const std::int64_t updatesBefore = enabledStoreUpdates(before);
  const std::int64_t updatesAfter = enabledStoreUpdates(after);
  if (updatesBefore >= 1 && updatesAfter >= 1) {
    add(out, kLevelInfo, "UPDATES_COMPARED", "Entidades de actualización comparadas",
        "Entidades update habilitadas antes: " + decimal(updatesBefore) + ". Después: " + decimal(updatesAfter) + ". Los IDs faltantes se enumeran cuando los hay.",
        "");
  }
  if (after.StorageVisible && !before.StorageVisible) {
    add(out, kLevelInfo, "BASELINE_PARTIAL", "La captura anterior carecía de .storage",
        "No se puede garantizar que se hayan conservado las entidades o entradas anteriores.", "");
  }
}
// clang-format on

} // namespace

Report analyzeV2(const Snapshot& after, const Snapshot* before) {
  Report r;
  r.ToolVersion = kToolVersion;
  r.GeneratedUTC = NowUtcRfc3339();
  r.Baseline = before != nullptr;
  r.Summary["dashboard_folders"] = 0;
  r.Summary["update_entities"] = 0;
  r.Summary["resources"] = static_cast<std::int64_t>(after.Resources.size());

  summaryCounters(after, r);

  currentStateFindings(after, r.Findings);
  if (before != nullptr) {
    comparisonFindings(after, *before, r.Findings);
  } else {
    // clang-format off
    add(r.Findings, kLevelInfo, "NO_BASELINE", "Sin inventario anterior",
        "Se revisó el estado actual, pero no es posible determinar qué archivos o entidades faltaban antes de migrar.",
        "Para otra actualización, guarda primero una captura ANTES.");
    // clang-format on
  }

  r.ManualChecks = BuildManualChecks(after, before);
  return r;
}

} // namespace corvanto
