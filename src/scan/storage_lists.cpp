// The stream reader of storage lists: a basic_parser handler that follows where each value sits
// (top level, `data`, the list, a record, a member asked for) and keeps nothing else.
#include "scan/storage_lists.h"

#include <cstdint>
#include <unordered_map>
#include <utility>

#include <boost/json/basic_parser_impl.hpp>

#include "base/utf8.h"
#include "inventory/json_feeder.h"
#include "scan/file_facts_internal.h"
#include "scan/source_json.h"

namespace corvanto {

namespace json = boost::json;

namespace {

// What the containers being read are, innermost last.
enum class Place : std::uint8_t {
  Top,        // the top-level object
  Data,       // the object under the top level's `data`
  ListArray,  // the list, an array
  ListObject, // the list, an object
  Record,     // an object element of the list
  Other,      // anything else: read past
};

// What the value about to start is to the reader.
enum class Role : std::uint8_t { None, Document, Data, TopList, DataList, Record, Member };

class ListCollector {
public:
  static constexpr std::size_t max_object_size = std::size_t(-1);
  static constexpr std::size_t max_array_size = std::size_t(-1);
  static constexpr std::size_t max_key_size = std::size_t(-1);
  static constexpr std::size_t max_string_size = std::size_t(-1);

  // `textBytes`: the length of the whole text, from which the room for records is guessed.
  ListCollector(std::string_view listKey, const std::vector<std::string_view>& members,
                std::uint64_t textBytes)
      : listKey_(listKey), members_(members), record_(members.size()),
        expectedFields_(static_cast<std::size_t>(textBytes / kTextBytesPerRecordGuess) *
                        members.size()) {}

  // The list once the whole text has parsed.
  StorageList take() {
    StorageList out;
    out.Width = members_.size();
    out.Fields = std::move(dataSeen_ ? dataList_ : topList_);
    return out;
  }

  bool on_document_begin(json::error_code&) { return true; }
  bool on_document_end(json::error_code&) { return true; }

  bool on_object_begin(json::error_code&) {
    switch (role()) {
    case Role::Document:
      places_.push_back(Place::Top);
      return true;
    case Role::Data:
      dataSeen_ = true;
      dataList_.clear();
      places_.push_back(Place::Data);
      return true;
    case Role::TopList:
    case Role::DataList:
      startList();
      places_.push_back(Place::ListObject);
      return true;
    case Role::Record:
      for (ListField& f : record_)
        f = ListField{};
      places_.push_back(Place::Record);
      return true;
    default:
      scalar(true, {});
      places_.push_back(Place::Other);
      return true;
    }
  }

  bool on_object_end(std::size_t, json::error_code&) {
    const Place closed = places_.back();
    places_.pop_back();
    if (closed == Place::Record) {
      if (places_.back() == Place::ListObject) recordOfKey_.back() = building_.size() / width();
      for (ListField& f : record_)
        building_.push_back(std::move(f));
    } else if (closed == Place::ListObject) {
      endList();
    }
    return true;
  }

  bool on_array_begin(json::error_code&) {
    const Role r = role();
    if (r == Role::TopList || r == Role::DataList) {
      startList();
      places_.push_back(Place::ListArray);
      return true;
    }
    scalar(true, {});
    places_.push_back(Place::Other);
    return true;
  }

  bool on_array_end(std::size_t, json::error_code&) {
    const Place closed = places_.back();
    places_.pop_back();
    if (closed == Place::ListArray) endList();
    return true;
  }

  bool on_key_part(json::string_view s, std::size_t, json::error_code&) {
    pieces_.add(s);
    return true;
  }

  bool on_key(json::string_view s, std::size_t, json::error_code&) {
    const std::string_view key = pieces_.whole(s);
    member_ = Role::None;
    switch (places_.back()) {
    case Place::Top:
      if (key == "data") member_ = Role::Data;
      if (key == listKey_) member_ = Role::TopList;
      break;
    case Place::Data:
      if (key == listKey_) member_ = Role::DataList;
      break;
    case Place::ListObject:
      // Names of the list's members decide which repeat wins, so they are kept as the tree
      // keeps them (repaired), each with the record its value turns out to be (or none).
      keys_.push_back(IsValidUtf8(key) ? std::string(key) : SanitizeUtf8(key));
      recordOfKey_.push_back(kNoRecord);
      break;
    case Place::Record:
      for (std::size_t i = 0; i < members_.size(); ++i) {
        if (key == members_[i]) {
          member_ = Role::Member;
          memberIndex_ = i;
        }
      }
      break;
    default:
      break;
    }
    pieces_.done();
    return true;
  }

  bool on_string_part(json::string_view s, std::size_t, json::error_code&) {
    pieces_.add(s);
    return true;
  }

  bool on_string(json::string_view s, std::size_t, json::error_code&) {
    const std::string_view whole = pieces_.whole(s);
    scalar(!whole.empty(), whole);
    pieces_.done();
    return true;
  }

