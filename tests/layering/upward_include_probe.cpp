// Compiled as part of the inventory layer: the analysis layer sits above it, so this include must
// not be found.
#include "analysis/report.h"
