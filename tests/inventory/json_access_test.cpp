// The bounded JSON reader and the accessors that read parsed values as empty when they do not fit.
#include "inventory/json_access.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include <boost/json/serialize.hpp>

#include "inventory/json_feeder.h"
#include "support/config_dir.h"

#ifndef _WIN32
#include <sys/stat.h>

#endif

namespace corvanto {

namespace json = boost::json;
using testing_support::ConfigDir;

namespace {

// Parsing failure is recorded as a test failure, but the value is still returned so the caller's
// checks run on whatever came back.
json::value parsed(std::string_view text) {
  auto [v, err] = ParseJson(text);
  EXPECT_FALSE(Failed(err)) << text << ": " << err.Message;
  return v;
}

// Keys are gathered in the object's iteration order, so tests can check the order in which members
// were kept and not only whether they are present.
std::vector<std::string> memberNames(const json::object& o) {
  std::vector<std::string> names;
  for (const auto& kv : o)
    names.emplace_back(kv.key());
  return names;
}

TEST(ReadJsonFile, FileAtLimitIsReadAndOneByteOverIsRefusedUnread) {
  ConfigDir dir;
  // A sparse file of zero bytes: it must get past the size check and reach the parser.
  dir.putSized("at.json", kMaxJsonBytes).putSized("over.json", kMaxJsonBytes + 1);
  // The file at exactly kMaxJsonBytes passes the size check. Its contents are all zero bytes, so
  // the parser rejects it as BadJSON rather than TooLarge.
  auto [atValue, atErr] = readJsonFile(dir.path("at.json"));
  EXPECT_EQ(atErr.Kind, ErrKind::BadJSON) << atErr.Message;
  // One byte over the limit is refused with TooLarge and the fixed size message.
  auto [overValue, overErr] = readJsonFile(dir.path("over.json"));
  EXPECT_EQ(overErr.Kind, ErrKind::TooLarge);
  EXPECT_EQ(overErr.Message, "archivo superior a 32 MB");
}

TEST(ReadJsonFile, ValidJsonOfExactlyTheLimitParses) {
  ConfigDir dir;
  std::string text = "[\"";
  // The opening bracket and quote plus the closing quote and bracket take four bytes, so the
  // string holds kMaxJsonBytes minus 4 letters and the file sits exactly at the limit.
  text.append(kMaxJsonBytes - 4, 'a');
  text.append("\"]");
  ASSERT_EQ(text.size(), kMaxJsonBytes);
  dir.put("big.json", text);
  auto [v, err] = readJsonFile(dir.path("big.json"));
  ASSERT_FALSE(Failed(err)) << err.Message;
  EXPECT_EQ(v.as_array().at(0).as_string().size(), kMaxJsonBytes - 4);
}

// Only one leading byte-order mark is skipped. A second one is read as content and makes the file
// fail as BadJSON.
TEST(ReadJsonFile, ByteOrderMarkIsSkippedOnceOnly) {
  ConfigDir dir;
  dir.put("bom.json", "\xEF\xBB\xBF{\"a\": 1}").put("bom2.json", "\xEF\xBB\xBF\xEF\xBB\xBF{}");
  auto [v, err] = readJsonFile(dir.path("bom.json"));
  ASSERT_FALSE(Failed(err)) << err.Message;
  EXPECT_EQ(v.as_object().at("a").as_double(), 1.0);
  EXPECT_EQ(readJsonFile(dir.path("bom2.json")).Err.Kind, ErrKind::BadJSON);
}

// These cases cover empty and blank text, a trailing word, an unclosed array, a missing colon, a
// trailing comma, a truncated literal, an extra brace and a bad hex digit in an escape. Each must
// give BadJSON, a message with the fixed phrase, and a null value.
TEST(ReadJsonFile, MalformedInputsAreBadJson) {
  const char* cases[] = {"",     "   ", "{\"a\": 1} word", "{\"a\": [1, 2", "{\"a\" 1}",
                         "[1,]", "nul", "{\"a\": 1}}",     "\"\\u12g4\""};
  for (const char* text : cases) {
    auto [v, err] = ParseJson(text);
    EXPECT_EQ(err.Kind, ErrKind::BadJSON) << text;
    EXPECT_NE(err.Message.find("formato JSON no válido"), std::string::npos) << err.Message;
    EXPECT_TRUE(v.is_null()) << text;
  }
}

// Byte positions count from 1: in "[1, x]" the x is the fifth byte. In "{} x" the x is byte 4, and
// the trailing-data note is added after the position.
TEST(ReadJsonFile, ErrorMessageNamesTheBytePosition) {
  EXPECT_EQ(ParseJson("[1, x]").Err.Message, "formato JSON no válido en el byte 5");
  EXPECT_EQ(ParseJson("{} x").Err.Message,
            "formato JSON no válido en el byte 4: datos sobrantes tras el valor");
}

TEST(ReadJsonFile, ZeroWithAHugeExponentIsAZeroOfItsSign) {
  // The parser library reads these as 0 times infinity; a NaN never equals itself, so the same
  // file would compare different from its own copy and write out as no JSON at all.
  const struct {
    const char* text;
    bool negative;
  } cases[] = {{"0e400", false}, {"-0e400", true}, {"0.000E+99999", false}, {"-0.0e999", true}};
  ConfigDir dir;
  for (const auto& c : cases) {
    // Each number is wrapped in an array, so the case is parsed as an element rather than as a
    // bare top-level number.
    const json::value v = parsed(std::string("[") + c.text + "]");
    ASSERT_TRUE(v.as_array().at(0).is_double()) << c.text;
    EXPECT_EQ(v.as_array().at(0).as_double(), 0.0) << c.text;
    EXPECT_EQ(std::signbit(v.as_array().at(0).as_double()), c.negative) << c.text;
    // The same number cut by the edge of a read piece (pieces of 1 MiB).
    const std::string text = "[\"" + std::string(1024 * 1024 - 6, 'p') + "\"," + c.text + "]";
    dir.put("cut.json", text);
    auto [fromFile, err] = readJsonFile(dir.path("cut.json"));
    ASSERT_FALSE(Failed(err)) << err.Message;
    EXPECT_EQ(std::signbit(fromFile.as_array().at(1).as_double()), c.negative) << c.text;
    // The value read from the file in pieces must equal the value parsed from the whole text in
    // memory.
    EXPECT_EQ(fromFile, parsed(text)) << c.text;
  }
}

TEST(ReadJsonFile, NumbersReadAsTheNearestDouble) {
  // The parser library's fast conversion of a mantissa longer than 19 digits can land several
  // units in the last place away; the number written back would then read as another number.
  const char* cases[] = {"100123456780090196250.5E-33",
                         "3.14159265358979323846264338327950288",
                         "-98765432109876543210987654321e-20",
                         "0.1",
                         "1e308",
                         "4.9e-324"};
  ConfigDir dir;
  for (const char* number : cases) {
    // std::strtod serves as the reference for the nearest double to each decimal text.
    const double nearest = std::strtod(number, nullptr);
    EXPECT_EQ(parsed(std::string("[") + number + "]").as_array().at(0).as_double(), nearest)
        << number;
    // The same number cut by the edge of a read piece.
    const std::string text = "[\"" + std::string(1024 * 1024 - 10, 'p') + "\"," + number + "]";
    dir.put("cut.json", text);
    auto [fromFile, err] = readJsonFile(dir.path("cut.json"));
    ASSERT_FALSE(Failed(err)) << err.Message;
    EXPECT_EQ(fromFile.as_array().at(1).as_double(), nearest) << number;
  }
}

TEST(ReadJsonFile, LargeFilesParseTheSameAcrossReadPieces) {
  // Files are read in pieces; values, keys, escapes and the byte-order mark must come out the
  // same whatever the piece edges cut, and positions stay absolute.
  std::string text = "\xEF\xBB\xBF{\"items\": [";
  for (int i = 0; i < 3000; ++i) {
    text += std::string(i ? "," : "") + "{\"key_" + std::to_string(i) + "\": \"" +
            std::string(static_cast<std::size_t>(i % 97) * 16, 'v') +
            "\\u00e9\", \"n\": " + std::to_string(i) + ".5}";
  }
  text += "], \"end\": true} \n";
  // This guarantees that at least two piece edges fall inside the text.
  ASSERT_GT(text.size(), 2 * kJsonReadPieceBytes);
  ConfigDir dir;
  dir.put("big.json", text)
      .put("bad.json", text.substr(0, text.size() - 3) + "x")
      .put("extra.json", text + "x");
  auto [v, err] = readJsonFile(dir.path("big.json"));
  ASSERT_FALSE(Failed(err)) << err.Message;
  // The in-memory parse starts after the three-byte mark, so equality with the file result shows
  // that the mark was skipped when reading the file.
  auto [w, wErr] = ParseJson(std::string_view(text).substr(3));
  ASSERT_FALSE(Failed(wErr)) << wErr.Message;
  EXPECT_EQ(v, w);
  EXPECT_EQ(v.as_object().at("items").as_array().size(), 3000u);
  // In bad.json the final "} \n" is replaced by x, which stands at byte text.size() - 2 counting
  // from 1 and including the mark. Positions are therefore absolute across pieces and include the
  // skipped mark.
  EXPECT_EQ(readJsonFile(dir.path("bad.json")).Err.Message,
            "formato JSON no válido en el byte " + std::to_string(text.size() - 2));
  // In extra.json the appended x sits one byte past the original end, at text.size() + 1 counting
  // from 1.
  EXPECT_EQ(readJsonFile(dir.path("extra.json")).Err.Message,
            "formato JSON no válido en el byte " + std::to_string(text.size() + 1) +
                ": datos sobrantes tras el valor");
}

TEST(ReadJsonFile, AbsurdNestingIsMalformedNotACrash) {
  ConfigDir dir;
  dir.put("deep.json", std::string(4 * 1024 * 1024, '['));
  auto [v, err] = readJsonFile(dir.path("deep.json"));
  EXPECT_EQ(err.Kind, ErrKind::BadJSON);
  EXPECT_NE(err.Message.find("anidamiento"), std::string::npos) << err.Message;
  // Exactly kMaxJsonDepth levels of nesting still parse, so the depth limit is inclusive.
  std::string ok(kMaxJsonDepth, '[');
  ok.append(kMaxJsonDepth, ']');
  EXPECT_FALSE(Failed(ParseJson(ok).Err));
}

// A missing path, a folder and a named pipe must each be reported as a System error rather than
// read.
TEST(ReadJsonFile, MissingFileFolderAndFifoAreSystemErrors) {
  ConfigDir dir;
  dir.mkdirs("sub");
  EXPECT_EQ(readJsonFile(dir.path("missing.json")).Err.Kind, ErrKind::System);
  EXPECT_EQ(readJsonFile(dir.path("sub")).Err.Kind, ErrKind::System);
#ifndef _WIN32
  dir.mkdirs(".storage");
  const std::string fifo = dir.path(".storage/core.entity_registry");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(readJsonFile(fifo).Err.Kind, ErrKind::System);
#endif
}

// For each non-object value, both dataMap and objMap give an empty object instead of failing.
TEST(ParseJson, AnyTopLevelValueAndDataMapOfNonObjectIsEmpty) {
  for (const char* text : {"null", " [1, 2] ", "\"x\"", "3", "true"}) {
    const json::value v = parsed(text);
    EXPECT_TRUE(dataMap(v).empty()) << text;
    EXPECT_TRUE(objMap(v).empty()) << text;
  }
}

// Every number, whether written as an integer or not, is stored as a double.
TEST(ParseJson, NumbersAreDoubles) {
  const json::value v = parsed("[4, 4.0, -7, 18446744073709551615, 9007199254740993, 1e2]");
  for (const json::value& n : v.as_array())
    EXPECT_TRUE(n.is_double()) << json::serialize(n);
  // 2^64 - 1 has no exact double, and the literal on the right rounds to the same double as the
  // parsed value.
  EXPECT_EQ(v.as_array()[3].as_double(), 18446744073709551615.0);
  // 2^53 + 1 lies exactly between two doubles, and round-half-to-even gives 2^53.
  EXPECT_EQ(v.as_array()[4].as_double(), 9007199254740992.0);
}

// A repeated key keeps its later value and moves to the position of its later occurrence, so the
// order becomes b, a, c. Inside c, the array replaces the number and only one member remains.
TEST(ParseJson, RepeatedMemberLaterValueWinsAtLaterPosition) {
  const json::value v = parsed(R"({"a": 1, "b": 2, "a": 3, "c": {"x": 1, "x": [2]}})");
  const json::object& o = v.as_object();
  EXPECT_EQ(o.at("a").as_double(), 3.0);
  EXPECT_EQ(memberNames(o), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_TRUE(o.at("c").as_object().at("x").is_array());
  EXPECT_EQ(o.at("c").as_object().size(), 1u);
}

TEST(ParseJson, ManyRepeatedMembersKeepTheLastValueInOrderOfLastOccurrence) {
  // Names repeated in rotation, then one name repeated 80,000 times in its own object.
  std::string text = "{";
  // Round r writes key k((k + r) mod 10) with value r. The last round therefore writes k2 through
  // k9, then k0 and k1, all with value 2, and that is the expected order.
  for (int round = 0; round < 3; ++round)
    for (int k = 0; k < 10; ++k)
      text += "\"k" + std::to_string((k + round) % 10) + "\": " + std::to_string(round) + ", ";
  text += "\"many\": {";
  // The same key repeated 80,000 times collapses to one member holding the last value, 79999.
  for (int i = 0; i < 80000; ++i)
    text += std::string(i ? "," : "") + "\"x\":" + std::to_string(i);
  text += "}}";
  const json::value v = parsed(text);
  const json::object& o = v.as_object();
  EXPECT_EQ(memberNames(o), (std::vector<std::string>{"k2", "k3", "k4", "k5", "k6", "k7", "k8",
                                                      "k9", "k0", "k1", "many"}));
  for (const auto& kv : o)
    if (kv.key() != "many") {
      EXPECT_EQ(kv.value().as_double(), 2.0) << kv.key();
    }
  ASSERT_EQ(o.at("many").as_object().size(), 1u);
  EXPECT_EQ(o.at("many").as_object().at("x").as_double(), 79999.0);
}

TEST(ParseJson, LoneSurrogateEscapesBecomeReplacementCharacters) {
  const std::string fffd = "\xEF\xBF\xBD";
  const struct {
    const char* Text;
    std::string Want;
  } cases[] = {
      {R"("\ud800")", fffd},
      {R"("a\uDC00b")", "a" + fffd + "b"},
      {R"("\ud800\u0041")", fffd + "A"},
      {R"("\ud800\n")", fffd + "\n"},
      {R"("\ud800\ud800\udc00")", fffd + "\xF0\x90\x80\x80"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {R"("\\ud800")", "\\ud800"}, // an escaped backslash, then plain letters
      {R"("\udbff")", fffd},
  };
  for (const auto& c : cases) {
    auto [v, err] = ParseJson(c.Text);
    ASSERT_FALSE(Failed(err)) << c.Text << ": " << err.Message;
    EXPECT_EQ(str(v), c.Want) << c.Text;
  }
  // Keys are mended in the same way as string values.
  const json::value keyed = parsed(R"({"\udfff": 1})");
  EXPECT_EQ(memberNames(keyed.as_object()), std::vector<std::string>{fffd});
  // Mending keeps byte positions: the error is still reported where it is.
  const auto [bad, err] = ParseJson(R"(["\ud800", x])");
  // The x is still reported at byte 12, counting the six bytes of the escape even though it is
  // stored as a three-byte replacement.
  EXPECT_EQ(err.Message, "formato JSON no válido en el byte 12");
}

TEST(ReadJsonFile, LoneSurrogateSplitAcrossReadPiecesIsMended) {
  // Files are read in pieces: put each escape at every offset around the boundary.
  constexpr std::size_t kPiece = kJsonReadPieceBytes;
  for (const char* escape : {R"(\ud800)", R"(\ud800\udc00)", R"(\ud800\u0041)"}) {
    const std::string e = escape;
    for (std::size_t back = 1; back <= e.size() + 1; ++back) {
      ConfigDir d;
      std::string text = "[\"";
      // Two bytes of bracket and quote plus kPiece - back - 2 letters place the escape back bytes
      // before the piece edge. Back runs from 1 up to the escape length plus one, so every split
      // point inside the escape is tried, along with the case where the escape lies wholly in the
      // first piece.
      text.append(kPiece - back - text.size(), 'p');
      text += e + "\"]";
      d.put("f.json", text);
      auto [v, err] = readJsonFile(d.path("f.json"));
      ASSERT_FALSE(Failed(err)) << e << " " << back << ": " << err.Message;
      const std::string got = str(v.as_array()[0]);
      // The string's content starts at file offset 2, so the escape's result begins at index
      // kPiece - back - 2, which is the number of letters.
      EXPECT_EQ(got.substr(kPiece - back - 2), e == R"(\ud800)"         ? "\xEF\xBF\xBD"
                                               : e == R"(\ud800\udc00)" ? "\xF0\x90\x80\x80"
                                                                        : "\xEF\xBF\xBD"
                                                                          "A")
          << e << " " << back;
    }
  }
}

TEST(ParseJson, InvalidUtf8BecomesReplacementInStringsAndKeys) {
  // A stray 0xFF in a key and a truncated multibyte sequence in a value become replacement
  // characters. The truncated sequence yields two, as the expected value shows, while the valid
  // escapes decode normally.
  const json::value v = parsed("{\"k\xFF\": \"a\xE2\x82\", \"e\": \"\\u00e9\\ud83d\\ude00\"}");
  const json::object& o = v.as_object();
  EXPECT_EQ(str(o.if_contains("k\xEF\xBF\xBD")), "a\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(str(o.if_contains("e")), "\xC3\xA9\xF0\x9F\x98\x80");
}

TEST(Accessors, DataMapUnwrapsStoragePayload) {
  // A wrapped payload returns the object under data. Without a data member the object itself is
  // returned, as the address check below shows. A data member that is not an object gives an empty
  // map.
  const json::value wrapped = parsed(R"({"version": 1, "data": {"entries": []}})");
  EXPECT_EQ(memberNames(dataMap(wrapped)), std::vector<std::string>{"entries"});
  const json::value bare = parsed(R"({"entries": [], "x": 1})");
  EXPECT_EQ(&dataMap(bare), &bare.as_object());
  EXPECT_TRUE(dataMap(parsed(R"({"data": [1], "x": 1})")).empty());
  EXPECT_TRUE(dataMap(parsed(R"({"data": null, "x": 1})")).empty());
}

TEST(Accessors, EntriesKeepsOnlyObjects) {
  // Entries reads the named member of the data map, taking either an array or an object's values.
  // It drops every element that is not an object and keeps the rest in order.
  const json::value arr =
      parsed(R"({"version": 1, "data": {"issues": [{"id": "a"}, 5, "s", {"id": "b"}, null, []]}})");
  auto list = entries(arr, "issues");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(str(list[0]->if_contains("id")), "a");
  EXPECT_EQ(str(list[1]->if_contains("id")), "b");

  const json::value obj = parsed(R"({"repos": {"1": {"n": "x"}, "2": 7, "3": {"n": "y"}}})");
  auto fromObject = entries(obj, "repos");
  ASSERT_EQ(fromObject.size(), 2u);
  EXPECT_EQ(str(fromObject[0]->if_contains("n")), "x");
  EXPECT_EQ(str(fromObject[1]->if_contains("n")), "y");

  // A missing key, or a member that is neither an array nor an object, gives an empty list.
  EXPECT_TRUE(entries(obj, "missing").empty());
  EXPECT_TRUE(entries(parsed(R"({"issues": "no"})"), "issues").empty());
}

TEST(Accessors, StrAndIsDisabledReadWrongKindsAsEmpty) {
  // Str returns only string values and gives an empty string for a missing member or any other
  // kind.
  const json::value v = parsed(
      R"({"s": "user", "e": "", "n": 0, "t": true, "f": false, "z": null, "a": [], "o": {}})");
  const json::object& o = v.as_object();
  EXPECT_EQ(str(o.if_contains("s")), "user");
  EXPECT_EQ(str(o.if_contains("n")), "");
  EXPECT_EQ(str(o.if_contains("missing")), "");
  EXPECT_EQ(str(v), "");

  const struct {
    const char* key;
    bool disabled;
  } cases[] = {{"missing", false}, {"z", false}, {"f", false}, {"e", false}, {"s", true},
               {"t", true},        {"n", true},  {"a", true},  {"o", true}};
  for (const auto& c : cases)
    EXPECT_EQ(isDisabled(o.if_contains(c.key)), c.disabled) << c.key;
}

TEST(Accessors, ClipCutsAtBytePosition) {
  // Clip cuts at a byte count without regard to character boundaries, so a multibyte character can
  // be split.
  EXPECT_EQ(clip("\xE2\x82\xAC", 1), "\xE2");
  EXPECT_EQ(clip("abc", 3), "abc");
  EXPECT_EQ(clip("abcd", 3), "abc");
  EXPECT_EQ(clip("", 3), "");
}

TEST(Accessors, SortedKeysInByteOrder) {
  // Keys are sorted by byte value: uppercase before lowercase, and a multibyte UTF-8 key after
  // every ASCII key. The same ordering applies to a std::map.
  const json::value v = parsed(R"({"b": 1, "\u00e9": 2, "B": 3, "a": 4})");
  EXPECT_EQ(sortedKeys(v.as_object()), (std::vector<std::string>{"B", "a", "b", "\xC3\xA9"}));
  const std::map<std::string, int> m{{"z", 1}, {"y", 2}};
  EXPECT_EQ(sortedKeys(m), (std::vector<std::string>{"y", "z"}));
}

TEST(Accessors, FileAndDirExistence) {
  ConfigDir dir;
  // A file is not a directory and a directory is not a file, and neither check succeeds for a path
  // that does not exist.
  dir.put("f.txt", "x").mkdirs("d");
  EXPECT_TRUE(fileExists(dir.path("f.txt")));
  EXPECT_FALSE(dirExists(dir.path("f.txt")));
  EXPECT_TRUE(dirExists(dir.path("d")));
  EXPECT_FALSE(fileExists(dir.path("d")));
  EXPECT_FALSE(fileExists(dir.path("nope")));
  EXPECT_FALSE(dirExists(dir.path("nope")));
#ifndef _WIN32
  // Symbolic links are followed, so a link to a folder counts as a directory and a broken link
  // counts as neither a file nor a directory.
  std::filesystem::create_symlink(dir.path("d"), dir.path("link_to_dir"));
  std::filesystem::create_symlink(dir.path("gone"), dir.path("broken"));
  EXPECT_TRUE(dirExists(dir.path("link_to_dir")));
  EXPECT_FALSE(fileExists(dir.path("broken")));
  EXPECT_FALSE(dirExists(dir.path("broken")));
#endif
}

} // namespace

} // namespace corvanto
