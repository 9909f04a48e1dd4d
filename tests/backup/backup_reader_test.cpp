// Reading whole backups written by the generator script: every form and layout gives the folder
// it was made from; wrong keys, unknown versions and damage are refused with their own texts.
#include "backup/backup.h"

#include <gtest/gtest.h>

#include <map>

#include "backup/backup_key.h"
#include "base/dir_walk.h"
#include "scan/file_facts.h"
#include "support/config_dir.h"
#include "tar_builder.h"

namespace {

using namespace corvanto;

using corvanto::BackupOptions;
using corvanto::BackupTree;
using corvanto::InnerEncryption;
using corvanto::ReadBackup;
using testing_support::ConfigDir;
using testing_support::ReadAll;

constexpr const char* kKey = "ABCD-EFGH-IJKL-MNOP-QRST-UVWX-YZ12";

// CORVANTO_BACKUP_FIXTURES and CORVANTO_SOURCE_DIR below are macros that must be defined when the
// tests are built.
std::string fixture(const std::string& name) {
  return std::string(CORVANTO_BACKUP_FIXTURES) + "/" + name;
}

std::string examplesBefore() {
  return std::string(CORVANTO_SOURCE_DIR) + "/examples/before";
}

// The Key callback always returns `key`. When `asked` is given, it counts the calls, so tests can
// check whether the reader asked for the key at all and how many times.
BackupOptions withKey(std::string key, int* asked = nullptr) {
  BackupOptions options;
  options.Key = [key, asked]() -> Result<std::string> {
    if (asked) ++*asked;
    return {key, {}};
  };
  return options;
}

// What a backup of examples/before must hold: its tree, less what backups leave out, plus the
// entries the generator adds with --links.
std::map<std::string, std::string> expectedTree() {
  std::map<std::string, std::string> out;
  // Records the tree as `described` does, so the two maps compare entry by entry. __pycache__
  // folders are skipped whole, and files named home-assistant.log* or *.log are passed over
  // without being recorded. Only directories and regular files are entered.
  WalkTree(examplesBefore(), [&](const WalkEntry& e) {
    if (e.Name == "__pycache__") return WalkStep::SkipDir;
    const std::string_view name = e.Name;
    if (name.rfind("home-assistant.log", 0) == 0 || name.ends_with(".log")) {
      return WalkStep::Continue;
    }
    if (e.Kind == EntryKind::Directory)
      out[e.Rel] = "dir";
    else if (e.Kind == EntryKind::File)
      out[e.Rel] = "file:" + ReadAll(e.Path);
    return WalkStep::Continue;
  });
  // The generator adds two symbolic links, a hard link holding the same text as scenes.yaml, and a
  // pipe, which is described as "other".
  out["enlace_www"] = "link:www";
  out["enlace_escenas.yaml"] = "link:scenes.yaml";
  out["copia_dura.yaml"] = out["scenes.yaml"];
  out["tuberia"] = "other";
  return out;
}

std::map<std::string, std::string> described(const BackupTree& tree) {
  std::map<std::string, std::string> out;
  for (const auto& [rel, e] : tree.Entries) {
    switch (e.Kind) {
    case EntryKind::Directory:
      out[rel] = "dir";
      break;
    case EntryKind::File:
      // A file whose bytes were not kept is described by its size, so a dropped file shows as a
      // difference instead of as empty content.
      out[rel] = e.Kept ? "file:" + std::string(e.bytes()) : "unkept:" + std::to_string(e.Size);
      break;
    case EntryKind::Link:
      out[rel] = "link:" + e.LinkTarget;
      break;
    default:
      out[rel] = "other";
    }
  }
  return out;
}

// The paths whose descriptions differ, for a readable failure.
std::string differences(const std::map<std::string, std::string>& got,
                        const std::map<std::string, std::string>& want) {
  std::string out;
  // The first pass reports entries that are missing or differ (the got text is cut to 40
  // characters); the second pass reports extra entries. An empty result means the two maps match.
  for (const auto& [rel, text] : want) {
    auto it = got.find(rel);
    if (it == got.end())
      out += "missing " + rel + "\n";
    else if (it->second != text)
      out += "differs " + rel + ": " + it->second.substr(0, 40) + "\n";
  }
  for (const auto& [rel, text] : got) {
    if (!want.count(rel)) out += "extra " + rel + "\n";
  }
  return out;
}

TEST(BackupReader, EveryFormAndLayoutHoldsTheFolder) {
  const auto expected = expectedTree();
  // Makes a wrong or empty examples folder fail here, not as a long list of extra entries below.
  ASSERT_GT(expected.size(), 20u);
  const struct {
    const char* File;
    InnerEncryption Encryption;
    bool Supervisor;
  } cases[] = {
      {"plain_core.tar", InnerEncryption::None, false},
      {"v1_core.tar", InnerEncryption::SecureTarV1, false},
      {"v2_core.tar", InnerEncryption::SecureTarV2, false},
      {"v3_core.tar", InnerEncryption::SecureTarV3, false},
      {"v3_supervisor.tar", InnerEncryption::SecureTarV3, true},
  };
  for (const auto& c : cases) {
    int asked = 0;
    auto [tree, err] = ReadBackup(fixture(c.File), withKey(kKey, &asked));
    ASSERT_FALSE(Failed(err)) << c.File << ": " << err.Message;
    EXPECT_EQ(differences(described(tree), expected), "") << c.File;
    EXPECT_EQ(tree.Encryption, c.Encryption) << c.File;
    EXPECT_EQ(tree.Supervisor, c.Supervisor) << c.File;
    // Every encrypted form asks for the key exactly once; the plain form never asks.
    EXPECT_EQ(asked, c.Encryption == InnerEncryption::None ? 0 : 1) << c.File;
    EXPECT_NE(tree.BackupJson.find("\"homeassistant\""), std::string::npos) << c.File;
  }
}

TEST(BackupReader, KeyFromTheEmergencyKitOpensTheBackup) {
  auto [key, keyErr] = corvanto::KeyFromFile(fixture("v3_kit.txt"));
  ASSERT_FALSE(Failed(keyErr)) << keyErr.Message;
  auto [tree, err] = ReadBackup(fixture("v3_core.tar"), withKey(key));
  EXPECT_FALSE(Failed(err)) << err.Message;
  EXPECT_TRUE(tree.Entries.count(".storage/core.uuid"));
}

TEST(BackupReader, WrongOrMissingKeyIsRefusedWithItsOwnText) {
  for (const char* file : {"v1_core.tar", "v2_core.tar", "v3_core.tar", "v3_supervisor.tar"}) {
    // This key differs from kKey only in its last character, and it must still give the wrong-key
    // text and an empty tree.
    auto [tree, err] = ReadBackup(fixture(file), withKey("ABCD-EFGH-IJKL-MNOP-QRST-UVWX-YZ13"));
    EXPECT_EQ(err.Message, corvanto::kWrongKeyMessage) << file;
    EXPECT_TRUE(tree.Entries.empty());
    // Default options carry no Key callback, which gives its own missing-key text.
    auto [none, missing] = ReadBackup(fixture(file), BackupOptions{});
    EXPECT_EQ(missing.Message, corvanto::kMissingKeyMessage) << file;
  }
}

// The fixture's bytes with `edit` applied, written to a new file in `dir`.
std::string edited(ConfigDir& dir, const char* file,
                   const std::function<void(std::string&)>& edit) {
  // A missing or empty fixture fails here rather than inside `edit`. The edited copy keeps the
  // fixture's name inside `dir`.
  std::string bytes = ReadAll(fixture(file));
  EXPECT_FALSE(bytes.empty()) << file;
  edit(bytes);
  dir.put(file, bytes);
  return dir.path(file);
}

TEST(BackupReader, UnknownSecureTarVersionIsNamed) {
  ConfigDir dir;
  const std::string path = edited(dir, "v2_core.tar", [](std::string& b) {
    const auto at = b.find("SecureTar");
    ASSERT_NE(at, std::string::npos);
    // The byte right after the nine-letter signature is the version. Setting it to 9 must make the
    // message name "SecureTar 9".
    b[at + 9] = 9;
  });
  int asked = 0;
  auto [tree, err] = ReadBackup(path, withKey(kKey, &asked));
  EXPECT_EQ(err.Message, std::string(corvanto::kUnknownVersionPrefix) + " (SecureTar 9)");
  EXPECT_EQ(asked, 0); // no key is asked for an archive we cannot read anyway
}

TEST(BackupReader, CutOrAlteredBackupsAreDamaged) {
  ConfigDir dir;
  int n = 0;
  for (const char* file : {"plain_core.tar", "v1_core.tar", "v2_core.tar", "v3_core.tar"}) {
    const std::string whole = ReadAll(fixture(file));
    // The configuration archive's header names it; its data starts one block later.
    const auto header = whole.find("homeassistant.tar.gz");
    ASSERT_NE(header, std::string::npos) << file;
    // Tar headers are 512-byte blocks, and the name field starts at offset 0, so the member's data
    // begins one block after the match.
    const std::size_t data = header + 512;
    // The size field sits at offset 124 of the header as octal digits; "00000001750", for example,
    // reads as 1000.
    const std::size_t size = std::stoull(whole.substr(header + 124, 11), nullptr, 8);
    // Cuts at one byte into the data, at 40 bytes, at half, one byte short, and exactly at the
    // data's end with no padding or end blocks. Every cut must read as damage.
    for (std::size_t keep : {data + 1, data + 40, data + size / 2, data + size - 1, data + size}) {
      const std::string name = "cut" + std::to_string(n++) + ".tar";
      dir.put(name, whole.substr(0, keep));
      auto [tree, err] = ReadBackup(dir.path(name), withKey(kKey));
      EXPECT_NE(err.Message.find("dañada"), std::string::npos)
          << file << " cut at " << keep - data << " of " << size << ": " << err.Message;
    }
  }
  // One flipped bit deep in the encrypted body fails authentication.
  const std::string flipped = edited(dir, "v3_supervisor.tar", [](std::string& b) {
    const auto at = b.find("SecureTar");
    b[at + 32 + 104 + 5000] ^= 0x10;
  });
  auto [tree, err] = ReadBackup(flipped, withKey(kKey));
  EXPECT_NE(err.Message.find("dañada"), std::string::npos) << err.Message;
}

TEST(BackupReader, NotABackupAndMissingFileAreRefused) {
  ConfigDir dir;
  // Two zero blocks make a valid but empty tar, which lacks the configuration; "hola" is no tar at
  // all and reads as damage.
  dir.put("vacio.tar", std::string(1024, '\0')).put("texto.tar", "hola");
  auto [a, noConfig] = ReadBackup(dir.path("vacio.tar"), {});
  EXPECT_NE(noConfig.Message.find("no contiene la configuración"), std::string::npos);
  auto [b, notTar] = ReadBackup(dir.path("texto.tar"), {});
  EXPECT_NE(notTar.Message.find("dañada"), std::string::npos);
  auto [c, missing] = ReadBackup(dir.path("no-existe.tar"), {});
  EXPECT_EQ(missing.Kind, ErrKind::System);
  // rfind at position 0 tests that the message starts with the prefix.
  EXPECT_EQ(missing.Message.rfind("no se puede abrir la copia de seguridad: ", 0), 0u);
}

TEST(BackupReader, FilesOverTheCapOrNotWantedAreListedWithoutBytes) {
  BackupOptions options = withKey(kKey);
  options.MaxFileBytes = 100;
  // Keep returns how many bytes to hold; returning the size holds the whole file. Here scenes.yaml
  // is refused while the 100-byte cap drops every larger file, and Size still gives each file's
  // full length.
  options.Keep = [](std::string_view rel, std::uint64_t size) -> std::uint64_t {
    return rel != "scenes.yaml" ? size : 0;
  };
  auto [tree, err] = ReadBackup(fixture("v3_core.tar"), options);
  ASSERT_FALSE(Failed(err)) << err.Message;
  for (const auto& [rel, e] : tree.Entries) {
    if (e.Kind != EntryKind::File) continue;
    // copia_dura.yaml is a hard link in the backup, so its bytes on disk are those of scenes.yaml.
    const std::string onDisk =
        ReadAll(examplesBefore() + "/" + (rel == "copia_dura.yaml" ? "scenes.yaml" : rel));
    EXPECT_EQ(e.Size, onDisk.size()) << rel;
    // The hard link is expected unkept together with scenes.yaml, the file it links to.
    const bool shouldKeep =
        onDisk.size() <= 100 && rel != "scenes.yaml" && rel != "copia_dura.yaml";
    EXPECT_EQ(e.Kept, shouldKeep) << rel;
    if (e.Kept)
      EXPECT_EQ(e.bytes(), onDisk) << rel;
    else
      EXPECT_TRUE(e.bytes().empty()) << rel;
  }
  BackupOptions tight = withKey(kKey);
  // The plain fixture holds more than 1000 bytes, so the whole read fails as TooLarge instead of
  // giving a partial tree.
  tight.MaxTotalBytes = 1000;
  auto [none, tooMuch] = ReadBackup(fixture("plain_core.tar"), tight);
  EXPECT_EQ(tooMuch.Kind, ErrKind::TooLarge);
}

TEST(BackupReader, MemberNamesAreCleanedAndLinksNeverLeaveTheTree) {
  using namespace backup_testing;
  // Leading "./", doubled slashes and "." segments are cleaned and the data/ prefix is removed.
  // Members with ".." or outside data/ are left out. data/a turns into a directory once a member
  // lies below it. A hard link to a missing member becomes "other". dura2 takes c.yaml's bytes as
  // they were when it came ("c"), not the later "nuevo".
  const std::string inner =
      TarFile("./homeassistant.json", "{}") + TarFile("data/a", "primero") +
      TarFile("data/a/b.yaml", "y: 1\n") + TarFile(".//data/./c.yaml", "c") +
      TarFile("data/../fuera.yaml", "no") + TarFile("../data/fuera2.yaml", "no") +
      TarFile("otro/d.yaml", "no") + TarHeader("data/dura", '1', 0, "data/no-existe") +
      TarHeader("data/dura2", '1', 0, "./data/c.yaml") + TarFile("data/c.yaml", "nuevo") + TarEnd();
  // An uncompressed configuration archive is read too; an earlier one, even a broken one, is
  // replaced by the last, as a restore keeps the last.
  const std::string outer =
      TarFile("homeassistant.tar.gz", "basura") + TarFile("homeassistant.tar", inner) + TarEnd();
  auto [tree, err] = ReadBackupStream(MemoryReader(outer), BackupOptions{});
  ASSERT_FALSE(Failed(err)) << err.Message;
  // This inner layout is expected to read as a Supervisor backup.
  EXPECT_TRUE(tree.Supervisor);
  const std::map<std::string, std::string> expected = {{"a", "dir"},
                                                       {"a/b.yaml", "file:y: 1\n"},
                                                       {"c.yaml", "file:nuevo"},
                                                       {"dura", "other"},
                                                       {"dura2", "file:c"}};
  EXPECT_EQ(differences(described(tree), expected), "");
}

// Hard links are one file: however many there are, its bytes are held and counted once, and
// they stay counted while a link still holds them after the file itself is replaced.
TEST(BackupReader, HardLinksShareOneCopyOfTheirFile) {
  using namespace backup_testing;
  // 200 hard links to a 4000-byte file must fit within a 5000-byte total, which only works if
  // every link shares the one copy.
  const std::string big(4000, 'x');
  std::string inner = TarFile("data/grande.yaml", big);
  for (int i = 0; i < 200; ++i)
    inner += TarHeader("data/enlace" + std::to_string(i) + ".yaml", '1', 0, "data/grande.yaml");
  BackupOptions options;
  options.MaxTotalBytes = 5000; // one copy fits, two do not
  auto [tree, err] = ReadBackupStream(
      MemoryReader(TarFile("homeassistant.tar", inner + TarEnd()) + TarEnd()), options);
  ASSERT_FALSE(Failed(err)) << err.Message;
  EXPECT_EQ(tree.Entries.at("enlace199.yaml").bytes(), big);
  // Comparing Data checks that the link and the file share one storage, not merely equal bytes.
  EXPECT_EQ(tree.Entries.at("enlace0.yaml").Data, tree.Entries.at("grande.yaml").Data);

  // The file replaced by another of its size: the links keep the first, so two copies are held.
  const std::string replaced = inner + TarFile("data/grande.yaml", std::string(4000, 'y'));
  auto [over, tooMuch] = ReadBackupStream(
      MemoryReader(TarFile("homeassistant.tar", replaced + TarEnd()) + TarEnd()), options);
  // Once the name is replaced, the links still hold the first 4000 bytes and the new file adds
  // 4000 more, so 8000 exceeds the 5000 limit.
  EXPECT_EQ(tooMuch.Kind, ErrKind::TooLarge);
}

TEST(BackupReader, FilesTheScanLearnsKeepTheirFactsNotTheirBytes) {
  using namespace backup_testing;
  const std::string script = "customElements.define(\"tarjeta-x\", class {});\n";
  const std::string registry = R"({"data": {"entities": [{"entity_id": "light.sala"}]}})";
  const std::string inner = TarFile("data/configuration.yaml", "homeassistant:\n") +
                            TarFile("data/www/tarjeta.js", script) +
                            TarHeader("data/www/copia.js", '1', 0, "data/www/tarjeta.js") +
                            TarFile("data/.storage/core.entity_registry", registry) + TarEnd();
  BackupOptions options;
  // With these hooks, files the scan learns from keep Facts instead of bytes. A hard link shares
  // its target's Facts, and other files such as configuration.yaml keep their bytes with no Facts.
  options.Learns = ScanLearnsFacts;
  options.Learn = LearnFileFacts;
  const std::string outer = TarFile("homeassistant.tar", inner) + TarEnd();
  auto [tree, err] = ReadBackupStream(MemoryReader(outer), options);
  ASSERT_FALSE(Failed(err)) << err.Message;
  for (const char* rel : {"www/tarjeta.js", "www/copia.js", ".storage/core.entity_registry"}) {
    const BackupEntry& e = tree.Entries.at(rel);
    EXPECT_NE(e.Facts, nullptr) << rel;
    EXPECT_TRUE(e.bytes().empty()) << rel;
    EXPECT_FALSE(e.Kept) << rel;
  }
  EXPECT_EQ(tree.Entries.at("www/copia.js").Facts, tree.Entries.at("www/tarjeta.js").Facts);
  EXPECT_EQ(tree.Entries.at("configuration.yaml").bytes(), "homeassistant:\n");
  EXPECT_EQ(tree.Entries.at("configuration.yaml").Facts, nullptr);

  // Cut inside a learned file: the readers take what came, the walk tells the damage.
  const std::string cut = TarFile("homeassistant.tar", inner).substr(0, 512 + 512 * 3 + 20);
  // 512 for the outer header, then configuration.yaml's header and one data block, then
  // tarjeta.js's header: plus 20, the cut lands 20 bytes into the learned script's data.
  auto [part, cutErr] = ReadBackupStream(MemoryReader(cut), options);
  EXPECT_NE(cutErr.Message.find("dañada"), std::string::npos) << cutErr.Message;
}

TEST(BackupReader, KeepsOnlyTheTailItIsAskedFor) {
  using namespace backup_testing;
  const std::string inner = TarFile("data/registro.log", "0123456789") +
                            TarFile("data/corto.log", "abc") + TarFile("data/fuera.bin", "xyz") +
                            TarFile("data/vacio.log", "") + TarEnd();
  const std::string outer = TarFile("homeassistant.tar", inner) + TarEnd();
  BackupOptions options;
  // Log files keep their last 4 bytes; every other file keeps none.
  options.Keep = [](std::string_view rel, std::uint64_t) -> std::uint64_t {
    return rel.ends_with(".log") ? 4 : 0;
  };
  auto [tree, err] = ReadBackupStream(MemoryReader(outer, 3), options);
  ASSERT_FALSE(Failed(err)) << err.Message;
  // registro.log has 10 bytes and keeps "6789" from offset 6 (10 - 4). corto.log fits whole, so it
  // starts at 0 and counts as Kept. fuera.bin keeps nothing, and KeptFrom equals its size, 3. An
  // empty log is whole.
  const struct {
    const char* Rel;
    const char* Bytes;
    std::uint64_t KeptFrom;
    bool Whole;
  } cases[] = {
      {"registro.log", "6789", 6, false},
      {"corto.log", "abc", 0, true},
      {"fuera.bin", "", 3, false},
      {"vacio.log", "", 0, true},
  };
  for (const auto& c : cases) {
    const BackupEntry& e = tree.Entries.at(c.Rel);
    EXPECT_EQ(e.bytes(), c.Bytes) << c.Rel;
    EXPECT_EQ(e.KeptFrom, c.KeptFrom) << c.Rel;
    EXPECT_EQ(e.Kept, c.Whole) << c.Rel;
  }
}

TEST(BackupReader, PathsNoFolderCouldHoldAreLeftOutAndTooManyAreRefused) {
  using namespace backup_testing;
  // A 5000-character path no folder could hold. The PAX record gives it to member "x", which is
  // then left out, so only a.yaml remains.
  const std::string longName = "data/" + std::string(5000, 'n');
  const std::string inner = TarFile("data/a.yaml", "a") + TarFile("data/b.yaml", "b") +
                            TarFile("data/c/d.yaml", "d") + TarEnd();
  const std::string longInner = TarPax(PaxRecord("path", longName)) + TarFile("x", "largo") +
                                TarFile("data/a.yaml", "a") + TarEnd();
  BackupOptions options;
  auto [tree, err] =
      ReadBackupStream(MemoryReader(TarFile("homeassistant.tar", longInner) + TarEnd()), options);
  ASSERT_FALSE(Failed(err)) << err.Message;
  EXPECT_EQ(tree.Entries.size(), 1u);
  EXPECT_TRUE(tree.Entries.contains("a.yaml"));

  // With a limit of 2, the read fails as TooLarge rather than giving a partial tree.
  options.MaxEntries = 2; // c/d.yaml comes when a.yaml and b.yaml already fill the tree
  auto [none, tooMany] =
      ReadBackupStream(MemoryReader(TarFile("homeassistant.tar", inner) + TarEnd()), options);
  EXPECT_EQ(tooMany.Kind, ErrKind::TooLarge);
  options.MaxEntries = 3;
  auto [all, fits] =
      ReadBackupStream(MemoryReader(TarFile("homeassistant.tar", inner) + TarEnd()), options);
  EXPECT_FALSE(Failed(fits)) << fits.Message;
  // Four entries come back under a limit of three: the folder c, implied by c/d.yaml, is listed
  // but not counted against MaxEntries here.
  EXPECT_EQ(all.Entries.size(), 4u);
}

} // namespace
