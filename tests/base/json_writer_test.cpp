// The fixed-layout JSON writer: escaping table and layout of nested and empty containers.
#include "base/json_writer.h"

#include <gtest/gtest.h>

namespace corvanto {

namespace {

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
      {"\x7f/", "\"\x7f/\""},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
      {"a\xE2\x82", "\"a\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xFF<", "\"\xEF\xBF\xBD\\u003c\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(jsonQuoted(c.in), c.out) << c.in;
}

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

TEST(JsonWriter, EmptyTopLevelObject) {
  JsonWriter w;
  w.beginObject();
  w.endObject();
  EXPECT_EQ(w.finish(), "{}\n");
}

} // namespace

} // namespace corvanto
