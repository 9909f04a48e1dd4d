// The key of an encrypted backup, from the places a front end offers it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/error.h"

namespace corvanto {

// Where a front end looks for the key, tried in this order.
struct BackupKeyPlaces {
  std::string KeyFile; // a file holding the key alone or the emergency kit; empty: none
  std::string KeyText; // the key as text (from the environment, say); empty: none
  // Asks the user; nothing when no one can answer. May be empty.
  std::function<std::optional<std::string>()> ask;
};

// A key source for BackupChoice::Key and ScanTextRequest::Key, asked only when the backup turns
// out to be encrypted: the key of the first place that holds one, read from the file or the text
// as a key or an emergency kit. Fails with the key file's error, or with the missing-key text
// when no place gives a key.
std::function<Result<std::string>()> BackupKeyFrom(BackupKeyPlaces places);

} // namespace corvanto
