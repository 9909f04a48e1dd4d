// A JSON text writer with a fixed, byte-exact layout: two spaces per level, "key": value, empty
// containers as {} or [] on their key's line, and escaping that keeps the text safe to embed in
// HTML (\u003c, \u003e, \u0026, \u2028, \u2029) and to show on a terminal (every control: C0, DEL,
// C1 and the controls of bidirectional text as \u forms). Invalid UTF-8 bytes become U+FFFD.
//
// Example:
//   JsonWriter w;
//   w.beginObject();
//   w.key("a"); w.integer(1);
//   w.key("b"); w.beginArray(); w.endArray();
//   w.endObject();
//   std::string text = w.finish();   // "{\n  \"a\": 1,\n  \"b\": []\n}\n"
//
// A writer made with a sink hands the text on in pieces as it grows instead of holding it whole.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvanto {

// Appends `s` to `out` as a quoted JSON string with the writer's escaping.
void AppendJsonString(std::string& out, std::string_view s);

// Takes one piece of the text; false when it could not be written.
using JsonSink = std::function<bool(std::string_view piece)>;

class JsonWriter {
public:
  JsonWriter() = default;
  // Text goes to `sink` in pieces of about kJsonPieceBytes; finish() then returns "".
  explicit JsonWriter(JsonSink sink) : sink_(std::move(sink)) {}

  static constexpr std::size_t kJsonPieceBytes = 64 * 1024;

  void beginObject();
  void endObject();
  void beginArray();
  void endArray();
  // The name of the next member; must be followed by exactly one value.
  void key(std::string_view name);
  void string(std::string_view value);
  void integer(std::int64_t value);
  void boolean(bool value);
  // A whole member: key() followed by its value.
  void memberString(std::string_view name, std::string_view value);
  void memberInt(std::string_view name, std::int64_t value);
  void memberBool(std::string_view name, bool value);
  // Members that are left out when empty: an empty text, or false.
  void optionalString(std::string_view name, std::string_view value);
  void optionalTrue(std::string_view name, bool value);
  // Whole values: an array of texts, and an object of whole numbers in ascending key order.
  void stringArray(const std::vector<std::string>& items);
  void integerObject(const std::map<std::string, std::int64_t>& items);
  // The text written so far followed by one line feed. Call once, after the outermost value.
  // With a sink, the rest of the text goes to it and the result is "".
  std::string finish();
  // A sink refused a piece (nothing more was handed to it).
  bool failed() const { return failed_; }

private:
  struct Level {
    bool object = false;
    std::size_t count = 0;
  };
  // Starts a new value: in an array a new element line; after key() nothing more.
  void beginValue();
  void newLine();
  // Hands the text held so far to the sink once it fills a piece.
  void spill() {
    if (sink_ && out_.size() >= kJsonPieceBytes) flush();
  }
  void flush();

  JsonSink sink_;
  bool failed_ = false;
  std::string out_;
  std::vector<Level> levels_;
  bool afterKey_ = false;
};

} // namespace corvanto
