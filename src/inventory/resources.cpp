// Dashboard resource references (not collected yet).
#include "inventory/extended.h"

std::vector<Resource> collectResources(const std::string& /*root*/,
                                       const boost::json::value* /*registered*/) {
  return {};
}
