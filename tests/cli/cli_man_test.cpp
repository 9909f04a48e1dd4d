// The manual page of the Linux package (packaging/corvanto.1) against the program's own help:
// every command and option the help names is described there, and it names no other; it is
// UTF-8 and renders without a replaced character.
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/utf8.h"
#include "run_program.h"
#include "support/config_dir.h"

namespace corvanto {

namespace {

using testing_support::ConfigDir;
using testing_support::ProgramRun;
using testing_support::ReadAll;

const std::string kManPage = CORVANTO_SOURCE_DIR "/packaging/corvanto.1";
// Commands whose own --help is read; the top-level help is read separately with an empty command.
const std::vector<std::string> kCommands = {"capture", "audit", "analyze", "scan", "help"};

// The options a text names ("--config", "-h"), once each.
std::set<std::string> optionsIn(const std::string& text) {
  // Group 2 is the option: one or two dashes, a lowercase letter, then lowercase letters or
  // hyphens, so a name stops at the first other character. It must follow the start of the text,
  // whitespace, a comma, a parenthesis, a bracket, a bar or a slash; for "[--config DIR|-h]" this
  // gives "--config" and "-h". The set keeps each name once.
  static const std::regex option("(^|[\\s,(\\[|/])(--?[a-z][a-z-]*)");
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
       it != std::sregex_iterator(); ++it) {
    found.insert((*it)[2].str());
  }
  return found;
}

// The page's source with roff's escaped hyphens made plain.
std::string manText() {
  // Roff writes a hyphen as "\-", which the option pattern would not match; erasing only the
  // backslash turns "\-\-after" into "--after", and the next search resumes at the same index,
  // which now holds a plain hyphen.
  std::string text = ReadAll(kManPage);
  for (std::size_t at = text.find("\\-"); at != std::string::npos; at = text.find("\\-", at))
    text.erase(at, 1);
  return text;
}

// An empty command gives "corvanto --help"; any non-zero exit fails the test, and only standard
// output is returned.
std::string helpOf(const std::string& command) {
  std::vector<std::string> args;
  if (!command.empty()) args.push_back(command);
  args.push_back("--help");
  const ProgramRun r = testing_support::RunProgram(
      CORVANTO_BIN, args, testing_support::TestEnvironment({}), CORVANTO_SOURCE_DIR);
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  return r.Out;
}

TEST(ManPage, IsUtf8AndSaysSo) {
  const std::string page = ReadAll(kManPage);
  ASSERT_FALSE(page.empty()) << kManPage;
  EXPECT_TRUE(IsValidUtf8(page));
  // rfind with position 0 succeeds only when the page begins with this coding line.
  EXPECT_EQ(page.rfind(".\\\" -*- coding: UTF-8 -*-\n", 0), 0u);
}

TEST(ManPage, DescribesEveryCommandAndOptionOfTheHelpAndNoOther) {
  const std::string page = manText();
  std::set<std::string> helpOptions = optionsIn(helpOf(""));
  for (const std::string& command : kCommands) {
    const std::string help = helpOf(command);
    const std::set<std::string> found = optionsIn(help);
    helpOptions.insert(found.begin(), found.end());
    // Each command must have its own synopsis line.
    EXPECT_NE(page.find("\n.B corvanto " + command + "\n"), std::string::npos)
        << command << " is not in the synopsis";
    // A command with an argument is set in bold with the argument in italics.
    EXPECT_TRUE(page.find("\n.B " + command + "\n") != std::string::npos ||
                page.find("\n.BI " + command + " ") != std::string::npos)
        << command << " is not described";
  }
  // Guards against the pattern or the help silently yielding few options, which would let the
  // two-way comparison below pass on almost nothing.
  ASSERT_GT(helpOptions.size(), 15u);
  const std::set<std::string> pageOptions = optionsIn(page);
  for (const std::string& option : helpOptions) {
    // Both directions are checked: an option missing from the page and an option the help no
    // longer has each fail.
    EXPECT_EQ(pageOptions.count(option), 1u) << option << " of the help is not in the man page";
  }
  for (const std::string& option : pageOptions) {
    EXPECT_EQ(helpOptions.count(option), 1u) << option << " of the man page is not in the help";
  }
  // Exit codes, files, environment and examples.
  for (const char* section : {".SH \"ESTADO DE SALIDA\"", ".SH ARCHIVOS", ".SH ENTORNO",
                              ".SH EJEMPLOS", "CORVANTO_BACKUP_KEY"}) {
    // The last entry is an environment variable name, not a section heading, and it must appear
    // somewhere on the page.
    EXPECT_NE(page.find(section), std::string::npos) << section;
  }
}

TEST(ManPage, RendersWithoutAReplacedCharacter) {
  std::error_code ec;
  if (!std::filesystem::exists("/usr/bin/man", ec)) {
    GTEST_SKIP() << "man is not installed (tools/setup-deps.sh release installs it)";
  }
  ConfigDir dir;
  const std::string page = dir.path("corvanto.1");
  // The page is copied to a temporary folder and rendered with man -l; cat as pager sends the text
  // to standard output at a width of 80 columns.
  dir.put("corvanto.1", ReadAll(kManPage));
  const ProgramRun r =
      testing_support::RunProgram("/usr/bin/man", {"-l", page},
                                  testing_support::TestEnvironment({{"LANG", "C.UTF-8"},
                                                                    {"LC_ALL", "C.UTF-8"},
                                                                    {"MANWIDTH", "80"},
                                                                    {"MANPAGER", "cat"},
                                                                    {"PAGER", "cat"}}),
                                  dir.root());
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  // Two question marks or the UTF-8 bytes of U+FFFD in the rendering are taken as a replaced
  // character.
  EXPECT_EQ(r.Out.find("??"), std::string::npos) << r.Out;
  EXPECT_EQ(r.Out.find("\xEF\xBF\xBD"), std::string::npos) << r.Out;
  // Accented text and a section heading must come out intact, showing UTF-8 passed through the
  // formatter.
  EXPECT_NE(r.Out.find("auditoría de solo lectura"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("ESTADO DE SALIDA"), std::string::npos) << r.Out;
  EXPECT_TRUE(r.Err.empty()) << r.Err; // no warning of the formatter either
}

} // namespace

} // namespace corvanto
