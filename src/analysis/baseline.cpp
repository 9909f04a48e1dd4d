// The description of the before-inventory that a report shows on its baseline line.
#include "analysis/baseline.h"

#include <filesystem>

namespace corvanto {

namespace {

// The last element of the path as the user gave it (file name with extension). The path is
// UTF-8; it is handed to std::filesystem as such so Windows does not read it in the ANSI page.
// Bytes that are not UTF-8 make the conversion throw on Windows; the whole path is shown then.
std::string lastElement(const std::string& path) {
  try {
    std::u8string u8(path.begin(), path.end());
    std::u8string name = std::filesystem::path(u8).filename().u8string();
    return std::string(name.begin(), name.end());
  } catch (const std::exception&) {
    return path;
  }
}

} // namespace

void FillBaseline(Report& r, const std::string& beforePath, const std::string& digest,
                  const Snapshot& before, const Snapshot& after) {
  r.BaselineName = lastElement(beforePath);
  r.BaselineSHA256 = digest;
  r.BaselineSchema = before.Schema;
  r.BaselineDate = before.CapturedUTC;
  bool same = !before.InstanceHash.empty() && before.InstanceHash == after.InstanceHash;
  r.BaselineIdentity = same ? kIdentityMatches : kIdentityUnverified;
}

} // namespace corvanto
