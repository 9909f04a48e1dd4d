// What the capture and the audit read: the configuration folder named in the folder box, or the
// backup file the front end chose in its place.
#pragma once

#include <functional>
#include <string>

#include "base/error.h"
#include "flows/ui.h"
#include "inventory/inventory.h"

namespace corvanto {

struct ConfigChoice {
  // The folder, or the backup file: what messages name and output locations are judged against
  // (nothing is ever written inside either).
  std::string Root;
  bool Backup = false;
  std::function<Result<std::string>()> Key; // of a backup
  // The title of a message about the choice itself; set on a failed selection too.
  std::string Title;
};

// The backup the front end chose when there is one (it must be an existing file), otherwise the
// folder box as selectedConfig reads it; the error the user sees when neither will do.
Result<ConfigChoice> selectedSource(const Ui& ui);

} // namespace corvanto
