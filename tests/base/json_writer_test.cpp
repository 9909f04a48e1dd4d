// The fixed-layout JSON writer: escaping table and layout of nested and empty containers.
#include "base/json_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvanto {

namespace {

// Wraps AppendJsonString so each case can compare the whole quoted result. The function appends to
// `out`, so starting from an empty string leaves only the quoted form of `s`.
std::string jsonQuoted(std::string_view s) {
  std::string out;
  AppendJsonString(out, s);
  return out;
}

TEST(JsonWriter, EscapingTable) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"plain", "\"plain\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
      {std::string("\x00\x01\x1f", 3), "\"\\u0000\\u0001\\u001f\""},
      {"\x0b\x1b", "\"\\u000b\\u001b\""},
      {"<b>&", "\"\\u003cb\\u003e\\u0026\""},
      {"\xE2\x80\xA8|\xE2\x80\xA9", "\"\\u2028|\\u2029\""},
      // DEL, C1 and bidirectional controls would steer a terminal or reorder the text around them
      {"\x7f/", "\"\\u007f/\""},
      {"\xC2\x80|\xC2\x85|\xC2\x9B[2J|\xC2\x9F|\xC2\xA0",
       "\"\\u0080|\\u0085|\\u009b[2J|\\u009f|\xC2\xA0\""},
      {"a\xE2\x80\xAE"
       "b\xE2\x81\xA6"
       "c\xE2\x81\xA9\xE2\x80\x8F\xD8\x9C",
       "\"a\\u202eb\\u2066c\\u2069\\u200f\\u061c\""},
      {"\xE2\x80\xA9\xE2\x80\xAA\xE2\x80\xAF", "\"\\u2029\\u202a\xE2\x80\xAF\""},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
      {"a\xE2\x82", "\"a\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xFF<", "\"\xEF\xBF\xBD\\u003c\""},
      // plain runs broken by every kind of byte that is not copied as it is
      {"run1\"run2\\run3<run4\nrun5", "\"run1\\\"run2\\\\run3\\u003crun4\\nrun5\""},
      {"ab\xC3\xA9-\xFF-&", "\"ab\xC3\xA9-\xEF\xBF\xBD-\\u0026\""},
      {"tail\xE2\x80\xA8", "\"tail\\u2028\""},
      {"", "\"\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(jsonQuoted(c.in), c.out) << c.in;
}

// Pins the layout: two spaces of indent per level and `": "` after each key. Every member but the
// last in its container ends with a comma. Empty containers close on the same line as their key or
// slot, and keys escape like strings.
TEST(JsonWriter, NestedLayoutWithEmptyContainersOnKeyLine) {
  JsonWriter w;
  w.beginObject();
  w.key("n");
  w.integer(-42);
  w.key("empty_obj");
  w.beginObject();
  w.endObject();
  w.key("empty_arr");
  w.beginArray();
  w.endArray();
  w.key("list");
  w.beginArray();
  w.string("x");
  w.beginObject();
  w.key("ok");
  w.boolean(true);
  w.key("no");
  w.boolean(false);
  w.endObject();
  w.beginArray();
  w.endArray();
  w.endArray();
  w.key("k<");
  w.string("");
  w.endObject();
  // finish() returns the whole held document, ending in a newline after the closing brace.
  EXPECT_EQ(w.finish(), "{\n"
                        "  \"n\": -42,\n"
                        "  \"empty_obj\": {},\n"
                        "  \"empty_arr\": [],\n"
                        "  \"list\": [\n"
                        "    \"x\",\n"
                        "    {\n"
                        "      \"ok\": true,\n"
                        "      \"no\": false\n"
                        "    },\n"
                        "    []\n"
                        "  ],\n"
                        "  \"k\\u003c\": \"\"\n"
                        "}\n");
}

// A document large enough to fill many pieces, written the same way to any writer.
void writeLargeDocument(JsonWriter& w) {
  // The document has 4000 members. Each is an array holding a string of 0 to 112 'x' followed by
  // "<", "é" and ">", then an integer. Contents vary from member to member, and the text is much
  // larger than one piece.
  w.beginObject();
  for (int i = 0; i < 4000; ++i) {
    w.key("member_" + std::to_string(i));
    w.beginArray();
    w.string(std::string(static_cast<std::size_t>(i % 113), 'x') + "<\xC3\xA9>");
    w.integer(i);
    w.endArray();
  }
  w.endObject();
}

// With a sink, text leaves in pieces while the document is written, and finish() returns nothing.
// Joined, the pieces must equal the held document byte for byte.
TEST(JsonWriter, SinkReceivesTheSameTextInPieces) {
  JsonWriter held;
  writeLargeDocument(held);
  const std::string whole = held.finish();

  std::vector<std::string> pieces;
  JsonWriter sunk([&](std::string_view piece) {
    pieces.emplace_back(piece);
    return true;
  });
  writeLargeDocument(sunk);
  EXPECT_EQ(sunk.finish(), "");
  EXPECT_FALSE(sunk.failed());
  // More than three pieces shows the sink was fed during writing, not just once at the end.
  ASSERT_GT(pieces.size(), 3u);
  std::string joined;
  for (const std::string& p : pieces) {
    // No piece reaches twice kJsonPieceBytes, so the writer hands text on before its buffer grows
    // far past one piece.
    EXPECT_LT(p.size(), 2 * JsonWriter::kJsonPieceBytes);
    joined += p;
  }
  EXPECT_EQ(joined, whole);
}

// The sink accepts its first piece and refuses the second. The writer then marks itself failed and
// calls the sink no more, though most of the document is still unwritten, so calls stays at 2.
TEST(JsonWriter, RefusedPieceStopsTheSink) {
  int calls = 0;
  JsonWriter w([&](std::string_view) {
    ++calls;
    return calls < 2;
  });
  writeLargeDocument(w);
  w.finish();
  EXPECT_TRUE(w.failed());
  EXPECT_EQ(calls, 2);
}

// The smallest document puts nothing between the braces, yet finish() still adds the final
// newline.
TEST(JsonWriter, EmptyTopLevelObject) {
  JsonWriter w;
  w.beginObject();
  w.endObject();
  EXPECT_EQ(w.finish(), "{}\n");
}

} // namespace

} // namespace corvanto
