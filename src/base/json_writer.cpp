// The fixed-layout JSON writer and its string escaping.
#include "base/json_writer.h"

#include "base/control_escape.h"
#include "base/utf8.h"

namespace corvanto {

namespace {

// UTF-8 form of U+FFFD, written once for each byte that starts no valid sequence.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Bytes that go out as they are: printable ASCII (DEL is a control) other than the escaped few.
bool plainAscii(unsigned char c) {
  // The five excluded bytes are those the switch below escapes.
  return c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '<' && c != '>' && c != '&';
}

} // namespace

void AppendJsonString(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  std::size_t i = 0;
  while (i < s.size()) {
    // Runs of plain ASCII, nearly every byte of an inventory, are copied at once.
    std::size_t run = i;
    while (run < s.size() && plainAscii(static_cast<unsigned char>(s[run])))
      ++run;
    if (run > i) {
      out.append(s.data() + i, run - i);
      i = run;
      // The string ended inside the run, so there is no byte at `i` to look at.
      if (i == s.size()) break;
    }
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t len = Utf8SequenceLength(s, i);
    // A length of 0 marks an invalid byte: one replacement is written and decoding resumes at the
    // very next byte.
    if (len == 0) {
      out.append(kReplacement);
      ++i;
      continue;
    }
    if (len == 1) {
      switch (c) {
      case '"':
        out.append("\\\"");
        break;
      case '\\':
        out.append("\\\\");
        break;
      case '\b':
        out.append("\\b");
        break;
      case '\f':
        out.append("\\f");
        break;
      case '\n':
        out.append("\\n");
        break;
      case '\r':
        out.append("\\r");
        break;
      case '\t':
        out.append("\\t");
        break;
      case '<':
        out.append("\\u003c");
        break;
      case '>':
        out.append("\\u003e");
        break;
      case '&':
        out.append("\\u0026");
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out.append("\\u00");
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 0x0F]);
        } else {
          out.push_back(static_cast<char>(c));
        }
      }
    } else if (const char32_t cp = DecodeUtf8(s, i).CodePoint;
               cp == 0x2028 || cp == 0x2029 || (cp >= 0x80 && cp <= 0x9F) || IsBidiControl(cp)) {
      // Line separators would end a script line; C1 and bidirectional controls would steer a
      // terminal showing the text, or reorder what surrounds them.
      out.append("\\u");
      for (int shift = 12; shift >= 0; shift -= 4)
        out.push_back(kHex[(cp >> shift) & 0x0F]);
    } else {
      out.append(s.substr(i, len));
    }
    i += len;
  }
  out.push_back('"');
}

void JsonWriter::flush() {
  // Once the sink has refused, it is never called again; the buffer is cleared either way, so text
  // written after a refusal is dropped.
  if (!failed_ && !out_.empty()) failed_ = !sink_(out_);
  out_.clear();
}

void JsonWriter::newLine() {
  out_.push_back('\n');
  // Indentation is two spaces per open container, so a line is indented by the depth of the value
  // it starts.
  out_.append(levels_.size() * 2, ' ');
}

void JsonWriter::beginValue() {
  spill();
  // A value after a key stays on the key's line with no comma, since key() already wrote both.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  // The outermost value gets neither a comma nor a line break.
  if (levels_.empty()) return;
  Level& level = levels_.back();
  // The post-increment puts a comma before every element except the first.
  if (level.count++ > 0) out_.push_back(',');
  newLine();
}

void JsonWriter::key(std::string_view name) {
  spill();
  // A preceding beginObject() is required, since the top of `levels_` must be an open object.
  Level& level = levels_.back();
  if (level.count++ > 0) out_.push_back(',');
  newLine();
  AppendJsonString(out_, name);
  out_.append(": ");
  afterKey_ = true;
}

void JsonWriter::beginObject() {
  beginValue();
  out_.push_back('{');
  levels_.push_back({true, 0});
}

void JsonWriter::beginArray() {
  beginValue();
  out_.push_back('[');
  levels_.push_back({false, 0});
}

void JsonWriter::endObject() {
  // An empty container closes on its opening line as {}; otherwise the level is popped first, so
  // the closing bracket lines up with the parent.
  const bool empty = levels_.back().count == 0;
  levels_.pop_back();
  if (!empty) newLine();
  out_.push_back('}');
}

void JsonWriter::endArray() {
  const bool empty = levels_.back().count == 0;
  levels_.pop_back();
  if (!empty) newLine();
  out_.push_back(']');
}

void JsonWriter::string(std::string_view value) {
  beginValue();
  AppendJsonString(out_, value);
}

void JsonWriter::integer(std::int64_t value) {
  beginValue();
  out_.append(std::to_string(value));
}

void JsonWriter::boolean(bool value) {
  beginValue();
  out_.append(value ? "true" : "false");
}

std::string JsonWriter::finish() {
  out_.push_back('\n');
  // With a sink, whatever is held goes out now, even below a piece's size.
  if (sink_) {
    flush();
    return {};
  }
  // Moving the buffer out is why finish() is called only once.
  return std::move(out_);
}

void JsonWriter::memberString(std::string_view name, std::string_view value) {
  key(name);
  string(value);
}

void JsonWriter::memberInt(std::string_view name, std::int64_t value) {
  key(name);
  integer(value);
}

void JsonWriter::memberBool(std::string_view name, bool value) {
  key(name);
  boolean(value);
}

void JsonWriter::optionalString(std::string_view name, std::string_view value) {
  if (!value.empty()) memberString(name, value);
}

void JsonWriter::optionalTrue(std::string_view name, bool value) {
  if (value) memberBool(name, true);
}

void JsonWriter::stringArray(const std::vector<std::string>& items) {
  beginArray();
  for (const std::string& s : items)
    string(s);
  endArray();
}

void JsonWriter::integerObject(const std::map<std::string, std::int64_t>& items) {
  beginObject();
  // std::map yields its keys in ascending order, which gives the order this object is written in.
  for (const auto& [name, value] : items) {
    key(name);
    integer(value);
  }
  endObject();
}

} // namespace corvanto
