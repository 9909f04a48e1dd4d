// Saving the report page to a new file.
#include "html/html.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "html/sample_report.h"
#include "support/config_dir.h"

namespace corvanto {

namespace {

using testing_support::ConfigDir;
using testing_support::ReadAll;

// Compares the saved file with RenderToString of the same report, so the file must hold the
// rendered page byte for byte, with nothing added, dropped or re-encoded on the way to disk.
TEST(SaveHTML, WritesTheWholePageToANewFile) {
  ConfigDir dir;
  const std::string path = dir.path("informe.html");
  Report r = report_samples::HostileReport();
  ASSERT_FALSE(Failed(SaveHTML(path, r)));
  EXPECT_EQ(ReadAll(path), report_samples::RenderToString(r));
}

// A second save to a path that now exists must report Exists and leave the file alone.
TEST(SaveHTML, SavingTwiceFailsAndLeavesTheFirstPageIntact) {
  ConfigDir dir;
  const std::string path = dir.path("informe.html");
  Report first = report_samples::HostileReport();
  ASSERT_FALSE(Failed(SaveHTML(path, first)));
  const std::string before = ReadAll(path);

  // The second report differs in verdict and findings, so any overwrite, even a partial one, would
  // change the bytes read back below.
  Report second = first;
  second.Verdict = "AUDITORÍA PARCIAL";
  second.Findings.clear();
  Error err = SaveHTML(path, second);
  EXPECT_EQ(err.Kind, ErrKind::Exists);
  EXPECT_FALSE(err.Message.empty());
  EXPECT_EQ(ReadAll(path), before);
}

// A folder at the target path is also Exists, and the file inside it must keep its content.
TEST(SaveHTML, NothingExistingAtThePathIsTouched) {
  ConfigDir dir;
  dir.put("ocupado/dentro.txt", "x");
  Error err = SaveHTML(dir.path("ocupado"), report_samples::HostileReport());
  EXPECT_EQ(err.Kind, ErrKind::Exists);
  EXPECT_EQ(ReadAll(dir.path("ocupado/dentro.txt")), "x");
}

TEST(SaveHTML, MissingFolderIsASystemError) {
  ConfigDir dir;
  Error err = SaveHTML(dir.path("no/existe/informe.html"), report_samples::HostileReport());
  EXPECT_EQ(err.Kind, ErrKind::System);
  // rfind with position 0 only matches at the start, so this checks that the message begins with
  // that prefix.
  EXPECT_EQ(err.Message.rfind("no se puede crear el archivo: ", 0), 0u) << err.Message;
}

#ifndef _WIN32
TEST(SaveHTML, PageIsReadableAndWritableByItsOwnerOnly) {
  ConfigDir dir;
  const std::string path = dir.path("informe.html");
  ASSERT_FALSE(Failed(SaveHTML(path, report_samples::HostileReport())));
  std::error_code ec;
  auto perms = std::filesystem::status(path, ec).permissions();
  ASSERT_FALSE(ec);
  // Masking with perms::all drops the setuid, setgid and sticky bits, so only the nine permission
  // bits are compared: 0600 exactly.
  EXPECT_EQ(perms & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}
#endif

} // namespace

} // namespace corvanto
