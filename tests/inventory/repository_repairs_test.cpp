// Repositories named by repair issues of the store, as the scan keeps them and the analysis
// matches them.
#include <string>

#include <gtest/gtest.h>

#include "inventory/inventory.h"

namespace corvanto {

namespace {

// Every repair built here carries the same third field, "warning", so only the domain and the id
// can change what the checks below decide.
Repair repair(const std::string& domain, const std::string& id) {
  return Repair{domain, id, "warning"};
}

// The expectations require a full-name match to ignore letter case and to count only under the
// "hacs" domain: the same lower-cased name under "homeassistant" is not a match.
TEST(RepositoryInRepairs, FullNameOrRemovedIdInStoreIssues) {
  Repository r;
  r.FullName = "Piitaya/Lovelace-Mushroom";
  r.ID = "123456";
  EXPECT_TRUE(repositoryInRepairs(r, {repair("hacs", "archived_piitaya/lovelace-mushroom")}));
  EXPECT_FALSE(repositoryInRepairs(r, {repair("homeassistant", "piitaya/lovelace-mushroom")}));

  // With no full name, the repair is matched by ID: "removed_" may appear anywhere in the id, in
  // any letter case, followed by the ID.
  r.FullName.clear();
  EXPECT_TRUE(repositoryInRepairs(r, {repair("marketplace", "repository_removed_123456")}));
  EXPECT_TRUE(repositoryInRepairs(r, {repair("marketplace", "Removed_123456_x")}));
  EXPECT_FALSE(repositoryInRepairs(r, {repair("marketplace", "restart_required_123456")}));
  // The ID must be delimited, not merely present. "12345" does not match inside "123456" or
  // "0123450", but it does match as the separate part after "removed_123456_".
  r.ID = "12345";
  EXPECT_FALSE(repositoryInRepairs(r, {repair("marketplace", "repository_removed_123456")}));
  EXPECT_FALSE(repositoryInRepairs(r, {repair("marketplace", "removed_0123450")}));
  EXPECT_TRUE(repositoryInRepairs(r, {repair("marketplace", "removed_123456_12345")}));
}

} // namespace

} // namespace corvanto