  bool on_number_part(json::string_view, json::error_code&) { return true; }
  bool on_int64(std::int64_t, json::string_view, json::error_code&) { return scalar(true, {}); }
  bool on_uint64(std::uint64_t, json::string_view, json::error_code&) { return scalar(true, {}); }
  // Every number, a zero with a huge exponent included, counts as set.
  bool on_double(double, json::string_view, json::error_code&) { return scalar(true, {}); }
  bool on_bool(bool b, json::error_code&) { return scalar(b, {}); }
  bool on_null(json::error_code&) { return scalar(false, {}); }
  bool on_comment_part(json::string_view, json::error_code&) { return true; }
  bool on_comment(json::string_view, json::error_code&) { return true; }

private:
  static constexpr std::size_t kNoRecord = std::size_t(-1);
  // Records of storage lists take several hundred bytes of text each; a guess on the small side
  // only reserves room that is never touched.
  static constexpr std::uint64_t kTextBytesPerRecordGuess = 256;

  std::size_t width() const { return members_.empty() ? 1 : members_.size(); }

  Role role() const {
    if (places_.empty()) return Role::Document;
    switch (places_.back()) {
    case Place::Top:
    case Place::Data:
    case Place::Record:
      return member_;
    case Place::ListArray:
    case Place::ListObject:
      return Role::Record;
    default:
      return Role::None;
    }
  }

  // A value that opens no container of interest starts (`text`: a string's text, repaired
  // here): it settles the member it is the value of. Always true, for the handler's returns.
  bool scalar(bool set, std::string_view text) {
    switch (role()) {
    case Role::Data:
      dataSeen_ = true;
      dataList_.clear();
      break;
    case Role::TopList:
      topList_.clear();
      break;
    case Role::DataList:
      dataList_.clear();
      break;
    case Role::Member: {
      ListField& f = record_[memberIndex_];
      f.Set = set;
      if (IsValidUtf8(text))
        f.Text.assign(text);
      else
        f.Text = SanitizeUtf8(text);
      break;
    }
    default:
      break;
    }
    return true;
  }

  void startList() {
    listRole_ = role();
    building_.clear();
    // Room reserved up front is only address space until records fill it, while growing by
    // copying would touch every page twice or more.
    building_.reserve(expectedFields_);
    keys_.clear();
    recordOfKey_.clear();
  }

  void endList() {
    std::vector<ListField>& target = listRole_ == Role::TopList ? topList_ : dataList_;
    if (keys_.empty()) {
      target = std::move(building_);
    } else {
      // An object list: the value of each name's last occurrence, in the order of those.
      std::unordered_map<std::string_view, std::size_t> last;
      for (std::size_t i = 0; i < keys_.size(); ++i)
        last[keys_[i]] = i;
      target.clear();
      for (std::size_t i = 0; i < keys_.size(); ++i) {
        const std::size_t r = recordOfKey_[i];
        if (last[keys_[i]] != i || r == kNoRecord) continue;
        for (std::size_t m = 0; m < members_.size(); ++m)
          target.push_back(std::move(building_[r * width() + m]));
      }
    }
    building_.clear();
    keys_.clear();
    recordOfKey_.clear();
  }

  std::string_view listKey_;
  std::vector<std::string_view> members_;
  std::vector<Place> places_;
  Role member_ = Role::None;             // what the value after the last key is
  std::size_t memberIndex_ = 0;          // which member, when it is one asked for
  Role listRole_ = Role::None;           // which list is being read
  std::vector<ListField> record_;        // the record being read
  std::vector<ListField> building_;      // the records of the list being read
  std::vector<std::string> keys_;        // the names of an object list's members so far
  std::vector<std::size_t> recordOfKey_; // per name, its record in building_ or kNoRecord
  std::vector<ListField> topList_;       // the last finished top-level list
  std::vector<ListField> dataList_;      // the last finished list under the last `data`
  std::size_t expectedFields_;           // room reserved for the fields of a list
  bool dataSeen_ = false;                // the top level has a `data` member
  JsonPieces pieces_;                    // the string or key being read
};

} // namespace

Result<StorageList> readStorageList(const std::string& path, std::string_view listKey,
                                    const std::vector<std::string_view>& members,
                                    const ConfigSource& source) {
  auto [file, openErr] = openJsonFile(path, source);
  if (Failed(openErr)) return {{}, openErr};
  if (const Result<StorageList>* learned = learnedList(file.Facts.get(), listKey, members)) {
    return *learned;
  }
  JsonFeeder<ListCollector> feeder(listKey, members, file.Size);
  auto [size, readErr] = pumpJsonFile(
      file.Read, [&](std::string_view bytes, std::uint64_t start) { feeder.feed(bytes, start); });
  if (Failed(readErr)) return {{}, readErr};
  if (Error err = feeder.finish(size); Failed(err)) return {{}, err};
  return {feeder.handler().take(), {}};
}

Result<StorageList> parseStorageList(std::string_view text, std::string_view listKey,
                                     const std::vector<std::string_view>& members) {
  JsonFeeder<ListCollector> feeder(listKey, members, text.size());
  feeder.feed(text, 0);
  if (Error err = feeder.finish(text.size()); Failed(err)) return {{}, err};
  return {feeder.handler().take(), {}};
}

} // namespace corvanto
