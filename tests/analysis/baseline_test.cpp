// The description of the before-inventory filled into a report.
#include "analysis/baseline.h"

#include <gtest/gtest.h>

namespace corvanto {

namespace {

Snapshot inventory(std::int64_t schema, std::string captured, std::string instance) {
  Snapshot s;
  s.Schema = schema;
  s.CapturedUTC = std::move(captured);
  s.InstanceHash = std::move(instance);
  return s;
}

// Checks that the name, schema and date come from the before-inventory and the given digest. The
// after-inventory passed as the last argument has a different schema (4) and date, so taking a
// field from the wrong inventory would show. The identity matches because both fingerprints are
// "h1".
TEST(Baseline, DescribesTheChosenFile) {
  Report r;
  Snapshot before = inventory(3, "2026-10-30T08:00:00Z", "h1");
  FillBaseline(r, "carpeta/sub/antes_20261030_080000_000000000.json", std::string(64, 'c'), before,
               inventory(4, "2026-11-05T10:00:00Z", "h1"));
  EXPECT_EQ(r.BaselineName, "antes_20261030_080000_000000000.json");
  EXPECT_EQ(r.BaselineSHA256, std::string(64, 'c'));
  EXPECT_EQ(r.BaselineSchema, 3);
  EXPECT_EQ(r.BaselineDate, "2026-10-30T08:00:00Z");
  EXPECT_EQ(r.BaselineIdentity, "huellas coinciden");
}

// An empty fingerprint on either side makes the identity unverifiable. This holds even when both
// are empty, so two missing fingerprints never count as a match; only equal, non-empty values give
// "huellas coinciden".
TEST(Baseline, IdentityIsUnverifiableUnlessBothFingerprintsMatch) {
  struct Case {
    const char* before;
    const char* after;
    const char* identity;
  };
  const Case cases[] = {
      {"h1", "h1", "huellas coinciden"}, {"h1", "h2", "no verificable"},
      {"", "h1", "no verificable"},      {"h1", "", "no verificable"},
      {"", "", "no verificable"},
  };
  for (const Case& c : cases) {
    Report r;
    FillBaseline(r, "antes.json", "d", inventory(4, "t", c.before), inventory(4, "t", c.after));
    // Streaming the fingerprint pair names the failing row, since all rows share one loop.
    EXPECT_EQ(r.BaselineIdentity, c.identity) << c.before << " / " << c.after;
  }
}

// The name is what follows the last '/'. Non-ASCII letters and spaces in the path don't disturb
// the split, and a path without folders is kept whole. Reusing r shows that a second call
// overwrites the earlier name.
TEST(Baseline, NameIsTheLastElementWithoutFolders) {
  Report r;
  FillBaseline(r, "año/inventario previo.json", "d", inventory(4, "t", ""), inventory(4, "t", ""));
  EXPECT_EQ(r.BaselineName, "inventario previo.json");
  FillBaseline(r, "sólo.json", "d", inventory(4, "t", ""), inventory(4, "t", ""));
  EXPECT_EQ(r.BaselineName, "sólo.json");
}

} // namespace

} // namespace corvanto
