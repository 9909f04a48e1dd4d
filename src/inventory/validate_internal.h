// Test seam of the before-inventory vetting: lets a test act between its read and its check that
// the file did not change.
#pragma once

#include <functional>
#include <string>

#include "inventory/inventory.h"

namespace corvanto {

// validateInventoryFile, calling `afterRead` (when set) once the bytes are read and before the
// open file is examined again.
Result<VettedInventory> vetInventoryFile(const std::string& path,
                                         const std::function<void()>& afterRead);

} // namespace corvanto
