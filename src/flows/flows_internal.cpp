// Helpers the flows share: trimming, the folder test and the scan a user can stop.
#include "flows/flows_internal.h"

#include <filesystem>
#include <system_error>

#include "backup/backup_source.h"
#include "base/utf8.h"
#include "flows/ui.h"
#include "scan/config_source.h"
#include "scan/scan.h"

namespace corvanto {

namespace flows_internal {

namespace fs = std::filesystem;

namespace {

bool isUnicodeSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The code point of the valid UTF-8 sequence of `len` bytes at s[at]; false when the bytes there
// are not exactly one such sequence.
bool decodeAt(std::string_view s, std::size_t at, std::size_t len, char32_t& out) {
  if (len == 0 || at + len > s.size() || Utf8SequenceLength(s, at) != len) {
    return false;
  }
  static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t c = static_cast<unsigned char>(s[at]) & kLeadMask[len];
  for (std::size_t i = 1; i < len; ++i) {
    c = (c << 6) | (static_cast<unsigned char>(s[at + i]) & 0x3F);
  }
  out = c;
  return true;
}

} // namespace

std::string trimUnicodeSpace(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    const std::size_t len = Utf8SequenceLength(s, begin);
    char32_t c = 0;
    if (!decodeAt(s, begin, len, c) || !isUnicodeSpace(c)) {
      break;
    }
    begin += len;
  }
  std::size_t end = s.size();
  while (end > begin) {
    // Step back to the lead byte of the last character (at most four bytes).
    std::size_t start = end - 1;
    while (start > begin && end - start < 4 &&
           (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) {
      --start;
    }
    char32_t c = 0;
    if (!decodeAt(s, start, end - start, c) || !isUnicodeSpace(c)) {
      break;
    }
    end = start;
  }
  return std::string(s.substr(begin, end - begin));
}

bool isFolder(std::string_view path) {
  std::error_code ec;
  return fs::is_directory(PathFromUtf8(path), ec);
}

bool stopRequested(const Ui& ui) {
  return ui.stopRequested && ui.stopRequested();
}

Result<Snapshot> scanForAction(const Ui& ui, const ConfigChoice& choice) {
  StopAsked stop;
  if (ui.stopRequested) stop = [&ui] { return stopRequested(ui); };
  if (choice.Backup) return ScanBackup(choice.Root, choice.Key, ui.scanProgress, stop);
  return Scan(FolderSource(), choice.Root, ui.scanProgress, stop);
}

} // namespace flows_internal

} // namespace corvanto
