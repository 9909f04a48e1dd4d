// The application folder's path, formed from the per-user data folder.
#include "base/app_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/utf8.h"

namespace corvanto {

namespace {

// `slashed` with the platform's separator.
std::string native(const std::string& slashed) {
  return PathToUtf8(PathFromUtf8(slashed).make_preferred());
}

TEST(ApplicationFolder, LevelsJoinedBelowTheDataFolderAndCleaned) {
  const struct {
    const char* root;
    const char* folder;
  } cases[] = {
      {"data/local", "data/local/QuillmereHub/Corvanto"},
      {"data/local/", "data/local/QuillmereHub/Corvanto"},      // the trailing separator disappears
      {"data//x/../local", "data/local/QuillmereHub/Corvanto"}, // cleaned as a whole
      // No data folder: the levels alone, as the audit names the folder it looked in.
      {"", "QuillmereHub/Corvanto"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ApplicationFolder(c.root), native(c.folder)) << c.root;
  }
}

} // namespace

} // namespace corvanto
