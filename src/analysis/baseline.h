// The description of the before-inventory that a report shows on its baseline line.
#pragma once

#include <string>

#include "analysis/report.h"
#include "inventory/snapshot.h"

namespace corvanto {

inline constexpr const char* kIdentityMatches = "huellas coinciden";
inline constexpr const char* kIdentityUnverified = "no verificable";

// Fills the five baseline fields of `r` from the before-inventory read from `beforePath`, whose
// bytes have the SHA-256 `digest`, compared with the current inventory `after`. Call it only
// when a before-inventory took part; without one the fields stay empty (schema 0).
void FillBaseline(Report& r, const std::string& beforePath, const std::string& digest,
                  const Snapshot& before, const Snapshot& after);

} // namespace corvanto
