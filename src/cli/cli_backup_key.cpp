// Where the command line finds the key of an encrypted backup.
#include "cli/cli_backup_key.h"

#include <cstdlib>

#include "backup/backup_key.h"
#include "base/host.h"

namespace corvanto {

BackupKeySource CliBackupKey(std::string keyFile) {
  return [keyFile]() -> Result<std::string> {
    if (!keyFile.empty()) return KeyFromFile(keyFile);
    if (const char* env = std::getenv(kBackupKeyVariable); env != nullptr && *env != '\0') {
      return KeyFromText(env);
    }
    if (auto typed = ReadHiddenLine("Clave de la copia de seguridad: ")) return KeyFromText(*typed);
    return {{}, MakeError(ErrKind::Refused, kMissingKeyMessage)};
  };
}

} // namespace corvanto
