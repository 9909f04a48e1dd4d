// The bounded JSON reader: the file and memory paths agree (the file path also skips a UTF-8
// byte-order mark), every accepted text holds valid UTF-8 only, and an accepted value written
// out and read again is the same value.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <boost/json/serialize.hpp>

#include "base/utf8.h"
#include "fuzz_support.h"
#include "inventory/json_access.h"

namespace corvanto::fuzz {

namespace {

// Checks that every string and key is valid UTF-8; returns whether every number is finite (a
// number beyond the range of a double reads as an infinity, which JSON text cannot spell).
bool checkStrings(const boost::json::value& v) {
  if (v.is_string()) {
    check(IsValidUtf8(v.get_string()), "a parsed string is not valid UTF-8", v.get_string());
  } else if (v.is_double()) {
    return std::isfinite(v.get_double());
  } else if (v.is_array()) {
    bool finite = true;
    for (const boost::json::value& e : v.get_array())
      finite = checkStrings(e) && finite;
    return finite;
  } else if (v.is_object()) {
    bool finite = true;
    for (const auto& member : v.get_object()) {
      check(IsValidUtf8(member.key()), "a parsed key is not valid UTF-8", member.key());
      finite = checkStrings(member.value()) && finite;
    }
    return finite;
  }
  return true;
}

// The same value: the reader takes every number as the nearest double, and the writer spells a
// double so that the nearest double is itself, so a number comes back exactly.
bool sameValue(const boost::json::value& a, const boost::json::value& b) {
  if (a.is_double() && b.is_double()) return a.get_double() == b.get_double();
  if (a.kind() != b.kind()) return false;
  if (a.is_array()) {
    const boost::json::array& x = a.get_array();
    const boost::json::array& y = b.get_array();
    if (x.size() != y.size()) return false;
    for (std::size_t k = 0; k < x.size(); ++k)
      if (!sameValue(x[k], y[k])) return false;
    return true;
  }
  if (a.is_object()) {
    const boost::json::object& x = a.get_object();
    const boost::json::object& y = b.get_object();
    if (x.size() != y.size()) return false;
    for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
      if (i->key() != j->key() || !sameValue(i->value(), j->value())) return false;
    return true;
  }
  return a == b;
}

} // namespace

int testOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Result<boost::json::value> fromFile = readJsonFile(scratchFile(0, text));
  const std::string_view bom = "\xEF\xBB\xBF";
  const Result<boost::json::value> fromMemory =
      ParseJson(text.starts_with(bom) ? text.substr(bom.size()) : text);

  check(Failed(fromFile.Err) == Failed(fromMemory.Err), "file and memory readers disagree",
        fromFile.Err.Message + " | " + fromMemory.Err.Message);
  if (Failed(fromFile.Err)) {
    check(fromFile.Err.Kind == ErrKind::BadJSON, "a refusal that is not malformed JSON",
          fromFile.Err.Message);
    check(fromMemory.Err.Kind == ErrKind::BadJSON, "a refusal that is not malformed JSON",
          fromMemory.Err.Message);
    return 0;
  }
  check(fromFile.Value == fromMemory.Value, "file and memory values differ");
  if (!checkStrings(fromFile.Value)) return 0;

  const std::string written = boost::json::serialize(fromFile.Value);

  const Result<boost::json::value> again = ParseJson(written);
  check(!Failed(again.Err), "an accepted value written out is refused", again.Err.Message);
  check(sameValue(again.Value, fromFile.Value), "a value read again differs", written);
  return 0;
}

} // namespace corvanto::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return corvanto::fuzz::testOneInput(data, size);
}
