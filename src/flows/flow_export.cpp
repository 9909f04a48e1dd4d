// The export action: a byte-for-byte copy of the last saved inventory, as a new file in the
// application folder. The read and the write are one long step (Ui::runLong).
#include <memory>
#include <string>
#include <utility>

#include "base/file_io.h"
#include "base/path_join.h"
#include "flows/flows.h"
#include "flows/flows_internal.h"
#include "paths/output_rules.h"

namespace corvanto {

namespace {

// What one export carries from step to step.
struct ExportRun {
  Ui ui;
  std::function<void(bool)> done;
  std::string src;
  std::string dest;
  std::string root; // the configuration the copy must stay out of
  Error readError;
  Error writeError;
};
using ExportRunPtr = std::shared_ptr<ExportRun>;

void finish(const ExportRunPtr& run, bool written) {
  if (run->done) run->done(written);
}

void copyFile(ExportRun& run) {
  auto [bytes, readError] = ReadFileBounded(run.src, flows_internal::kMaxInventoryBytes);
  run.readError = readError;
  if (!Failed(readError))
    run.writeError = WriteNewFile(run.dest, bytes, OutsideConfigCheck(run.root));
}

void afterCopy(const ExportRunPtr& run) {
  if (Failed(run->readError)) {
    run->ui.msgbox("No se pudo leer", run->readError.Message, kIconError);
    finish(run, false);
    return;
  }
  if (Failed(run->writeError)) {
    run->ui.msgbox("No se pudo exportar", run->writeError.Message, kIconError);
    finish(run, false);
    return;
  }
  run->ui.msgbox("Copia guardada", run->dest, kIconInformation);
  finish(run, true);
}

} // namespace

void StartExport(const Ui& ui, const FlowState& state, std::function<void(bool written)> done) {
  auto run = std::make_shared<ExportRun>();
  run->ui = ui;
  run->done = std::move(done);
  run->src = state.lastSavedSnapshot;
  if (run->src.empty()) {
    ui.msgbox("Sin captura", "Primero guarda un inventario.", kIconError);
    finish(run, false);
    return;
  }
  // The copy does not need the configuration folder, but every location check is made
  // against it.
  const auto [root, configError] = selectedConfig(ui);
  if (Failed(configError)) {
    ui.msgbox("Carpeta CONFIG", configError.Message, kIconError);
    finish(run, false);
    return;
  }
  const auto [dir, dirError] = saveDir(ui, root);
  if (Failed(dirError)) {
    ui.msgbox("Ubicación no válida", dirError.Message, kIconError);
    finish(run, false);
    return;
  }
  run->root = root;
  run->dest = JoinClean(dir, "copia_inventario_" + inventoryStamp(ui.localTime()) + ".json");
  if (Error e = CheckOutputOutsideConfig(run->dest, root); Failed(e)) {
    ui.msgbox("Ubicación no válida", e.Message, kIconError);
    finish(run, false);
    return;
  }
  ui.runLong([run] { copyFile(*run); }, [run] { afterCopy(run); });
}

bool exportSnapshot(const Ui& ui, const FlowState& state) {
  Ui inPlace = ui;
  inPlace.runLong = RunInPlace;
  bool written = false;
  StartExport(inPlace, state, [&written](bool ok) { written = ok; });
  return written;
}

} // namespace corvanto
