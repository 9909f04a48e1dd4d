// The scan over a backup: what it keeps of each file, how the tree answers the scan's questions,
// and the inventory of a backup matching that of the folder it was made from.
#include "backup/backup_source.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/path_join.h"
#include "base/utf8.h"
#include "inventory/inventory.h"
#include "scan/config_source.h"
#include "scan/file_facts.h"
#include "scan/scan.h"
#include "support/config_dir.h"

namespace {

using namespace corvanto;
using testing_support::ConfigDir;
using testing_support::CopyAsBackedUp;

// Bounds in the cases below are written in multiples of this, so each case sits exactly at a
// file's bound or one byte past it.
constexpr std::uint64_t kMiB = 1024 * 1024;

// Joins a name onto the folder the build gives as CORVANTO_BACKUP_FIXTURES, without checking that
// the file exists, so a name with no file surfaces as the open failure tested at the end.
std::string fixture(const std::string& name) {
  return std::string(CORVANTO_BACKUP_FIXTURES) + "/" + name;
}

std::string examplesBefore() {
  return std::string(CORVANTO_SOURCE_DIR) + "/examples/before";
}

// Takes the snapshot by value, so clearing CapturedUTC changes only the copy; two scans made at
// different moments then render to the same inventory text, and any difference left is one of
// content.
std::string withoutTime(Snapshot s) {
  s.CapturedUTC.clear();
  return InventoryText(s);
}

// Each case pairs a path and size with the bytes the scan keeps. A size exactly at a file's bound
// keeps all of it, and one byte over keeps nothing. The exception is home-assistant.log, whose 40
// MiB keeps a 12 MiB tail. A path at the wrong depth, or outside the folders the scan reads, keeps
// nothing at any size.
TEST(BackupSource, KeepsWhatTheScanReadsWithinItsBounds) {
  const struct {
    const char* Rel;
    std::uint64_t Size;
    std::uint64_t Kept;
  } cases[] = {
      {".HA_VERSION", 9, 9},
      {".HA_VERSION", kMiB + 1, 0},
      {".storage/core.config_entries", 32 * kMiB, 32 * kMiB},
      {".storage/core.entity_registry", 32 * kMiB + 1, 0},
      {".storage/lovelace.tablero", 10, 10},
      {".storage/lovelace_resources", 10, 10},
      {".storage/hacs.repositories", 10, 10},
      {".storage/marketplace.data", 10, 10},
      {".storage/core.uuid", 10, 10},
      {".storage/repairs.issue_registry", 10, 10},
      {".storage/auth", 10, 0},               // never read by the scan
      {".storage/core.restore_state", 10, 0}, // nor this
      {".storage/sub/lovelace.x", 10, 0},     // only files directly in .storage
      {"custom_components/riego/manifest.json", 100, 100},
      {"custom_components/manifest.json", 100, 0},
      {"custom_components/riego/sub/manifest.json", 100, 0},
      {"packages/a.yaml", 4 * kMiB, 4 * kMiB},
      {"packages/a.YML", 4 * kMiB + 1, 0},
      {"escenas.yaml", 5000000, 5000000}, // beside configuration.yaml the dashboards' bound
      {"escenas.yaml", 5000001, 0},
      {"www/tarjeta.js", 8 * kMiB, 8 * kMiB},
      {"www/community/c/c.JS", 8 * kMiB + 1, 0},
      {"www/imagen.png", 10, 0},
      {"otro/tarjeta.js", 10, 0},
      {"home-assistant.log", 100, 100},
      {"home-assistant.log", 40 * kMiB, 12 * kMiB}, // its tail
      {"home-assistant_v2.db", 3000 * kMiB, 0},
      {"media/grande.bin", 10, 0},
  };
  // The path and size both go into the failure message because several paths appear twice with
  // different sizes.
  for (const auto& c : cases)
    EXPECT_EQ(ScanKeepBytes(c.Rel, c.Size), c.Kept) << c.Rel << " " << c.Size;
}

// A file is learned only when the scan takes nothing but facts from it: registry and dashboard
// files directly in .storage, and scripts under www, within their size bounds. Files the scan
// reads whole, such as lovelace_resources, are not learned even at 10 bytes, and neither is
// configuration.yaml.
TEST(BackupSource, LearnsOnlyTheFilesWhoseFactsAreAllTheScanTakes) {
  const struct {
    const char* Rel;
    std::uint64_t Size;
    bool Learned;
  } cases[] = {
      {".storage/core.entity_registry", 32 * kMiB, true},
      {".storage/core.entity_registry", 32 * kMiB + 1, false}, // refused by its size alone
      {".storage/core.config_entries", 10, true},
      {".storage/lovelace", 10, true},
      {".storage/lovelace.tablero", 10, true},
      {".storage/lovelace_dashboards", 10, true},
      {".storage/lovelace_resources", 10, false}, // read whole as a tree
      {".storage/hacs.repositories", 10, false},
      {".storage/core.uuid", 10, false},
      {".storage/sub/lovelace.x", 10, false},
      {"www/tarjeta.js", 8 * kMiB, true},
      {"www/community/c/c.JS", 1, true},
      {"www/community/c/c.js", 0, false}, // an empty script is not inspected
      {"www/community/c/c.js", 8 * kMiB + 1, false},
      {"otro/tarjeta.js", 10, false},
      {"configuration.yaml", 10, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScanLearnsFacts(c.Rel, c.Size), c.Learned) << c.Rel << " " << c.Size;
}

// Builds a shared tree with an entry of each kind. The file helper stores only the bytes from
// keptFrom on, so home-assistant.log holds "final", its last 5 of 15 bytes, and media.bin, with
// keptFrom equal to its 11-byte size, holds nothing.
std::shared_ptr<const BackupTree> sampleTree() {
  auto t = std::make_shared<BackupTree>();
  auto dir = [&t](const char* rel) { t->Entries[rel].Kind = EntryKind::Directory; };
  auto file = [&t](const char* rel, std::string bytes, std::uint64_t keptFrom = 0) {
    BackupEntry& e = t->Entries[rel];
    e.Kind = EntryKind::File;
    e.Size = bytes.size();
    e.KeptFrom = keptFrom;
    // Kept is false for any entry whose beginning was dropped, even when bytes remain, which is
    // why a read of the log from offset zero fails below.
    e.Kept = keptFrom == 0;
    e.setBytes(bytes.substr(keptFrom));
  };
  dir(".storage");
  file(".storage/core.uuid", "{}");
  file("configuration.yaml", "homeassistant:\n");
  file("home-assistant.log", "principio|final", 10);
  file("media.bin", "sin guardar", 11);
  dir("www");
  // The link's target, configuration.yaml, is a path inside the tree, resolved when the link is
  // examined or opened.
  t->Entries["enlace.yaml"] =
      BackupEntry{EntryKind::Link, 0, false, 0, {}, "configuration.yaml", {}};
  t->Entries["tuberia"].Kind = EntryKind::Other;
  return t;
}

// Reads a source file to its end; the error text when a read fails.
std::string readAll(SourceFile& f) {
  std::string out;
  // A four-byte buffer forces many short reads, so each file's bytes cross several Read calls and
  // the positions set by Seek.
  char buf[4];
  for (;;) {
    auto [n, err] = f.Read(buf, sizeof buf);
    // An error ends the read with a marked text instead of the bytes so far, so a failure can be
    // checked with a prefix match.
    if (Failed(err)) return "error: " + err.Message;
    if (n == 0) return out;
    out.append(buf, n);
  }
}

// Paths are answered only at or below root. A sibling whose name merely starts like root, a path
// that climbs out and names root again, and a bare relative path are all Missing. A path going
// down into www and back up with .. still reaches configuration.yaml.
TEST(BackupSource, AnswersForTheFolderBelowItsRootOnly) {
  // The root is built with JoinPath so it uses the platform's separator, as a folder path would;
  // the backup's file name stands as the root folder.
  const std::string root = JoinPath(JoinPath("tmp", "x"), "copia.tar");
  const ConfigSource s = BackupConfigSource(sampleTree(), root);
  const auto at = [&root](const char* rel) { return JoinClean(root, rel); };
  const struct {
    std::string Path;
    PathKind Kind;
  } kinds[] = {
      {root, PathKind::Directory},
      {at(".storage"), PathKind::Directory},
      {at("configuration.yaml"), PathKind::File},
      {at("enlace.yaml"), PathKind::File}, // followed
      {at("tuberia"), PathKind::File},     // anything not a folder
      {JoinPath(at("www"), "..") + "/configuration.yaml", PathKind::File},
      {at("no-existe"), PathKind::Missing},
      {root + "x", PathKind::Missing}, // a sibling whose name merely starts the same
      {JoinPath(root, "..") + "/copia.tar", PathKind::Missing},
      {"configuration.yaml", PathKind::Missing},
  };
  for (const auto& k : kinds)
    EXPECT_EQ(s.Examine(k.Path), k.Kind) << k.Path;

  const auto listing = s.List(root);
  ASSERT_TRUE(listing.has_value());
  std::string names;
  for (const DirEntry& e : *listing)
    names += e.Name + " ";
  // Names come in byte order, so .storage leads, and the link and the other entry are listed like
  // any file.
  EXPECT_EQ(names, ".storage configuration.yaml enlace.yaml home-assistant.log media.bin tuberia "
                   "www ");
  // Listing a file gives no value at all rather than an empty list.
  EXPECT_FALSE(s.List(at("configuration.yaml")).has_value());

  // The walk visits eight entries: the seven at root plus .storage/core.uuid. That file comes
  // second because the walk descends into .storage right after visiting it.
  std::vector<std::string> walked;
  s.Walk(root,
         [&walked](const WalkEntry& e) {
           walked.push_back(e.Rel);
           return WalkStep::Continue;
         },
         {}, {});
  EXPECT_EQ(walked.size(), 8u);
  EXPECT_EQ(walked[1], ".storage/core.uuid");
}

TEST(BackupSource, OpensRegularFilesAndReadsOnlyTheirKeptBytes) {
  const std::string root = "copia";
  const ConfigSource s = BackupConfigSource(sampleTree(), root);
  // Opening the link follows it, so the size and contents are those of configuration.yaml, 15
  // bytes.
  auto [linked, linkErr] = s.Open(JoinPath(root, "enlace.yaml"));
  ASSERT_FALSE(Failed(linkErr)) << linkErr.Message;
  EXPECT_EQ(linked.Size, 15u);
  EXPECT_EQ(readAll(linked), "homeassistant:\n");

  auto [log, logErr] = s.Open(JoinPath(root, "home-assistant.log"));
  ASSERT_FALSE(Failed(logErr));
  // Size reports the whole file, 15 bytes, though only its last 5 are held.
  EXPECT_EQ(log.Size, 15u);
  EXPECT_EQ(readAll(log).rfind("error: ", 0), 0u); // its beginning was never kept
  // Seeking to 10, the KeptFrom value, reaches the held tail; seeking to 12 within it leaves its
  // last three bytes.
  EXPECT_FALSE(Failed(log.Seek(10)));
  EXPECT_EQ(readAll(log), "final");
  EXPECT_FALSE(Failed(log.Seek(12)));
  EXPECT_EQ(readAll(log), "nal");

  auto [media, mediaErr] = s.Open(JoinPath(root, "media.bin"));
  ASSERT_FALSE(Failed(mediaErr));
  // The size is still the original 11 bytes, but any read fails since nothing was kept.
  EXPECT_EQ(media.Size, 11u);
  EXPECT_EQ(readAll(media).rfind("error: ", 0), 0u);

  // A pipe-like entry, a directory and a missing path all fail to open with a system-kind error,
  // as opening them on disk would.
  for (const char* rel : {"tuberia", "www", "no-existe"}) {
    auto [f, err] = s.Open(JoinPath(root, rel));
    EXPECT_EQ(err.Kind, ErrKind::System) << rel;
  }
  // What the scan's bounded reader makes of it: the same as of a file on disk.
  auto [text, readErr] = ReadSourceBounded(s, JoinPath(root, "configuration.yaml"), 15);
  EXPECT_EQ(text, "homeassistant:\n");
  // A bound of 14, one under the file's 15 bytes, is refused as TooLarge rather than cut short.
  auto [cut, tooLarge] = ReadSourceBounded(s, JoinPath(root, "configuration.yaml"), 14);
  EXPECT_EQ(tooLarge.Kind, ErrKind::TooLarge);
}

// A folder is laid out on disk as a backup holds it and scanned there. Each backup fixture must
// then give the same inventory text once capture time is dropped.
TEST(BackupSource, ScansOfBackupsMatchTheFolderTheyHold) {
  ConfigDir held;
  CopyAsBackedUp(examplesBefore(), PathFromUtf8(held.path("config")));
  auto [folder, folderErr] = Scan(FolderSource(), held.path("config"));
  ASSERT_FALSE(Failed(folderErr)) << folderErr.Message;
  // The example touches every stage that reads file contents, so a mismatch would show.
  ASSERT_FALSE(folder.Components.empty());
  ASSERT_FALSE(folder.Entities.empty());
  ASSERT_FALSE(folder.References.empty());
  ASSERT_FALSE(folder.CoreVersion.empty());
  // At least one resource must carry a file hash, which shows script contents were read.
  bool hashed = false;
  for (const Resource& r : folder.Resources)
    hashed = hashed || !r.FileHash.empty();
  ASSERT_TRUE(hashed);
  const std::string expected = withoutTime(folder);

  // KeyAsks is how often the key callback must run: never for the plain archive, and exactly once
  // for each encrypted one.
  const struct {
    const char* Name;
    int KeyAsks;
  } cases[] = {{"same_plain_core.tar", 0},
               {"same_v2_core.tar", 1},
               {"same_v3_core.tar", 1},
               {"same_v3_supervisor.tar", 1}};
  for (const auto& c : cases) {
    int asked = 0;
    std::vector<std::string> stages;
    // The key provider counts its calls and returns the build's key text; the stage callback
    // records each stage name, and the first must be the backup-reading stage.
    auto [backup, err] = ScanBackup(
        fixture(c.Name),
        [&asked]() -> Result<std::string> {
          ++asked;
          return {CORVANTO_BACKUP_KEY_TEXT, {}};
        },
        [&stages](std::string_view stage) { stages.emplace_back(stage); });
    ASSERT_FALSE(Failed(err)) << c.Name << ": " << err.Message;
    EXPECT_EQ(withoutTime(backup), expected) << c.Name;
    EXPECT_EQ(asked, c.KeyAsks) << c.Name;
    ASSERT_FALSE(stages.empty());
    EXPECT_EQ(stages.front(), kReadingBackupStage);
  }
}

TEST(BackupSource, FailuresOfTheBackupAreTheScansFailures) {
  auto [wrong, wrongErr] = ScanBackup(fixture("same_v3_core.tar"), []() -> Result<std::string> {
    // A key text other than the right one must give the wrong-key message.
    return {"AAAA", {}};
  });
  EXPECT_EQ(wrongErr.Message, kWrongKeyMessage);
  // With no key provider, an encrypted backup fails with the missing-key message; a path with no
  // file fails with a message starting with the open-failure text.
  auto [none, noneErr] = ScanBackup(fixture("same_v2_core.tar"), {});
  EXPECT_EQ(noneErr.Message, kMissingKeyMessage);
  auto [missing, missingErr] = ScanBackup(fixture("no-existe.tar"), {});
  EXPECT_EQ(missingErr.Message.rfind("no se puede abrir la copia de seguridad", 0), 0u);
}

} // namespace
