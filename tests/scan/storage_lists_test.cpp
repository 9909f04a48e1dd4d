// The stream reader of storage lists, held against the tree reader and its accessors: both must
// give the same records, the same errors at the same bytes, for every shape a file can take.
#include "scan/storage_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inventory/json_access.h"
#include "scan/config_source.h"
#include "scan/source_json.h"
#include "support/config_dir.h"

namespace corvanto {

using testing_support::ConfigDir;

namespace {

// The order here is the column order of every record: field 0 is entity_id, field 1 platform,
// field 2 disabled_by.
const std::vector<std::string_view> kMembers = {"entity_id", "platform", "disabled_by"};

// One record as text, for readable failures: "id|platform|set" per member.
std::vector<std::string> described(const StorageList& list) {
  std::vector<std::string> out;
  for (std::size_t r = 0; r < list.records(); ++r) {
    std::string line;
    for (std::size_t m = 0; m < list.Width; ++m)
      line += list.field(r, m).Text + (list.field(r, m).Set ? "+" : "-") + "|";
    out.push_back(line);
  }
  return out;
}

// What the tree reader and its accessors make of the same text.
Result<std::vector<std::string>> throughTree(std::string_view text) {
  auto [tree, err] = ParseJson(text);
  // A parse failure yields no lines together with the parser's error, which is what the stream
  // reader must match.
  if (Failed(err)) return {{}, err};
  std::vector<std::string> out;
  for (const boost::json::object* o : entries(tree, "entities")) {
    std::string line;
    for (std::string_view m : kMembers) {
      const boost::json::value* v = o->if_contains(m);
      // if_contains gives null for an absent member, and that null is passed to str and isDisabled
      // as it is.
      line += str(v) + (isDisabled(v) ? "+" : "-") + "|";
    }
    out.push_back(line);
  }
  return {std::move(out), {}};
}

void expectSameAsTree(std::string_view text) {
  // Errors are compared by message and kind, not just by whether they failed, so both readers must
  // report the same fault at the same byte.
  const auto [list, err] = parseStorageList(text, "entities", kMembers);
  const auto [tree, treeErr] = throughTree(text);
  EXPECT_EQ(err.Message, treeErr.Message) << text;
  EXPECT_EQ(err.Kind, treeErr.Kind) << text;
  EXPECT_EQ(described(list), tree) << text;
  if (Failed(err)) {
    // A failed parse must leave no partial records behind.
    EXPECT_EQ(list.records(), 0u) << text;
  }
}

TEST(StorageList, EveryShapeReadsAsTheTreeReadsIt) {
  // Each case is held against the tree reader rather than fixed answers, so the cases cover shapes
  // only: where the list sits, repeated names, lists as objects, member kinds, escapes, raw bytes
  // and malformed endings.
  const char* cases[] = {
      // where the list is
      R"({"entities": [{"entity_id": "a.top"}]})",
      R"({"data": {"entities": [{"entity_id": "a.data"}]}, "entities": [{"entity_id": "b"}]})",
      R"({"entities": [{"entity_id": "b"}], "data": null})",
      R"({"data": [], "entities": [{"entity_id": "b"}]})",
      R"({"data": {"entities": [{"entity_id": "a"}]}, "data": {"other": 1}})",
      R"({"data": {"entities": [{"entity_id": "a"}]}, "data": {"entities": [{"entity_id": "c"}]}})",
      R"({"data": {"entities": [{"entity_id": "a"}], "entities": [{"entity_id": "d"}]}})",
      R"({"data": {"entities": [{"entity_id": "a"}], "entities": 7}})",
      R"({"entities": [{"entity_id": "a"}], "entities": {}})",
      R"({"data": {"data": {"entities": [{"entity_id": "deep"}]}}})",
      R"([{"entities": [{"entity_id": "a"}]}])",
      "\"entities\"",
      "null",
      "{}",
      // the list as an object: member values, each name's last occurrence in its order
      R"({"entities": {"x": {"entity_id": "x1"}, "y": {"entity_id": "y"}, "x": {"entity_id": "x2"}}})",
      R"({"entities": {"x": {"entity_id": "x1"}, "x": 5, "z": [], "w": {"entity_id": "w"}}})",
      R"({"entities": {"\u0078": {"entity_id": "x1"}, "x": {"entity_id": "x2"}}})",
      "{\"entities\": {\"\xFF\": {\"entity_id\": \"1\"}, \"\xFE\": {\"entity_id\": \"2\"}}}",
      // elements and members
      R"({"entities": [1, "s", null, [{"entity_id": "in-array"}], {"entity_id": "kept"}]})",
      R"({"entities": [{"entity_id": "a", "entity_id": "b", "platform": "p", "platform": 3}]})",
      R"({"entities": [{"options": {"entity_id": "nested", "platform": "n"}, "entity_id": "top"}]})",
      R"({"entities": [{"entity_id": "a", "disabled_by": null}, {"entity_id": "b", "disabled_by": false}]})",
      R"({"entities": [{"entity_id": "a", "disabled_by": "user"}, {"entity_id": "b", "disabled_by": ""}]})",
      R"({"entities": [{"entity_id": "a", "disabled_by": 0}, {"entity_id": "b", "disabled_by": 0e400}]})",
      R"({"entities": [{"entity_id": "a", "disabled_by": []}, {"entity_id": "b", "disabled_by": {}}]})",
      R"({"entities": [{"entity_id": "a", "disabled_by": true, "disabled_by": null}]})",
      R"({"entities": [{"entity_id": {"a": 1}}, {"entity_id": ["x"]}, {}]})",
      R"({"entities": [{"entity\u005fid": "escaped.key", "platform": "caf\u00e9 \"q\""}]})",
      "{\"entities\": [{\"entity_id\": \"bad\xC3\x28utf8\", \"platform\": \"\xFF\"}]}",
      R"({"entities": [{"entity_id": "lone\ud800surrogate"}]})",
      // malformed: same message, same byte, no records
      R"({"entities": [{"entity_id": "a"}]} trailing)",
      R"({"entities": [{"entity_id": "a"}, ]})",
      R"({"entities": [{"entity_id": "a"})",
      R"({"entities": [{"entity_id": "a"}]}})",
      "",
  };
  for (const char* text : cases)
    expectSameAsTree(text);
}

