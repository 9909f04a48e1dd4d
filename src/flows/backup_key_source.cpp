// The key of an encrypted backup, from the places a front end offers it.
#include "flows/backup_key_source.h"

#include <utility>

#include "backup/backup_key.h"
#include "backup/secure_tar.h"

namespace corvanto {

std::function<Result<std::string>()> BackupKeyFrom(BackupKeyPlaces places) {
  return [places = std::move(places)]() -> Result<std::string> {
    if (!places.KeyFile.empty()) return KeyFromFile(places.KeyFile);
    if (!places.KeyText.empty()) return KeyFromText(places.KeyText);
    if (places.ask) {
      if (std::optional<std::string> typed = places.ask()) return KeyFromText(*typed);
    }
    return {{}, MakeError(ErrKind::Refused, kMissingKeyMessage)};
  };
}

} // namespace corvanto
