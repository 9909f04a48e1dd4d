// Bounded reading of JSON files and shape-checking accessors that never fail: a member that is
// missing or of the wrong kind reads as empty.
//
// Parsed values follow fixed rules: every number is held as a double (whatever its notation),
// invalid UTF-8 in strings and keys becomes U+FFFD, and when an object names a member twice the
// later value wins and takes the later position (members keep the file order of their last
// occurrence).
//
// Example:
//   auto [doc, err] = readJsonFile(path);
//   if (Failed(err)) ...;                          // System, TooLarge or BadJSON
//   for (const boost::json::object* e : entries(doc, "entries"))
//     std::string domain = str(e->if_contains("domain"));
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "base/error.h"

namespace corvanto {

// No JSON file larger than this is held in memory: a damaged file must not exhaust memory.
inline constexpr std::uint64_t kMaxJsonBytes = 33554432; // 32 MiB

// Arrays and objects nested deeper than this are malformed: the parsed tree is walked and freed
// recursively, so an absurd depth must be refused rather than overflow the stack. Storage files
// nest fewer than ten levels.
inline constexpr std::size_t kMaxJsonDepth = 512;

// Hands over the next bytes of an open file: up to `n` of them into `buf`; 0 at the end.
using ReadPiece = std::function<Result<std::size_t>(char* buf, std::size_t n)>;

// Reads and parses a JSON file opened elsewhere (UTF-8): `size` is its size when it was opened,
// `read` gives its bytes from the start. A leading UTF-8 byte-order mark is skipped.
// Errors: ErrKind::System (a read failed), ErrKind::TooLarge ("archivo superior a 32 MB", tested
// before and after reading), ErrKind::BadJSON (invalid syntax, empty or truncated input, text
// after the value, nesting deeper than kMaxJsonDepth). On error the value is null and must not be
// used.
Result<boost::json::value> ReadJson(std::uint64_t size, const ReadPiece& read);

// The same for the regular file at `path` on this computer (an inventory file the user names);
// failing to open it (missing, not a regular file) is ErrKind::System. The scan reads the
// configuration through its source instead (readObj, scan/source_json.h).
Result<boost::json::value> readJsonFile(const std::string& path);

// Parses `text` as exactly one JSON value by the rules above (no byte-order mark handling).
// Errors are ErrKind::BadJSON; `offset` is added to the byte positions quoted in messages.
Result<boost::json::value> ParseJson(std::string_view text, std::size_t offset = 0);

// The value itself when it is an object, else an empty object.
const boost::json::object& objMap(const boost::json::value& v);

// The storage payload: objMap of member `data` when the object has one (whatever its kind),
// else the object itself.
const boost::json::object& dataMap(const boost::json::value& v);

// The objects under member `key` of dataMap(v): the object elements of an array in order, or the
// object member values of an object in member order; empty for anything else.
std::vector<const boost::json::object*> entries(const boost::json::value& v, std::string_view key);

// The string itself when `v` is a string, else "" (also for a null pointer, i.e. a missing
// member: pass obj.if_contains("name")).
std::string str(const boost::json::value& v);
std::string str(const boost::json::value* v);

// `s` when it is at most `n` bytes long, else its first `n` bytes (a cut may split a character).
std::string clip(std::string_view s, std::size_t n);

// False for a missing member (null pointer), null, false and ""; true for everything else
// (any non-empty string, true, any number including 0, any array or object).
bool isDisabled(const boost::json::value* v);

// The keys of `m` in ascending byte order.
std::vector<std::string> sortedKeys(const boost::json::object& m);
template <class Map> std::vector<std::string> sortedKeys(const Map& m) {
  std::vector<std::string> keys;
  keys.reserve(m.size());
  for (const auto& kv : m)
    keys.emplace_back(kv.first);
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Whether `path` (UTF-8, links followed) can be examined and is not a directory / is a
// directory. Any failure (missing, no permission, broken link) gives false.
bool fileExists(const std::string& path);
bool dirExists(const std::string& path);

} // namespace corvanto
