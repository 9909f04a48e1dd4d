// Test seam of the before-inventory vetting: lets a test act between its reads.
#pragma once

#include <functional>
#include <string>

#include "inventory/inventory.h"

namespace corvanto {

// validateInventoryFile, calling `afterLoad` (when set) after the full load and before the last
// read of the file.
Result<VettedInventory> vetInventoryFile(const std::string& path,
                                         const std::function<void()>& afterLoad);

} // namespace corvanto
