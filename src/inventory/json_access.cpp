// The bounded JSON reader, its tree builder and the accessors over parsed values.
#include "inventory/json_access.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <new>
#include <string_view>
#include <unordered_set>

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/monotonic_resource.hpp>
#include <boost/json/parse_options.hpp>

#include "base/dir_list.h"
#include "base/file_io.h"
#include "base/large_blocks.h"
#include "base/read_buffer.h"
#include "base/utf8.h"
#include "inventory/json_feeder.h"

namespace corvanto {

namespace json = boost::json;

namespace {

// Texts from this size on get their tree from whole blocks of the system (huge pages where
// offered); smaller ones, like manifests, from the ordinary heap.
constexpr std::uint64_t kLargeTreeTextBytes = 1024 * 1024;

// The upstream of the block store of large trees.
class LargeBlocks final : public json::memory_resource {
  void* do_allocate(std::size_t n, std::size_t /*align*/) override {
    void* block = AllocateLargeBlock(n);
    if (block == nullptr) throw std::bad_alloc();
    return block;
  }
  void do_deallocate(void* block, std::size_t n, std::size_t /*align*/) override {
    FreeLargeBlock(block, n);
  }
  bool do_is_equal(const json::memory_resource& other) const noexcept override {
    return this == &other;
  }
};

// The block store of one tree. A tree takes about twice the bytes of its text, so a large text
// gets a first block of that size.
json::storage_ptr treeStorage(std::uint64_t textBytes) {
  if (textBytes < kLargeTreeTextBytes)
    return json::make_shared_resource<json::monotonic_resource>();
  static LargeBlocks upstream;
  return json::make_shared_resource<json::monotonic_resource>(
      static_cast<std::size_t>(2 * textBytes), json::storage_ptr(&upstream));
}

// Builds the value tree for boost::json::basic_parser. Unlike the library's own builder it
// turns every number into a double, repairs invalid UTF-8, and keeps each repeated member at the
// position of its last occurrence, in time linear in the members however many repeat. The whole
// tree lives in one monotonic block store, freed with the value: storage files hold a million small
// values, and allocating each one alone made the allocator the largest cost of a scan.
class TreeBuilder {
public:
  static constexpr std::size_t max_object_size = std::size_t(-1);
  static constexpr std::size_t max_array_size = std::size_t(-1);
  static constexpr std::size_t max_key_size = std::size_t(-1);
  static constexpr std::size_t max_string_size = std::size_t(-1);

