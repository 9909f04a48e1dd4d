// Choosing between the configuration folder and a backup of it.
#include "flows/config_choice.h"

#include "base/dir_list.h"
#include "base/utf8.h"
#include "flows/flows.h"

namespace corvanto {

// Whenever the front end offers a backup with a non-blank path, that backup decides the result and
// the folder box is never read; a blank path falls through to the folder box.
Result<ConfigChoice> selectedSource(const Ui& ui) {
  ConfigChoice choice;
  if (ui.backup) {
    BackupChoice backup = ui.backup();
    std::string path = TrimUnicodeSpace(backup.Path);
    if (!path.empty()) {
      choice.Title = "Copia de seguridad";
      // A folder or unreachable path is refused, not replaced by the folder box; Title is already
      // set for the caller's message.
      if (ExaminePath(path) != PathKind::File) {
        return {choice,
                MakeError(ErrKind::Refused,
                          "la copia de seguridad no existe o no se puede acceder: " + path)};
      }
      choice.Root = std::move(path);
      choice.Backup = true;
      choice.Key = std::move(backup.Key);
      return {std::move(choice), {}};
    }
  }
  choice.Title = "Carpeta CONFIG";
  auto [root, err] = selectedConfig(ui);
  if (Failed(err)) return {choice, err};
  choice.Root = std::move(root);
  return {std::move(choice), {}};
}

} // namespace corvanto
