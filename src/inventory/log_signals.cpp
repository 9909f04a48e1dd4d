// Known failure messages counted in the tail of the Home Assistant log.
#include <cstdint>
#include <string>
#include <string_view>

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
