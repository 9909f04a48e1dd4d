// Where the command line finds the key of an encrypted backup.
#include "cli/cli_backup_key.h"

#include <cstdlib>
#include <utility>

#include "base/host.h"
#include "flows/backup_key_source.h"

namespace corvanto {

std::function<Result<std::string>()> CliBackupKey(std::string keyFile) {
  const char* env = std::getenv(kBackupKeyVariable);
  return BackupKeyFrom({std::move(keyFile), env != nullptr ? env : "",
                        [] { return ReadHiddenLine("Clave de la copia de seguridad: "); }});
}

} // namespace corvanto