  explicit TreeBuilder(json::storage_ptr sp) : sp_(std::move(sp)) {}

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
    json::array arr(sp_);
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
    const std::size_t n = values_.size() - f.values;
    json::object obj(sp_);
    obj.reserve(n);
    bool repeated = false;
    for (std::size_t i = 0; i < n; ++i) {
      // A repeated member: the later value wins, replaced in place for now.
      auto [at, added] = obj.emplace(keys_[f.keys + i], nullptr);
      repeated = repeated || !added;
      at->value() = std::move(values_[f.values + i]);
    }
    if (repeated) obj = inLastOccurrenceOrder(std::move(obj), f.keys, n);
    values_.resize(f.values);
    keys_.resize(f.keys);
    values_.emplace_back(std::move(obj));
    return true;
  }
  bool on_string_part(json::string_view s, std::size_t, json::error_code&) {
    pieces_.add(s);
    return true;
  }
  bool on_string(json::string_view s, std::size_t, json::error_code&) {
    const std::string_view whole = pieces_.whole(s);
    if (IsValidUtf8(whole))
      values_.emplace_back(json::string_view(whole.data(), whole.size()), sp_);
    else
      values_.emplace_back(json::string_view(SanitizeUtf8(whole)), sp_);
    pieces_.done();
    return true;
  }
  bool on_key_part(json::string_view s, std::size_t, json::error_code&) {
    pieces_.add(s);
    return true;
  }
  bool on_key(json::string_view s, std::size_t, json::error_code&) {
    const std::string_view whole = pieces_.whole(s);
    if (IsValidUtf8(whole))
      keys_.emplace_back(whole);
    else
      keys_.push_back(SanitizeUtf8(whole));
    pieces_.done();
    return true;
  }
  bool on_number_part(json::string_view s, json::error_code&) {
    if (numberText_.size() + s.size() <= kMaxNumberText)
      numberText_.append(s.data(), s.size());
    else
      numberTooLong_ = true;
    return true;
  }
  bool on_int64(std::int64_t i, json::string_view, json::error_code&) {
    endNumber();
    values_.emplace_back(static_cast<double>(i), sp_);
    return true;
  }
  bool on_uint64(std::uint64_t u, json::string_view, json::error_code&) {
    endNumber();
    values_.emplace_back(static_cast<double>(u), sp_);
    return true;
  }
  bool on_double(double d, json::string_view s, json::error_code&) {
    values_.emplace_back(exactDouble(d, s), sp_);
    endNumber();
    return true;
  }
  bool on_bool(bool b, json::error_code&) {
    values_.emplace_back(b, sp_);
    return true;
  }
  bool on_null(json::error_code&) {
    values_.emplace_back(nullptr, sp_);
    return true;
  }
  bool on_comment_part(json::string_view, json::error_code&) { return true; }
  bool on_comment(json::string_view, json::error_code&) { return true; }

private:
  // `obj` (whose members were met under the `n` keys from keys_[first] on, some repeated) with
  // its members in the file order of their last occurrence. Only objects that repeat a name pay.
  json::object inLastOccurrenceOrder(json::object obj, std::size_t first, std::size_t n) {
    std::vector<bool> last(n, false);
    std::unordered_set<std::string_view> seen;
    for (std::size_t i = n; i-- > 0;)
      last[i] = seen.insert(keys_[first + i]).second;
    json::object ordered(sp_);
    ordered.reserve(obj.size());
    for (std::size_t i = 0; i < n; ++i) {
      if (!last[i]) continue;
      const std::string& key = keys_[first + i];
      ordered.emplace(key, std::move(obj.find(key)->value()));
    }
    return ordered;
  }

  struct Frame {
    std::size_t values;
    std::size_t keys;
  };
  std::vector<json::value> values_; // finished values not yet placed in their container
  std::vector<std::string> keys_;   // keys of the members of open objects
  std::vector<Frame> frames_;       // one per open array or object
  JsonPieces pieces_;               // the string or key being read
  json::storage_ptr sp_;
  // The text of the number being read, from its pieces, up to a bound no real number reaches.
  static constexpr std::size_t kMaxNumberText = 4096;
  std::string numberText_;
  bool numberTooLong_ = false;

  void endNumber() {
    numberText_.clear();
    numberTooLong_ = false;
  }

  // The double the number's text spells, correctly rounded: the library's fast conversion can be
  // several units in the last place off for a long mantissa (more than 19 digits), and reads a
  // zero with a huge exponent ("0e400") as 0 times infinity, a NaN. Out of a double's range, the
  // library's infinity or zero stands, signed as written.
  double exactDouble(double fast, json::string_view last) {
    if (!numberTooLong_ && numberText_.size() + last.size() <= kMaxNumberText) {
      numberText_.append(last.data(), last.size());
      double exact = 0;
      const char* end = numberText_.data() + numberText_.size();
      const auto [at, err] = std::from_chars(numberText_.data(), end, exact);
      if (err == std::errc() && at == end) return exact;
    }
    if (std::isnan(fast)) {
      const bool negative = !numberText_.empty() ? numberText_.front() == '-'
                                                 : (!last.empty() && last.front() == '-');
      return negative ? -0.0 : 0.0;
    }
    return fast;
  }
};

const json::object& emptyObject() {
  static const json::object empty;
  return empty;
}

} // namespace

Error badJsonAt(std::string_view what, std::uint64_t position) {
  std::string text = "formato JSON no válido en el byte " + std::to_string(position);
  if (!what.empty()) text.append(": ").append(what);
  return MakeError(ErrKind::BadJSON, std::move(text));
}

