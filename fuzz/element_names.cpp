// The custom element names of a script: sorted, distinct, at most one per define call (100), each
// a well-formed name (a letter, then 1 to 80 letters, digits or '-') that stands in the script
// between quotes (either kind, as the scan accepts); the guarded ones are some of them, in a script
// that asks customElements.get.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "scan/extended_internal.h"

namespace corvanto::fuzz {

namespace {

bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool wellFormed(std::string_view name) {
  if (name.size() < 2 || name.size() > 81 || !isLetter(name[0])) return false;
  return std::all_of(name.begin() + 1, name.end(),
                     [](char c) { return isLetter(c) || (c >= '0' && c <= '9') || c == '-'; });
}

} // namespace

int testOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> names = definedElementNames(bytes);
  const DefinedElements defined = definedElements(bytes);
  check(defined.Names == names, "the names differ from those with guards");
  check(std::includes(names.begin(), names.end(), defined.Guarded.begin(), defined.Guarded.end()),
        "a guarded name that is not a name of the script");
  if (!defined.Guarded.empty())
    check(bytes.find("customElements.get") != std::string_view::npos,
          "a guarded name in a script that tests no name");
  check(names.size() <= 100, "more names than define calls are read");
  check(std::adjacent_find(names.begin(), names.end(),
                           [](const std::string& a, const std::string& b) { return a >= b; }) ==
            names.end(),
        "names not sorted and distinct");
  for (const std::string& name : names) {
    check(wellFormed(name), "a malformed element name", name);
    bool quoted = false;
    for (const char* open : {"'", "\""})
      for (const char* close : {"'", "\""})
        quoted = quoted || bytes.find(open + name + close) != std::string_view::npos;
    check(quoted, "a name that is not quoted in the script", name);
  }
  return 0;
}

} // namespace corvanto::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return corvanto::fuzz::testOneInput(data, size);
}
