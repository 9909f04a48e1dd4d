// Helpers the flows share: the size bound of a saved inventory, the stop request, the scan.
#pragma once

#include <cstdint>
#include <string>

#include "base/error.h"
#include "flows/config_choice.h"
#include "inventory/snapshot.h"

namespace corvanto {

struct Ui;

namespace flows_internal {

// A saved inventory is at most this large (the bound of every inventory reader); a copy source
// above it is refused rather than read into memory.
inline constexpr std::uint64_t kMaxInventoryBytes = 32u << 20;

// Whether the user has asked the front end to stop the running action.
bool stopRequested(const Ui& ui);

// The scan of the chosen configuration (the folder, or a backup) for an action, its stages told
// to the Ui's scanProgress. Once the user asks to stop it reads nothing more and tells no more
// stages, and what it returns is to be discarded.
Result<Snapshot> scanForAction(const Ui& ui, const ConfigChoice& choice);

} // namespace flows_internal

} // namespace corvanto
