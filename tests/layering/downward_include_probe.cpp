// Compiled as part of the inventory layer: its own headers and the base layer's are found.
#include "base/error.h"
#include "inventory/inventory.h"
