// The Windows path grammar: cleaning is idempotent and keeps the volume, the directory part is
// clean, a path is "." relative to itself, and a relative path found by rel is clean, relative,
// and joined to its base leads back to the target.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/ascii.h"
#include "base/windows_path.h"
#include "fuzz_support.h"

namespace corvanto::fuzz {

namespace {

std::string slashesToBackslashes(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

} // namespace

int testOneInput(const std::uint8_t* data, std::size_t size) {
  // The base path, a NUL, the target path (a path never holds a NUL).
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  const std::string base(input.substr(0, nul));
  const std::string target(nul == std::string_view::npos ? "" : input.substr(nul + 1));

  for (const std::string& p : {base, target}) {
    const std::string c = winpath::Clean(p);
    check(winpath::Clean(c) == c, "clean is not idempotent", p + " -> " + c);
    check(winpath::VolumeName(c) == slashesToBackslashes(winpath::VolumeName(p)),
          "clean changes the volume", p + " -> " + c);
    const std::string d = winpath::Dir(p);
    check(winpath::Clean(d) == d, "the directory part is not clean", p + " -> " + d);
    const Result<std::string> self = winpath::Rel(p, p);
    check(!Failed(self.Err) && self.Value == ".", "a path is not '.' relative to itself", p);
  }

  const Result<std::string> r = winpath::Rel(base, target);
  if (Failed(r.Err)) return 0;
  const std::string& up = r.Value;
  const std::string detail = base + " | " + target + " -> " + up;
  check(winpath::Clean(up) == up, "rel gives a path that is not clean", detail);
  check(winpath::VolumeName(up).empty() && !winpath::IsSeparator(up.empty() ? 'x' : up[0]),
        "rel gives a path that is not relative", detail);
  // A root ("C:\\", "\\") already ends in its separator.
  const std::string from = winpath::Clean(base);
  // "." names the base itself, so joining it is the identity: a share root joined with "." would
  // otherwise read as the share's root folder, the same place spelt with a final separator.
  const std::string joined =
      up == "." ? from
                : winpath::Clean(from + (winpath::IsSeparator(from.back()) ? "" : "\\") + up);
  check(EqualFoldAscii(joined, winpath::Clean(target)), "rel does not join back",
        detail + " => " + joined);
  return 0;
}

} // namespace corvanto::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return corvanto::fuzz::testOneInput(data, size);
}