json::parse_options jsonParseOptions() {
  json::parse_options o;
  o.max_depth = kMaxJsonDepth;
  o.allow_invalid_utf8 = true; // repaired to U+FFFD by the handlers
  return o;
}

Error jsonParseFailure(const json::error_code& ec, std::uint64_t position) {
  if (ec == json::error::incomplete) {
    return MakeError(ErrKind::BadJSON, "formato JSON no válido: el texto termina antes de "
                                       "completar el valor");
  }
  if (ec == json::error::too_deep) {
    return badJsonAt("anidamiento superior a " + std::to_string(kMaxJsonDepth) + " niveles",
                     position);
  }
  return badJsonAt({}, position);
}

Error CheckJsonSize(std::uint64_t size) {
  if (size > kMaxJsonBytes) return MakeError(ErrKind::TooLarge, "archivo superior a 32 MB");
  return {};
}

Result<std::uint64_t>
pumpJsonFile(const ReadPiece& read,
             const std::function<void(std::string_view, std::uint64_t)>& feed) {
  std::string head;           // the first bytes, until the byte-order mark question is settled
  std::uint64_t position = 0; // input position of the next byte fed
  std::uint64_t total = 0;    // bytes read
  const auto feedHead = [&] {
    std::string_view h = head;
    if (h.substr(0, 3) == "\xEF\xBB\xBF") {
      h.remove_prefix(3);
      position = 3;
    }
    feed(h, position);
    position += h.size();
  };
  ReadBuffer buf(kJsonReadPieceBytes);
  while (true) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kMaxJsonBytes + 1 - total, buf.size()));
    auto [got, readErr] = read(buf.data(), want);
    if (Failed(readErr)) return {0, readErr};
    if (got == 0) break;
    total += got;
    // The file grew after it was sized: refused like a file over the bound from the start.
    if (Error tooLarge = CheckJsonSize(total); Failed(tooLarge)) return {0, tooLarge};
    std::string_view chunk(buf.data(), got);
    if (position == 0 && head.size() < 3) {
      const std::size_t take = std::min<std::size_t>(3 - head.size(), chunk.size());
      head.append(chunk.substr(0, take));
      chunk.remove_prefix(take);
      if (head.size() < 3) continue;
      feedHead();
    }
    feed(chunk, position);
    position += chunk.size();
  }
  if (position == 0) feedHead(); // a file of fewer than three bytes
  return {position, {}};
}

Result<json::value> ParseJson(std::string_view text, std::size_t offset) {
  JsonFeeder<TreeBuilder> feeder(treeStorage(text.size()));
  feeder.feed(text, offset);
  if (Error err = feeder.finish(offset + text.size()); Failed(err)) return {{}, err};
  return {feeder.handler().take(), {}};
}

Result<json::value> ReadJson(std::uint64_t size, const ReadPiece& read) {
  // Read in pieces straight into the parser: the text is never held whole, so a large registry
  // costs the memory of its tree alone.
  if (Error tooLarge = CheckJsonSize(size); Failed(tooLarge)) return {{}, tooLarge};
  JsonFeeder<TreeBuilder> feeder(treeStorage(size));
  auto [fed, readErr] = pumpJsonFile(
      read, [&](std::string_view bytes, std::uint64_t start) { feeder.feed(bytes, start); });
  if (Failed(readErr)) return {{}, readErr};
  if (Error err = feeder.finish(fed); Failed(err)) return {{}, err};
  return {feeder.handler().take(), {}};
}

Result<json::value> readJsonFile(const std::string& path) {
  Result<InputFile> opened = OpenRegularFile(path);
  if (Failed(opened.Err)) return {{}, opened.Err};
  const Result<std::uint64_t> size = opened.Value.size();
  if (Failed(size.Err)) return {{}, size.Err};
  InputFile& file = opened.Value;
  return ReadJson(size.Value, [&file](char* buf, std::size_t n) { return file.read(buf, n); });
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
  return ExaminePath(path) == PathKind::File;
}

bool dirExists(const std::string& path) {
  return ExaminePath(path) == PathKind::Directory;
}

} // namespace corvanto