TEST(StorageList, ListPlaceAndRepeatsAsStorageFilesUseThem) {
  // Unlike the previous test, these pin the ids themselves, so a shared mistake in both readers
  // would still be caught.
  const struct {
    const char* text;
    std::vector<std::string> ids;
  } cases[] = {
      // no `data`: the top-level list
      {R"({"entities": [{"entity_id": "top.a"}, {"entity_id": "top.b"}]})", {"top.a", "top.b"}},
      // `data` present, whatever its kind, decides; the top-level list is then ignored
      {R"({"entities": [{"entity_id": "top"}], "data": {"entities": [{"entity_id": "in"}]}})",
       {"in"}},
      {R"({"entities": [{"entity_id": "top"}], "data": 0})", {}},
      // a repeated `data` or list: the later one
      {R"({"data": {"entities": [{"entity_id": "1"}]}, "data": {"entities": [{"entity_id": "2"}]}})",
       {"2"}},
      {R"({"data": {"entities": [{"entity_id": "1"}], "entities": [{"entity_id": "3"}]}})", {"3"}},
      {R"({"data": {"entities": [{"entity_id": "1"}], "entities": "gone"}})", {}},
      // an object list: later values at the place of their later name
      {R"({"entities": {"k": {"entity_id": "1"}, "j": {"entity_id": "2"}, "k": {"entity_id": "3"}}})",
       {"2", "3"}},
  };
  // In the object case, "j" keeps its place and "k" keeps only its later value, at the position of
  // its later name, giving "2" then "3".
  for (const auto& c : cases) {
    // With one member, field 0 is entity_id.
    const auto [list, err] = parseStorageList(c.text, "entities", {"entity_id"});
    ASSERT_FALSE(Failed(err)) << c.text << ": " << err.Message;
    std::vector<std::string> ids;
    for (std::size_t r = 0; r < list.records(); ++r)
      ids.push_back(list.field(r, 0).Text);
    EXPECT_EQ(ids, c.ids) << c.text;
  }
}

TEST(StorageList, MemberKindsReadAsTextAndSet) {
  const auto [list, err] = parseStorageList(
      R"({"entities": [{"p": "text", "d": null}, {"p": 12, "d": false}, {"p": "", "d": 0},
                       {"p": {"x": "y"}, "d": "user"}, {"p": true, "d": []}]})",
      "entities", {"p", "d", "missing"});
  ASSERT_FALSE(Failed(err)) << err.Message;
  ASSERT_EQ(list.records(), 5u);
  // Text is filled only for strings, while Set follows the isDisabled rule for every member: row
  // 1's 12 gives "" but set, row 2's "" is unset while its 0 is set, and null or false is unset.
  const struct {
    const char* text;
    bool textSet, disabledSet;
  } want[] = {{"text", true, false},
              {"", true, false},
              {"", false, true},
              {"", true, true},
              {"", true, true}};
  for (std::size_t r = 0; r < 5; ++r) {
    EXPECT_EQ(list.field(r, 0).Text, want[r].text) << r;
    EXPECT_EQ(list.field(r, 0).Set, want[r].textSet) << r;
    EXPECT_EQ(list.field(r, 1).Set, want[r].disabledSet) << r;
    EXPECT_FALSE(list.field(r, 2).Set) << r;
    EXPECT_EQ(list.field(r, 2).Text, "") << r;
  }
}

