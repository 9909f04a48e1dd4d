// Classification of custom integration folders.
#include <string>

#include <gtest/gtest.h>

#include "scan/extended_internal.h"

namespace corvanto {

namespace {

// Manifest and init both present with the given domain, the shape that is valid when the domain
// matches the folder name.
Component complete(const std::string& domain) {
  Component c;
  c.Manifest = true;
  c.Init = true;
  c.Domain = domain;
  return c;
}

// Snapshot with one config entry for domain; the entry id is arbitrary.
Snapshot withEntryFor(const std::string& domain, bool disabled = false) {
  Snapshot s;
  s.ConfigEntries["01JABCDEF"] = ConfigEntry{domain, "Title", disabled};
  return s;
}

// __MACOSX in any letter case, a leading underscore, and names with a .disabled or .old suffix
// followed by anything are leftovers, even with a matching entry and full files.
TEST(ClassifyComponent, LeftoverNamesWinOverFilesAndEntries) {
  for (const char* name : {"__MACOSX", "__macosx", "_backup", "foo.disabled", "foo.disabled_2",
                           "foo.old", "foo.older", "x.old_2024"}) {
    EXPECT_EQ(classifyComponent(name, withEntryFor(name), complete(name)), kClassLeftover) << name;
    EXPECT_EQ(classifyComponent(name, Snapshot{}, Component{}), kClassLeftover) << name;
  }
}

// old. as a prefix, .Disabled with a capital and a trailing underscore are not leftovers, so the
// files decide: complete is valid, empty is unidentified.
TEST(ClassifyComponent, NamesThatOnlyResembleLeftoversAreJudgedByTheirFiles) {
  for (const char* name : {"old.foo", "foo.Disabled", "foo_"}) {
    EXPECT_EQ(classifyComponent(name, Snapshot{}, complete(name)), kClassValid) << name;
    EXPECT_EQ(classifyComponent(name, Snapshot{}, Component{}), kClassUnidentified) << name;
  }
}

TEST(ClassifyComponent, CompleteIntegrationNamingItsFolderIsValidWithOrWithoutEntry) {
  EXPECT_EQ(classifyComponent("alexa_media", Snapshot{}, complete("alexa_media")), kClassValid);
  EXPECT_EQ(classifyComponent("alexa_media", withEntryFor("alexa_media"), complete("alexa_media")),
            kClassValid);
}

// The domain must equal the folder name exactly; a mismatch or an unreadable manifest gives
// kClassNeedsReview, unless an entry for the folder name exists, which turns it into
// kClassIncompleteConfigured.
TEST(ClassifyComponent, ConfiguredNameOutranksStructuralReview) {
  const Component mismatched = complete("Alexa_Media");
  EXPECT_EQ(classifyComponent("alexa_media", withEntryFor("alexa_media"), mismatched),
            kClassIncompleteConfigured);
  EXPECT_EQ(classifyComponent("alexa_media", withEntryFor("other"), mismatched), kClassNeedsReview);

  Component unreadable = complete("alexa_media");
  unreadable.Error = "manifest.json no legible";
  EXPECT_EQ(classifyComponent("alexa_media", Snapshot{}, unreadable), kClassNeedsReview);
  EXPECT_EQ(classifyComponent("alexa_media", withEntryFor("alexa_media"), unreadable),
            kClassIncompleteConfigured);
}

// Init alone is enough only with an entry for the exact folder name, even a disabled one; an entry
// differing by letter case does not count.
TEST(ClassifyComponent, InitWithoutManifestNeedsAConfiguredEntry) {
  Component initOnly;
  initOnly.Init = true;
  EXPECT_EQ(
      classifyComponent("tuya_local", withEntryFor("tuya_local", /*disabled=*/true), initOnly),
      kClassIncompleteConfigured);
  EXPECT_EQ(classifyComponent("tuya_local", withEntryFor("Tuya_Local"), initOnly),
            kClassUnidentified);
  EXPECT_EQ(classifyComponent("tuya_local", Snapshot{}, Component{}), kClassUnidentified);
}

} // namespace

} // namespace corvanto
