// Known failure messages counted in the tail of the Home Assistant log.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/file_io.h"
#include "inventory/ascii_search.h"
#include "inventory/extended_internal.h"

namespace {

// Only the tail is read: busy installations write logs of tens of megabytes.
constexpr std::uint64_t kMaxLogTailBytes = 12 * 1024 * 1024;

constexpr std::string_view kLogOrigin = "home-assistant.log (solo lectura)";

struct Signal {
  std::string_view Code;
  std::string_view Text; // searched ignoring ASCII letter case
};

// In the order they are tested and listed.
constexpr Signal kSignals[] = {
    {"TELEGRAM_ACTION_NOT_FOUND", "action notify.telegram not found"},
    {"VACUUM_DUPLICATE_ELEMENT", "the name \"vacuum-card\" has already been used"},
    {"AIRZONE_CLOUD_STATUS_FAILURE", "all selected cloud device status requests failed"},
};

} // namespace

std::vector<RuntimeSignal> countRuntimeSignals(std::string_view text) {
  std::vector<RuntimeSignal> out;
  for (const Signal& signal : kSignals) {
    // Counting case-insensitively equals counting in a lower-cased copy, without the copy.
    const AsciiFinder finder(signal.Text, /*ignoreCase=*/true);
    const std::size_t n = finder.count(text);
    if (n > 0)
      out.push_back(RuntimeSignal{std::string(signal.Code), static_cast<std::int64_t>(n),
                                  std::string(kLogOrigin)});
  }
  return out;
}

std::vector<RuntimeSignal> scanRuntimeSignals(const std::string& root) {
  auto [file, openErr] = OpenRegularFile(joinBelow(root, "home-assistant.log"));
  if (Failed(openErr)) return {};
  const auto [size, sizeErr] = file.size();
  if (Failed(sizeErr)) return {};
  if (size > kMaxLogTailBytes) {
    // A failure to move is ignored: reading then starts at the beginning, under the same bound.
    (void)file.seek(size - kMaxLogTailBytes);
  }
  std::string text(static_cast<std::size_t>(std::min(size, kMaxLogTailBytes)), '\0');
  std::size_t filled = 0;
  while (true) {
    if (filled == text.size()) {
      // The log may have grown since it was sized; read on up to the bound.
      if (text.size() >= kMaxLogTailBytes) break;
      text.resize(static_cast<std::size_t>(
          std::min<std::uint64_t>(kMaxLogTailBytes, text.size() + 64 * 1024)));
    }
    auto [got, readErr] = file.read(text.data() + filled, text.size() - filled);
    if (Failed(readErr)) return {};
    if (got == 0) break;
    filled += got;
  }
  text.resize(filled);
  return countRuntimeSignals(text);
}