// A registry of `n` entities with long texts, so that names, values and escapes fall on the edges
// of the pieces the file is read in.
std::string largeRegistry(int n) {
  // The three leading bytes are passed to the stream reader but stripped before the tree
  // comparison, so the stream reader must skip them itself.
  std::string text = "\xEF\xBB\xBF{\"version\": 1, \"data\": {\"entities\": [";
  for (int i = 0; i < n; ++i) {
    // Note lengths cycle through 0 to 300, shifting names, values and escapes across read
    // boundaries; every third entity (i % 3 == 0) is disabled by "user". For i = 8999 the platform
    // is pl"4, since 8999 % 7 = 4.
    text += std::string(i ? "," : "") + "{\"entity_id\": \"sensor.e_" + std::to_string(i) +
            "\", \"options\": {\"note\": \"" + std::string(static_cast<std::size_t>(i % 301), 'o') +
            "\\u00e9\"}, \"platform\": \"pl\\\"" + std::to_string(i % 7) +
            "\", \"disabled_by\": " + (i % 3 ? "null" : "\"user\"") + "}";
  }
  // Closes the list, `data` and the outer object, followed by a newline.
  return text + "]}}\n";
}

TEST(StorageList, FilesReadInPiecesGiveTheTreeReadersRecords) {
  const std::string text = largeRegistry(9000);
  // Over 2 MiB, so the file is read in many pieces rather than one.
  ASSERT_GT(text.size(), 2u * 1024 * 1024);
  ConfigDir dir;
  dir.put("registry.json", text);
  const auto [list, err] =
      readStorageList(dir.path("registry.json"), "entities", kMembers, FolderSource());
  ASSERT_FALSE(Failed(err)) << err.Message;
  // substr(3) drops the leading bytes the tree parser is not given.
  const auto [tree, treeErr] = throughTree(std::string_view(text).substr(3));
  ASSERT_FALSE(Failed(treeErr)) << treeErr.Message;
  EXPECT_EQ(described(list), tree);
  ASSERT_EQ(list.records(), 9000u);
  EXPECT_EQ(list.field(8999, 0).Text, "sensor.e_8999");
  EXPECT_EQ(list.field(8999, 1).Text, "pl\"4");
}

TEST(StorageList, RecordsCountOnlyOnceTheWholeFileHasParsed) {
  // Broken after thousands of good records, then cut short, then nested too deep: no record is
  // kept, and the message and byte are the tree reader's.
  const std::string good = largeRegistry(3000);
  // The full text ends in "]}}\n", so cutting four characters stops just after the last record,
  // still inside the list.
  const std::string body = good.substr(0, good.size() - 4); // inside the list, after a record
  // In order: a bad element then the closers, a file cut short, arrays nested past kMaxJsonDepth,
  // and a complete document followed by more text.
  const std::string cases[] = {
      body + ", x]}}",
      body,
      body + "," + std::string(kMaxJsonDepth + 10, '['),
      good + "{}",
  };
  ConfigDir dir;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string name = "r" + std::to_string(i) + ".json";
    dir.put(name, cases[i]);
    const auto [list, err] = readStorageList(dir.path(name), "entities", kMembers, FolderSource());
    // The tree reader's error on the same file is the expected message.
    const Error treeErr = readObj(dir.path(name), FolderSource()).Err;
    ASSERT_TRUE(Failed(treeErr)) << i;
    EXPECT_EQ(err.Kind, ErrKind::BadJSON) << i;
    EXPECT_EQ(err.Message, treeErr.Message) << i;
    EXPECT_EQ(list.records(), 0u) << i;
  }
  // Beyond agreeing with the tree reader, the cut-short file and the over-deep nesting must each
  // give their own specific message.
  EXPECT_NE(readStorageList(dir.path("r1.json"), "entities", kMembers, FolderSource())
                .Err.Message.find("termina antes"),
            std::string::npos);
  EXPECT_NE(readStorageList(dir.path("r2.json"), "entities", kMembers, FolderSource())
                .Err.Message.find("anidamiento superior a 512 niveles"),
            std::string::npos);
}

TEST(StorageList, SizeBoundAndOpenFailuresAreTheTreeReaders) {
  ConfigDir dir;
  // One byte over kMaxJsonBytes triggers the size bound; the directory serves as a path that
  // exists yet cannot be read as a file.
  dir.putSized("over.json", kMaxJsonBytes + 1).mkdirs("folder");
  const Error over =
      readStorageList(dir.path("over.json"), "entities", kMembers, FolderSource()).Err;
  EXPECT_EQ(over.Kind, ErrKind::TooLarge);
  EXPECT_EQ(over.Message, "archivo superior a 32 MB");
  EXPECT_EQ(
      readStorageList(dir.path("missing.json"), "entities", kMembers, FolderSource()).Err.Kind,
      ErrKind::System);
  // Opening a directory fails with the same System kind as a missing file.
  EXPECT_EQ(readStorageList(dir.path("folder"), "entities", kMembers, FolderSource()).Err.Kind,
            ErrKind::System);
}

} // namespace

} // namespace corvanto
