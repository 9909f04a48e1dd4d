// The extended stage of the scan (nothing runs in it yet).
#include "inventory/extended.h"

void scanExtended(const std::string& /*root*/, Snapshot& /*s*/, const ScanProgress& /*progress*/) {}
