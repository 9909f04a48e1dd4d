// The key of an encrypted backup on the command line: never an argument value.
#pragma once

#include <functional>
#include <string>

#include "base/error.h"

namespace corvanto {

// The environment variable that may hold the key text.
inline constexpr const char* kBackupKeyVariable = "CORVANTO_BACKUP_KEY";

// Asked only when the backup turns out to be encrypted: the key in `keyFile` when one is named
// (the key alone or the emergency kit), else the key in CORVANTO_BACKUP_KEY when set, else the
// key typed on the terminal without echo. Fails with the missing-key text when none of them
// gives one, or with the key file's error.
std::function<Result<std::string>()> CliBackupKey(std::string keyFile);

} // namespace corvanto
