// YAML reference scan: patterns, walk rules, line numbering and every bound.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scan/config_source.h"
#include "scan/extended_internal.h"
#include "support/config_dir.h"

namespace corvanto {

using testing_support::ConfigDir;

namespace {

// Formats a reference as "Kind File:Line". A whole scan then compares as one vector of strings,
// and a failure prints every reference found.
std::string refLine(const CodeReference& r) {
  return r.Kind + " " + r.File + ":" + std::to_string(r.Line);
}

// Keeps the scan's own order, so the expected vectors below also check the order in which
// references are reported.
std::vector<std::string> refLines(const ReferenceScan& scan) {
  std::vector<std::string> out;
  for (const CodeReference& r : scan.References)
    out.push_back(refLine(r));
  return out;
}

// Each line yields at most one kind. Case is ignored, and a match needs a boundary on both sides
// (telegram_bot and xnotify fail). Spaces or tabs around the colon are allowed, as are mixed
// quotes in the template. A line that starts with # is ignored, but a trailing comment is not. A
// line holding both patterns gets the notify kind, so that pattern is tried first.
TEST(ReferenceKind, ThreePatternsInOrder) {
  const struct {
    const char* Line;
    std::string_view Want;
  } cases[] = {
      {"service: notify.telegram", kKindNotifyTelegram},
      {"- action: NOTIFY.Telegram", kKindNotifyTelegram},
      {"action: notify.telegram_bot", ""},
      {"action: xnotify.telegram", ""},
      {"- platform: telegram", kKindLegacyPlatform},
      {"platform :telegram # old", kKindLegacyPlatform},
      {"platform:\ttelegram", kKindLegacyPlatform},
      {"platform: telegram_bot", ""},
      {"my_platform: telegram", ""},
      {"{{ integration_entities( \"hacs\" ) }}", kKindHacsTemplate},
      {"{{ integration_entities('HACS') | list }}", kKindHacsTemplate},
      {"{{ integration_entities('hacs\") }}", kKindHacsTemplate},
      {"{{ integration_entities('hacs_x') }}", ""},
      {"platform: telegram  # then notify.telegram", kKindNotifyTelegram},
      {"# service: notify.telegram", ""},
  };
  // Streams the input line into the failure message so a failing case can be told apart.
  for (const auto& c : cases)
    EXPECT_EQ(referenceKind(c.Line), c.Want) << c.Line;
}

// Builds a tree whose expected references come out in byte order of the path, so Scripts.YML, with
// an upper-case S, comes before automations.yaml. The .YML suffix still counts when its case
// differs, and notes.txt is neither read nor counted.
TEST(ScanReferences, NumbersEveryLineAndReportsForwardSlashPaths) {
  ConfigDir d;
  std::string automations;
  for (int i = 1; i <= 11; ++i)
    automations += i == 3 ? "  # service: notify.telegram\r\n" : "- id: x\r\n";
  automations += "    service: notify.telegram\r\n";
  d.put("automations.yaml", automations)
      .put("packages/notify/telegram.yaml", "notify:\n  - platform: telegram\n    name: tg")
      .put("templates.yml", "t: \"{{ integration_entities('hacs') }}\"\n")
      .put("Scripts.YML", "s:\n  - service: notify.telegram\n")
      .put("notes.txt", "service: notify.telegram\n");

  const ReferenceScan scan = scanReferences(d.root(), FolderSource());
  EXPECT_EQ(refLines(scan),
            (std::vector<std::string>{
                "notify.telegram Scripts.YML:2",
                "notify.telegram automations.yaml:12",
                "plataforma notify telegram heredada packages/notify/telegram.yaml:2",
                "plantilla integration_entities('hacs') templates.yml:1",
            }))
      << d.listing();
  // Only the four files with a YAML suffix are counted in the status.
  EXPECT_EQ(scan.Status, "4 archivos YAML examinados");
}

// Every listed folder holds a matching file, so any folder that is wrongly entered shows up as an
// extra reference. WWW and Venv show that folder names are compared without case, and the nested
// packages/My_Backup_2024 shows the rule applies below the top level too.
TEST(ScanReferences, SkippedFoldersAreNeverEntered) {
  ConfigDir d;
  for (const char* dir :
       {".storage", "custom_components", "WWW", "deps", "tts", "node_modules", "Venv", "backups",
        "config_old", "automations.disabled", "_mojibake_x", "packages/My_Backup_2024"})
    d.put(std::string(dir) + "/a.yaml", "service: notify.telegram\n");
  d.put("packages/www_cards/a.yaml", "service: notify.telegram\n");
  const ReferenceScan scan = scanReferences(d.root(), FolderSource());
  EXPECT_EQ(refLines(scan),
            (std::vector<std::string>{"notify.telegram packages/www_cards/a.yaml:1"}));
  // Files inside skipped folders are not counted either.
  EXPECT_EQ(scan.Status, "1 archivos YAML examinados");
}

TEST(ScanReferences, EmptyAndUnexaminableFolders) {
  ConfigDir d;
  d.put("configuration.txt", "");
  ReferenceScan scan = scanReferences(d.root(), FolderSource());
  EXPECT_TRUE(scan.References.empty());
  EXPECT_EQ(scan.Status, "0 archivos YAML examinados");

  // A root that cannot be opened is reported as a partial read with zero files, not as an empty
  // configuration.
  scan = scanReferences(d.path("missing"), FolderSource());
  EXPECT_TRUE(scan.References.empty());
  EXPECT_EQ(scan.Status,
            "0 archivos YAML examinados; lectura parcial o límite de archivos alcanzado");
}

TEST(ScanReferences, FilesOverFourMiBAreCountedButNotRead) {
  constexpr std::size_t kLimit = 4 * 1024 * 1024;
  std::string exact = "service: notify.telegram\n";
  exact.resize(kLimit, '\n');
  ConfigDir d;
  // b_over.yaml is kLimit + 1 bytes, one past the bound.
  d.put("a_exact.yaml", exact).put("b_over.yaml", exact + "\n");
  const ReferenceScan scan = scanReferences(d.root(), FolderSource());
  EXPECT_EQ(refLines(scan), (std::vector<std::string>{"notify.telegram a_exact.yaml:1"}));
  // The oversized file is counted but yields no reference, and skipping it does not add the
  // partial-read suffix.
  EXPECT_EQ(scan.Status, "2 archivos YAML examinados");
}

TEST(ScanReferences, LineOverOneMiBEndsTheFileAndMarksTheScanPartial) {
  constexpr std::size_t kLine = 1024 * 1024;
  ConfigDir d;
  // A line of kLine - 1 bytes fits with its line feed; one byte more does not.
  d.put("a_fits.yaml",
        "platform: telegram\n" + std::string(kLine - 1, 'x') + "\nservice: notify.telegram\n");
  ReferenceScan scan = scanReferences(d.root(), FolderSource());
  EXPECT_EQ(refLines(scan),
            (std::vector<std::string>{"plataforma notify telegram heredada a_fits.yaml:1",
                                      "notify.telegram a_fits.yaml:3"}));
  EXPECT_EQ(scan.Status, "1 archivos YAML examinados");
  EXPECT_FALSE(scan.Partial);

  d.put("b_long.yaml",
        "platform: telegram\n" + std::string(kLine, 'x') + "\nservice: notify.telegram\n");
  scan = scanReferences(d.root(), FolderSource());
  EXPECT_EQ(scan.References.size(), 3u);
  EXPECT_EQ(refLine(scan.References.back()), "plataforma notify telegram heredada b_long.yaml:1");
  EXPECT_EQ(scan.Status,
            "2 archivos YAML examinados; lectura parcial o límite de archivos alcanzado");
  // The partial flag and the status suffix are raised together.
  EXPECT_TRUE(scan.Partial);
}

TEST(ScanReferences, LineNumbersHoldAcrossBufferRefills) {
  // Three and a half MiB of short lines, with hits spread over the whole file and one final line
  // without a line feed.
  std::string text;
  std::vector<std::string> want;
  int line = 0;
  // The loop runs until the text passes 3.5 MiB. A hit comes every 9973rd line, so hits land at
  // many different offsets across the file.
  while (text.size() < 3 * 1024 * 1024 + 512 * 1024) {
    ++line;
    if (line % 9973 == 0) {
      text += "  - service: notify.telegram\n";
      want.push_back("notify.telegram big.yaml:" + std::to_string(line));
    } else {
      text += "  - entity_id: light.kitchen_" + std::to_string(line) + "\n";
    }
  }
  // A last line with no line feed is still scanned and numbered one past the last full line.
  text += "platform: telegram";
  want.push_back("plataforma notify telegram heredada big.yaml:" + std::to_string(line + 1));
  ConfigDir d;
  d.put("big.yaml", text);
  const ReferenceScan scan = scanReferences(d.root(), FolderSource());
  EXPECT_EQ(refLines(scan), want);
  EXPECT_EQ(scan.Status, "1 archivos YAML examinados");
}

// Of 2500 hits, only the first 2000 in file order are kept. The status carries a suffix of its
// own, separate from the partial-read one.
TEST(ScanReferences, KeepsTheFirstTwoThousandReferences) {
  std::string text;
  for (int i = 0; i < 2500; ++i)
    text += "- service: notify.telegram\n";
  ConfigDir d;
  d.put("automations.yaml", text);
  const ReferenceScan scan = scanReferences(d.root(), FolderSource());
  // ASSERT stops the test before back() is read from a vector of the wrong size.
  ASSERT_EQ(scan.References.size(), 2000u);
  EXPECT_EQ(scan.References.back().Line, 2000);
  EXPECT_EQ(scan.Status, "1 archivos YAML examinados; límite de 2000 referencias alcanzado");
}

// With 1600 files, the 1501st YAML file is counted but not read. The status therefore says 1501
// files and carries the partial suffix, while only 1500 references exist.
TEST(ScanReferences, StopsAtTheFifteenHundredFirstYamlFile) {
  ConfigDir d;
  for (int i = 0; i < 1600; ++i) {
    char name[32];
    // Zero-padding to four digits makes byte order match numeric order, so f1499 is the last file
    // read.
    std::snprintf(name, sizeof name, "p/f%04d.yaml", i);
    d.put(name, "action: notify.telegram\n");
  }
  const ReferenceScan scan = scanReferences(d.root(), FolderSource());
  ASSERT_EQ(scan.References.size(), 1500u);
  EXPECT_EQ(scan.References.back().File, "p/f1499.yaml");
  EXPECT_EQ(scan.Status,
            "1501 archivos YAML examinados; lectura parcial o límite de archivos alcanzado");
}

// A link to a file is read and reported under the link's own path. The linked folder packages,
// which holds more.yaml, is not entered.
TEST(ScanReferences, LinkToAFileIsReadLinkToAFolderNeverEnteredFifoNeverOpened) {
  ConfigDir d;
  d.put("outside/secret.yaml", "service: notify.telegram\n").mkdirs("config");
  d.put("outside/more.yaml", "service: notify.telegram\n");
  const bool link = d.putLink("config/linked.yaml", d.path("outside/secret.yaml"));
  const bool dirLink = d.putLink("config/packages", d.path("outside"));
  // Skips where links cannot be made, such as a file system without link support.
  if (!link || !dirLink) GTEST_SKIP() << "no links here";
  const bool fifo = d.putFifo("config/pipe.yaml");
  const ReferenceScan scan = scanReferences(d.path("config"), FolderSource());
  EXPECT_EQ(refLines(scan), (std::vector<std::string>{"notify.telegram linked.yaml:1"}));
  // A FIFO named .yaml is counted as examined but never opened. Opening it for reading would block
  // with no writer. If no FIFO could be made, only the linked file is counted.
  EXPECT_EQ(scan.Status, fifo ? "2 archivos YAML examinados" : "1 archivos YAML examinados");
}

// The root itself is a symbolic link; the walk follows it, and paths are reported relative to the
// link.
TEST(ScanReferences, ConfigurationFolderNamedThroughALinkIsWalked) {
  ConfigDir d;
  d.put("data/config/automations.yaml", "- service: notify.telegram\n");
  d.put("data/config/packages/p.yaml", "platform: telegram\n");
  if (!d.putLink("config", d.path("data/config"))) GTEST_SKIP() << "no symbolic links here";
  const ReferenceScan scan = scanReferences(d.path("config"), FolderSource());
  EXPECT_EQ(refLines(scan),
            (std::vector<std::string>{"notify.telegram automations.yaml:1",
                                      "plataforma notify telegram heredada packages/p.yaml:1"}));
  EXPECT_EQ(scan.Status, "2 archivos YAML examinados");
}

} // namespace

} // namespace corvanto
