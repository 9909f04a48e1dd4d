// CLI11-free text helpers of the command line: the closest valid name to a typo, text wrapped to
// the terminal width, the program's own name, typed paths and text cut between writes.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "cli/console.h"
#include "cli/line_input.h"
#include "cli/program_name.h"
#include "cli/suggest.h"
#include "cli/wrap.h"

namespace corvanto {

namespace {

TEST(ClosestName, SuggestsLikelyTyposOnly) {
  const std::vector<std::string> commands = {"scan", "capture", "audit", "analyze", "help"};
  const std::vector<std::string> options = {"--config", "--export", "--help", "-h"};
  struct Case {
    const char* typed;
    const std::vector<std::string>* valid;
    const char* expected;
  };
  const Case cases[] = {
      {"captur", &commands, "capture"}, // a letter missing
      {"audti", &commands, "audit"},    // two letters swapped
      {"ANALYZE", &commands, "analyze"},
      {"--conf", &options, "--config"}, // a prefix of one option
      {"--exprot", &options, "--export"},
      {"frobnicate", &commands, ""}, // nothing close
      {"x", &commands, ""},
      {"", &commands, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClosestName(c.typed, *c.valid), c.expected) << c.typed;
  }
}

TEST(WrapToWidth, BreaksLongLinesAtSpacesKeepingIndentAndLineEnds) {
  struct Case {
    std::string text;
    std::size_t width;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"uno dos tres cuatro", 9, "uno dos\ntres\ncuatro"},
      {"  uno dos tres", 9, "  uno dos\n  tres"},
      {"corto\r\nlínea más larga", 10, "corto\r\nlínea más\nlarga"}, // characters, not bytes
      {"palabralarguísima x", 5, "palabralarguísima\nx"},
      {"sin cambios", 0, "sin cambios"},
      {"a\n\nb", 3, "a\n\nb"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WrapToWidth(c.text, c.width), c.expected) << c.text;
  }
}

TEST(WrapToWidth, ACommandToCopyStaysOnOneLineWhateverItsLength) {
  const std::string command =
      "  corvanto audit --config /home/ana/casa/config --before "
      "/home/ana/.local/share/QuillmereHub/Corvanto/antes_20261105_102030_000000000.json";
  const std::string prose = "Ya puedes actualizar Home Assistant. Después, audita con esta "
                            "captura la carpeta que elegiste antes:";
  const std::string wrapped = WrapToWidth(prose + "\n" + command + "\nfin", 80, "  corvanto ");
  EXPECT_NE(wrapped.find("\n" + command + "\n"), std::string::npos) << wrapped;
  // The prose around it is still wrapped.
  EXPECT_EQ(wrapped.find(prose), std::string::npos) << wrapped;
  // Without the prefix, the same line is broken like any other.
  EXPECT_EQ(WrapToWidth(command, 80).find(command), std::string::npos);
}

TEST(ProgramName, IsTheProgramFileWithoutFolderOrExeExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"corvanto", "corvanto"},
      {"/usr/bin/corvanto", "corvanto"},
      {"./corvanto-3.4.2-linux-aarch64", "corvanto-3.4.2-linux-aarch64"},
      {"C:\\Programas\\Corvanto\\corvanto-cli.exe", "corvanto-cli"},
      {"corvanto-cli.EXE", "corvanto-cli"},
      {"corvanto-cli", "corvanto-cli"},
  };
  for (const auto& [argv0, name] : cases) {
    EXPECT_EQ(ProgramNameFrom(argv0), name) << argv0;
  }
  // Nothing to go by: the build's own name.
  EXPECT_FALSE(ProgramNameFrom("").empty());
  EXPECT_FALSE(ProgramNameFrom("/usr/bin/").empty());
}

TEST(ProgramName, CommandsUseTheNameTheProgramWasStartedBy) {
  const std::string before = ProgramName();
  SetProgramName("corvanto-cli");
  EXPECT_EQ(ProgramCommand("help audit"), "corvanto-cli help audit");
  EXPECT_EQ(CommandLinePrefix(), "  corvanto-cli ");
  SetProgramName("mi corvanto");
  EXPECT_NE(ProgramCommand("--help").find("mi corvanto"), std::string::npos);
  EXPECT_NE(ProgramCommand("--help"), "mi corvanto --help"); // quoted for the shell
  SetProgramName(before);
}

TEST(ExpandHome, OnlyALeadingTildeOfTheUserIsReplaced) {
  const std::pair<const char*, const char*> cases[] = {
      {"~", "/home/ana"},
      {"~/config", "/home/ana/config"},
      {"~\\config", "/home/ana\\config"},
      {"~ana/config", "~ana/config"}, // another user's folder is the shell's business
      {"/srv/~/x", "/srv/~/x"},
      {"config", "config"},
      {"", ""},
  };
  for (const auto& [typed, expanded] : cases) {
    EXPECT_EQ(ExpandHome(typed, "/home/ana"), expanded) << typed;
  }
  EXPECT_EQ(ExpandHome("~/config", "/home/ana/"), "/home/ana/config");
  EXPECT_EQ(ExpandHome("~/config", ""), "~/config");
}

TEST(CompleteUtf8Length, AnUnfinishedSequenceWaitsForTheNextWrite) {
  const std::pair<std::string, std::size_t> cases[] = {
      {"auditoría", 10},
      {"auditor\xC3", 7},      // í cut after its first byte
      {"\xE2\x86", 0},         // → cut after two of three bytes
      {"a\xE2\x86\x92", 4},    // → whole
      {"\xF0\x9F\x8F", 0},     // a four-byte sequence missing its last byte
      {"x\xFF", 2},            // an invalid byte waits for nothing
      {"\x80\x80\x80\x80", 4}, // stray continuation bytes likewise
      {"", 0},
  };
  for (const auto& [text, length] : cases) {
    EXPECT_EQ(CompleteUtf8Length(text), length) << text;
  }
}

} // namespace

} // namespace corvanto
