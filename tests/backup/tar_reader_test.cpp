// The tar reader: names in every long form, entry kinds, data bounds and damaged archives.
#include "backup/tar_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "tar_builder.h"

namespace {

using namespace corvanto;

using namespace backup_testing;
using corvanto::ByteReader;
using corvanto::ReadTar;
using corvanto::TarEntry;

// A member's header as the reader gave it, with the data the visitor read.
struct Seen {
  TarEntry Entry;
  std::string Data;
};

// Walks `archive`, reading each member's data whole.
std::vector<Seen> walk(const std::string& archive, Error* err = nullptr) {
  std::vector<Seen> seen;
  // Reads each member's data in 100-byte pieces until a read gives zero. A read failure is
  // returned from the visitor, which ends the walk with that error.
  Error e = ReadTar(MemoryReader(archive), [&](const TarEntry& entry, const ByteReader& data) {
    Seen s{entry, {}};
    char buf[100];
    for (;;) {
      auto [n, readErr] = data(buf, sizeof buf);
      if (Failed(readErr)) return readErr;
      if (n == 0) break;
      s.Data.append(buf, n);
    }
    seen.push_back(s);
    return Error{};
  });
  // When err is given, the walk's error goes to the caller; otherwise any error fails the test.
  if (err)
    *err = e;
  else
    EXPECT_FALSE(Failed(e)) << e.Message;
  return seen;
}

TEST(TarReader, KindsNamesAndData) {
  // 160 characters, too long for the 100-byte name field; the L header's size counts the trailing
  // zero byte.
  const std::string longName = "data/" + std::string(150, 'n') + ".yaml";
  // Ten members in different header forms: a directory, a plain file, a ustar prefix joined to the
  // name, symbolic and hard links, two other types read as Other, a GNU long name, a PAX path, and
  // type 7 read as a regular file. The L and x headers are not members of their own; each renames
  // the header after it.
  const std::string archive =
      TarHeader("data", '5', 0) + TarFile("data/configuration.yaml", "homeassistant:\n") +
      TarHeader("configuration.yaml", '0', 3, {}, "data/ustar") + TarData("abc") +
      TarHeader("data/enlace", '2', 0, "www") + TarHeader("data/dura", '1', 0, "data/a") +
      TarHeader("data/tuberia", '6', 0) + TarHeader("data/disp", '3', 0) +
      TarHeader("././@LongLink", 'L', longName.size() + 1) + TarData(longName + '\0') +
      TarFile("cut-short-name", "x") +
      TarPax(PaxRecord("path", "data/pax/nombre largo ñ.yaml") + PaxRecord("mtime", "1.5")) +
      TarFile("ignored", "pax") + TarHeader("data/contiguo", '7', 2) + TarData("ok") + TarEnd();
  const auto seen = walk(archive);
  ASSERT_EQ(seen.size(), 10u);
  EXPECT_EQ(seen[0].Entry.Kind, EntryKind::Directory);
  EXPECT_EQ(seen[1].Entry.Name, "data/configuration.yaml");
  EXPECT_EQ(seen[1].Data, "homeassistant:\n");
  EXPECT_EQ(seen[2].Entry.Name, "data/ustar/configuration.yaml"); // prefix field joined
  EXPECT_EQ(seen[2].Data, "abc");
  EXPECT_EQ(seen[3].Entry.Kind, EntryKind::Link);
  EXPECT_FALSE(seen[3].Entry.HardLink);
  EXPECT_EQ(seen[3].Entry.LinkTarget, "www");
  EXPECT_EQ(seen[4].Entry.Kind, EntryKind::Link);
  EXPECT_TRUE(seen[4].Entry.HardLink);
  EXPECT_EQ(seen[5].Entry.Kind, EntryKind::Other);
  EXPECT_EQ(seen[6].Entry.Kind, EntryKind::Other);
  EXPECT_EQ(seen[7].Entry.Name, longName); // GNU long name
  EXPECT_EQ(seen[7].Data, "x");
  EXPECT_EQ(seen[8].Entry.Name, "data/pax/nombre largo ñ.yaml");
  EXPECT_EQ(seen[8].Data, "pax");
  EXPECT_EQ(seen[9].Entry.Kind, EntryKind::File);
  EXPECT_EQ(seen[9].Data, "ok");
}

TEST(TarReader, PaxSizeAndLinkPathOverrideTheHeader) {
  const std::string big(700, 'b');
  // A PAX size of 700 replaces the header's zero, so the data spans two blocks. The 300-byte
  // linkpath replaces the header's short target.
  const std::string archive = TarPax(PaxRecord("size", "700")) + TarHeader("data/big", '0', 0) +
                              TarData(big) + TarPax(PaxRecord("linkpath", std::string(300, 'l'))) +
                              TarHeader("data/l", '2', 0, "short") + TarFile("data/after", "z") +
                              TarEnd();
  const auto seen = walk(archive);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].Data, big);
  EXPECT_EQ(seen[1].Entry.LinkTarget, std::string(300, 'l'));
  EXPECT_EQ(seen[2].Data, "z"); // the size from PAX placed the next header right
}

