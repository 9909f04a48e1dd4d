// The bounded JSON reader, its tree builder and the accessors over parsed values.
#include "inventory/json_access.h"

#include <filesystem>

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/parse_options.hpp>

#include "base/file_io.h"
#include "base/utf8.h"

namespace json = boost::json;

namespace {

// Builds the value tree for boost::json::basic_parser. Unlike the library's own builder it
// turns every number into a double, repairs invalid UTF-8, and keeps each repeated member at the
// position of its last occurrence.
class TreeBuilder {
public:
  static constexpr std::size_t max_object_size = std::size_t(-1);
  static constexpr std::size_t max_array_size = std::size_t(-1);
  static constexpr std::size_t max_key_size = std::size_t(-1);
  static constexpr std::size_t max_string_size = std::size_t(-1);

  json::value take() { return values_.empty() ? json::value() : std::move(values_.back()); }

  bool on_document_begin(json::error_code&) { return true; }
  bool on_document_end(json::error_code&) { return true; }
  bool on_array_begin(json::error_code&) {
    frames_.push_back({values_.size(), keys_.size()});
    return true;
  }
  bool on_array_end(std::size_t, json::error_code&) {
    const Frame f = frames_.back();
    frames_.pop_back();
    json::array arr;
    arr.reserve(values_.size() - f.values);
    for (std::size_t i = f.values; i < values_.size(); ++i)
      arr.push_back(std::move(values_[i]));
    values_.resize(f.values);
    values_.emplace_back(std::move(arr));
    return true;
  }
  bool on_object_begin(json::error_code&) {
    frames_.push_back({values_.size(), keys_.size()});
    return true;
  }
  bool on_object_end(std::size_t, json::error_code&) {
    const Frame f = frames_.back();
    frames_.pop_back();
    json::object obj;
    obj.reserve(values_.size() - f.values);
    for (std::size_t i = 0; i < values_.size() - f.values; ++i) {
      const std::string& key = keys_[f.keys + i];
      // A repeated member: the later value wins and moves to the later position.
      if (obj.contains(key)) obj.stable_erase(key);
      obj.emplace(key, std::move(values_[f.values + i]));
    }
    values_.resize(f.values);
    keys_.resize(f.keys);
    values_.emplace_back(std::move(obj));
    return true;
  }
  bool on_string_part(json::string_view s, std::size_t, json::error_code&) {
    text_.append(s.data(), s.size());
    return true;
  }
  bool on_string(json::string_view s, std::size_t, json::error_code&) {
    text_.append(s.data(), s.size());
    values_.emplace_back(json::string_view(SanitizeUtf8(text_)));
    text_.clear();
    return true;
  }
  bool on_key_part(json::string_view s, std::size_t, json::error_code&) {
    text_.append(s.data(), s.size());
    return true;
  }
  bool on_key(json::string_view s, std::size_t, json::error_code&) {
    text_.append(s.data(), s.size());
    keys_.push_back(SanitizeUtf8(text_));
    text_.clear();
    return true;
  }
  bool on_number_part(json::string_view, json::error_code&) { return true; }
  bool on_int64(std::int64_t i, json::string_view, json::error_code&) {
    values_.emplace_back(static_cast<double>(i));
    return true;
  }
  bool on_uint64(std::uint64_t u, json::string_view, json::error_code&) {
    values_.emplace_back(static_cast<double>(u));
    return true;
  }
  bool on_double(double d, json::string_view, json::error_code&) {
    values_.emplace_back(d);
    return true;
  }
  bool on_bool(bool b, json::error_code&) {
    values_.emplace_back(b);
    return true;
  }
  bool on_null(json::error_code&) {
    values_.emplace_back(nullptr);
    return true;
  }
  bool on_comment_part(json::string_view, json::error_code&) { return true; }
  bool on_comment(json::string_view, json::error_code&) { return true; }

private:
  struct Frame {
    std::size_t values;
    std::size_t keys;
  };
  std::vector<json::value> values_; // finished values not yet placed in their container
  std::vector<std::string> keys_;   // keys of the members of open objects
  std::vector<Frame> frames_;       // one per open array or object
  std::string text_;                // the string or key being read
};

Error badJson(std::string_view what, std::size_t position) {
  std::string text = "formato JSON no válido en el byte " + std::to_string(position);
  if (!what.empty()) text.append(": ").append(what);
  return MakeError(ErrKind::BadJSON, std::move(text));
}

const json::object& emptyObject() {
  static const json::object empty;
  return empty;
}

bool isWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

Result<json::value> parseJson(std::string_view text, std::size_t offset) {
  json::parse_options options;
  options.max_depth = kMaxJsonDepth;
  options.allow_invalid_utf8 = true; // repaired to U+FFFD by the builder
  json::basic_parser<TreeBuilder> parser(options);
  json::error_code ec;
  std::size_t used = 0;
  try {
    used = parser.write_some(/*more=*/false, text.data(), text.size(), ec);
  } catch (const std::exception&) {
    // Allocation failure inside the library: treated like any unreadable text.
    return {{}, badJson("memoria insuficiente", offset + 1)};
  }
  if (ec == json::error::incomplete) {
    return {{},
            MakeError(ErrKind::BadJSON, "formato JSON no válido: el texto termina antes de "
                                        "completar el valor")};
  }
  if (ec == json::error::too_deep) {
    return {{},
            badJson("anidamiento superior a " + std::to_string(kMaxJsonDepth) + " niveles",
                    offset + used + 1)};
  }
  if (ec) return {{}, badJson({}, offset + used + 1)};
  std::size_t rest = used;
  while (rest < text.size() && isWhiteSpace(text[rest]))
    ++rest;
  if (rest < text.size()) return {{}, badJson("datos sobrantes tras el valor", offset + rest + 1)};
  return {parser.handler().take(), {}};
}

Result<json::value> readObj(const std::string& path) {
  auto [data, err] = ReadFileBounded(path, kMaxJsonBytes);
  if (err.Kind == ErrKind::TooLarge) {
    return {{}, MakeError(ErrKind::TooLarge, "archivo superior a 32 MB")};
  }
  if (Failed(err)) return {{}, err};
  std::string_view text = data;
  std::size_t offset = 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    text.remove_prefix(3);
    offset = 3;
  }
  return parseJson(text, offset);
}

