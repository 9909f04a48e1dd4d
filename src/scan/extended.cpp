// The extended stage of the scan: classification, store repositories, YAML references, log
// signals and resource file inspection, in this order.
#include "scan/extended.h"

#include "scan/extended_internal.h"

namespace corvanto {

void scanExtended(const std::string& root, Snapshot& s, const ScanProgress& progress,
                  const ConfigSource& source) {
  const auto stage = [&progress](std::string_view text) {
    if (progress) progress(text);
  };
  stage("clasificando integraciones");
  for (auto& [name, component] : s.Components)
    component.Classification = classifyComponent(name, s, component);

  stage("buscando repositorios de la tienda");
  s.Repositories = scanRepositories(root, s.Repairs, source);

  stage("buscando referencias en archivos YAML");
  ReferenceScan references = scanReferences(root, source);
  s.References = std::move(references.References);
  s.ExtendedScanStatus = std::move(references.Status);
  s.ReferencesPartial = references.Partial;

  stage("leyendo el registro de Home Assistant");
  s.RuntimeSignals = scanRuntimeSignals(root, source);

  stage("inspeccionando archivos de recursos");
  inspectResources(root, s, source);
}

} // namespace corvanto