TEST(TarReader, UnreadDataIsSkippedAndBase256SizesRead) {
  std::string header = TarHeader("data/b256", '0', 0);
  // Base-256 size field: 0x80 then big-endian bytes (600).
  std::memset(header.data() + 124, 0, 12);
  header[124] = static_cast<char>(0x80);
  header[134] = 0x02;
  header[135] = 0x58;
  std::memset(header.data() + 148, ' ', 8);
  unsigned sum = 0;
  for (unsigned char c : header)
    sum += c;
  std::snprintf(header.data() + 148, 8, "%06o", sum);
  const std::string archive =
      header + TarData(std::string(600, 'q')) + TarFile("data/next", "after") + TarEnd();
  std::vector<std::string> names;
  // The visitor never reads the data, so the reader must skip all 600 bytes, padded to 1024, to
  // find data/next in place.
  Error err = ReadTar(MemoryReader(archive), [&](const TarEntry& e, const ByteReader&) {
    names.push_back(e.Name + ":" + std::to_string(e.Size));
    return Error{};
  });
  EXPECT_FALSE(Failed(err)) << err.Message;
  EXPECT_EQ(names, (std::vector<std::string>{"data/b256:600", "data/next:5"}));
}

TEST(TarReader, DamagedArchivesAreRefused) {
  const std::string good = TarFile("data/a.yaml", std::string(2000, 'a')) + TarEnd();
  std::string badSum = good;
  // Changing the first name byte breaks the checksum.
  badSum[0] = 'X';
  std::string badSize = TarHeader("data/a", '0', 0);
  // A non-octal digit in the size field, with the checksum recomputed so that only the size is at
  // fault.
  std::memcpy(badSize.data() + 124, "12x45678901", 11);
  std::memset(badSize.data() + 148, ' ', 8);
  unsigned sum = 0;
  for (unsigned char c : badSize)
    sum += c;
  std::snprintf(badSize.data() + 148, 8, "%06o", sum);
  // A PAX header that declares one byte over kMaxTarMetaBytes, with no data following it.
  const std::string hugePax =
      TarHeader("PaxHeader", 'x', corvanto::kMaxTarMetaBytes + 1) + TarEnd();
  const struct {
    const char* Name;
    std::string Bytes;
  } cases[] = {
      {"cut in the data", good.substr(0, 1024)},
      {"cut inside a header", good.substr(0, 300)},
      {"no end block", good.substr(0, good.size() - 1024)},
      {"empty stream", ""},
      {"checksum mismatch", badSum},
      {"size field not octal", badSize + TarEnd()},
      {"oversized extended header", hugePax},
      {"malformed pax record", TarPax("5 x\n") + TarFile("data/a", "a") + TarEnd()},
  };
  for (const auto& c : cases) {
    Error err;
    walk(c.Bytes, &err);
    // Every kind of damage must be reported as Other, with a message containing "dañada".
    EXPECT_EQ(err.Kind, ErrKind::Other) << c.Name;
    EXPECT_NE(err.Message.find("dañada"), std::string::npos) << c.Name << ": " << err.Message;
  }
}

TEST(TarReader, UnknownTypesKeepTheirDataFromTheVisitor) {
  // A type we do not know still has data blocks: they are skipped, never handed out.
  const std::string archive = TarHeader("data/raro", 'Z', 700) + TarData(std::string(700, 'z')) +
                              TarFile("data/after", "ok") + TarEnd();
  const auto seen = walk(archive);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].Entry.Kind, EntryKind::Other);
  // The unknown type is reported with size zero, so no data reaches the visitor, while its 700
  // bytes are still skipped to reach data/after.
  EXPECT_EQ(seen[0].Entry.Size, 0u);
  EXPECT_EQ(seen[0].Data, "");
  EXPECT_EQ(seen[1].Data, "ok");
}

// Only the first member is visited, and the visitor's error is returned unchanged as the walk's
// error.
TEST(TarReader, VisitorErrorEndsTheWalk) {
  const std::string archive = TarFile("a", "1") + TarFile("b", "2") + TarEnd();
  int calls = 0;
  Error err = ReadTar(MemoryReader(archive), [&](const TarEntry&, const ByteReader&) {
    ++calls;
    return MakeError(ErrKind::Refused, "basta");
  });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(err.Message, "basta");
}

} // namespace