const json::object& objMap(const json::value& v) {
  const json::object* o = v.if_object();
  return o != nullptr ? *o : emptyObject();
}

const json::object& dataMap(const json::value& v) {
  const json::object& o = objMap(v);
  const json::value* data = o.if_contains("data");
  return data != nullptr ? objMap(*data) : o;
}

std::vector<const json::object*> entries(const json::value& v, std::string_view key) {
  std::vector<const json::object*> out;
  const json::value* member = dataMap(v).if_contains(json::string_view(key.data(), key.size()));
  if (member == nullptr) return out;
  if (const json::array* arr = member->if_array()) {
    for (const json::value& e : *arr) {
      if (const json::object* o = e.if_object()) out.push_back(o);
    }
  } else if (const json::object* obj = member->if_object()) {
    for (const auto& kv : *obj) {
      if (const json::object* o = kv.value().if_object()) out.push_back(o);
    }
  }
  return out;
}

std::string str(const json::value& v) {
  const json::string* s = v.if_string();
  return s != nullptr ? std::string(s->data(), s->size()) : std::string();
}

std::string str(const json::value* v) {
  return v != nullptr ? str(*v) : std::string();
}

std::string clip(std::string_view s, std::size_t n) {
  return std::string(s.substr(0, n));
}

bool isDisabled(const json::value* v) {
  if (v == nullptr || v->is_null()) return false;
  if (const bool* b = v->if_bool()) return *b;
  if (const json::string* s = v->if_string()) return !s->empty();
  return true;
}

std::vector<std::string> sortedKeys(const json::object& m) {
  std::vector<std::string> keys;
  keys.reserve(m.size());
  for (const auto& kv : m)
    keys.emplace_back(kv.key().data(), kv.key().size());
  std::sort(keys.begin(), keys.end());
  return keys;
}

bool fileExists(const std::string& path) {
  std::error_code ec;
  const auto st = std::filesystem::status(PathFromUtf8(path), ec);
  if (ec || !std::filesystem::exists(st)) return false;
  return !std::filesystem::is_directory(st);
}

bool dirExists(const std::string& path) {
  std::error_code ec;
  const auto st = std::filesystem::status(PathFromUtf8(path), ec);
  return !ec && std::filesystem::is_directory(st);
}
