// Times, in one process, the scan stages that have a standard tool to compare with: the parse of
// the entity registry, the dashboard resource collection, the YAML reference walk and the script
// inspection. One run of each; the driver (measure.py) repeats and interleaves.
//
// Usage: corvanto_bench_stages CONFIG_DIR
// Prints one "stage seconds detail" line per stage.
#include <chrono>
#include <cstdio>
#include <string>

#include "base/path_join.h"
#include "scan/config_source.h"
#include "scan/extended_internal.h"
#include "scan/source_json.h"
#include "scan/storage_lists.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
  using namespace corvanto;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CONFIG_DIR\n", argv[0]);
    return 2;
  }
  const std::string root = argv[1];

  // The registry as the scan reads it: the members of each entity it keeps.
  auto start = Clock::now();
  const auto [registry, registryErr] =
      readStorageList(JoinPath(JoinPath(root, ".storage"), "core.entity_registry"), "entities",
                      {"entity_id", "platform", "disabled_by", "unique_id"}, FolderSource());
  const double registrySeconds = secondsSince(start);
  if (Failed(registryErr)) {
    std::fprintf(stderr, "registry: %s\n", registryErr.Message.c_str());
    return 1;
  }
  std::printf("registry_parse %.6f entities=%zu\n", registrySeconds, registry.records());

  start = Clock::now();
  const auto [registered, registeredErr] =
      readObj(JoinPath(JoinPath(root, ".storage"), "lovelace_resources"), FolderSource());
  Snapshot s;
  s.Resources =
      collectResources(root, Failed(registeredErr) ? nullptr : &registered, FolderSource());
  std::printf("resources %.6f count=%zu\n", secondsSince(start), s.Resources.size());

  start = Clock::now();
  const ReferenceScan references = scanReferences(root, FolderSource());
  std::printf("yaml_references %.6f references=%zu status=\"%s\"\n", secondsSince(start),
              references.References.size(), references.Status.c_str());

  start = Clock::now();
  inspectResources(root, s, FolderSource());
  const double inspectSeconds = secondsSince(start);
  std::size_t hashed = 0, names = 0;
  for (const Resource& r : s.Resources) {
    hashed += r.FileHash.empty() ? 0 : 1;
    names += r.ElementNames.size();
  }
  std::printf("script_inspection %.6f hashed=%zu names=%zu\n", inspectSeconds, hashed, names);
  return 0;
}
