// The dashboard resource check: whatever the text, an accepted resource names a file strictly
// below its folder (no empty, "." or ".." piece, no backslash, colon or NUL) through one of the
// three known routes, and the verdict does not depend on anything but the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "scan/extended_internal.h"

namespace corvanto::fuzz {

int testOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  const SafeResource r = safeResource(raw);
  const SafeResource again = safeResource(raw);
  check(r.Accepted == again.Accepted && r.Path == again.Path && r.Via == again.Via,
        "the same text judged twice differs", raw);
  if (!r.Accepted) return 0;
  check(r.Via == "hacsfiles" || r.Via == "local/community" || r.Via == "local", "an unknown route",
        r.Via);
  check(!r.Path.empty(), "an accepted empty path", raw);
  check(r.Path.find_first_of(std::string_view("\\:\0", 3)) == std::string::npos,
        "a backslash, colon or NUL in an accepted path", r.Path);
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = r.Path.find('/', start);
    const std::string_view piece = std::string_view(r.Path).substr(
        start, slash == std::string::npos ? std::string::npos : slash - start);
    check(!piece.empty() && piece != "." && piece != "..", "an accepted path leaves its folder",
          r.Path);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return 0;
}

} // namespace corvanto::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return corvanto::fuzz::testOneInput(data, size);
}
