// Log signal scan: the three counted messages and the 12 MiB tail.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scan/config_source.h"
#include "scan/extended_internal.h"
#include "support/config_dir.h"

namespace corvanto {

using testing_support::ConfigDir;

namespace {

// One full log line per signal, each holding the text that signal counts; timestamps and levels
// play no part.
constexpr const char* kTelegramLine =
    "2026-11-20 08:01:02.345 ERROR (MainThread) [homeassistant.components.automation.x] Error "
    "while executing automation automation.x: Action notify.telegram not found\n";
constexpr const char* kVacuumLine =
    "2026-11-20 08:01:03.000 ERROR (MainThread) [frontend.js.modern] Failed to execute 'define' "
    "on 'CustomElementRegistry': the name \"vacuum-card\" has already been used with this "
    "registry\n";
constexpr const char* kAirzoneLine =
    "2026-11-20 08:02:00.000 WARNING (MainThread) [custom_components.airzone_cloud] All selected "
    "cloud device status requests failed\n";

// Flattens each signal to "CODE=count origin" so a whole result compares as one vector, order
// included.
std::vector<std::string> codes(const std::vector<RuntimeSignal>& signals) {
  std::vector<std::string> out;
  for (const RuntimeSignal& s : signals)
    out.push_back(s.Code + "=" + std::to_string(s.Count) + " " + s.Origin);
  return out;
}

// The telegram text matches in any letter case and twice on one line with nothing between, giving
// 4; the vacuum text without quotes around the name is not counted.
TEST(CountRuntimeSignals, CountsEachTextIgnoringLetterCase) {
  const std::string log = std::string(kTelegramLine) +
                          "ACTION NOTIFY.TELEGRAM NOT FOUND\n"
                          "action notify.telegram not foundaction notify.telegram not found\n"
                          "the name vacuum-card has already been used\n";
  EXPECT_EQ(
      codes(countRuntimeSignals(log)),
      (std::vector<std::string>{"TELEGRAM_ACTION_NOT_FOUND=4 home-assistant.log (solo lectura)"}));
}

// Signals come out in the fixed order telegram, vacuum, airzone, whatever order the lines have; a
// signal with no hits is left out, and empty input gives none.
TEST(CountRuntimeSignals, ListsSignalsInTheirFixedOrder) {
  const std::string all = std::string(kAirzoneLine) + kVacuumLine + kTelegramLine + kVacuumLine;
  EXPECT_EQ(codes(countRuntimeSignals(all)),
            (std::vector<std::string>{
                "TELEGRAM_ACTION_NOT_FOUND=1 home-assistant.log (solo lectura)",
                "VACUUM_DUPLICATE_ELEMENT=2 home-assistant.log (solo lectura)",
                "AIRZONE_CLOUD_STATUS_FAILURE=1 home-assistant.log (solo lectura)"}));
  EXPECT_EQ(codes(countRuntimeSignals(kAirzoneLine)),
            (std::vector<std::string>{
                "AIRZONE_CLOUD_STATUS_FAILURE=1 home-assistant.log (solo lectura)"}));
  EXPECT_TRUE(countRuntimeSignals("").empty());
}

// With no log there is nothing; a FIFO, where putFifo can make one, must not block the scan and
// also gives nothing.
TEST(ScanRuntimeSignals, MissingOrUnopenableLogGivesNothing) {
  ConfigDir d;
  d.minimalConfig();
  EXPECT_TRUE(scanRuntimeSignals(d.root(), FolderSource()).empty());
  if (d.putFifo("home-assistant.log")) { // must not block
    EXPECT_TRUE(scanRuntimeSignals(d.root(), FolderSource()).empty());
  }
}

// With 20 MiB the 12 MiB tail starts at 8 MiB: first the message ends one byte before it, then it
// starts exactly there.
TEST(ScanRuntimeSignals, OnlyTheLastTwelveMiBAreRead) {
  constexpr std::size_t kMiB = 1024 * 1024;
  // 20 MiB without line feeds; the message either in the first 8 MiB or just inside the tail.
  std::string log(20 * kMiB, 'x');
  const std::string vacuum = kVacuumLine;
  // Starts at 8 MiB minus its size minus one, so its last byte lies just before the tail.
  log.replace(8 * kMiB - vacuum.size() - 1, vacuum.size(), vacuum);
  ConfigDir d;
  d.put("home-assistant.log", log);
  EXPECT_TRUE(scanRuntimeSignals(d.root(), FolderSource()).empty());

  // Now it starts on the first byte of the tail; the earlier copy is still present, outside.
  log.replace(8 * kMiB, vacuum.size(), vacuum);
  d.put("home-assistant.log", log);
  EXPECT_EQ(
      codes(scanRuntimeSignals(d.root(), FolderSource())),
      (std::vector<std::string>{"VACUUM_DUPLICATE_ELEMENT=1 home-assistant.log (solo lectura)"}));
}

TEST(ScanRuntimeSignals, MessagesAcrossReadPieceEdgesAreCountedOnce) {
  // The log is read in pieces of 1 MiB; put messages across, just before and just after edges.
  constexpr std::size_t kMiB = 1024 * 1024;
  const std::string telegram = "Action notify.telegram not found";
  std::string log(3 * kMiB + 100, '.');
  // One copy straddles the first edge, one ends exactly at the second, one starts at it, and one
  // lies in the short last piece; each must count once, giving 4.
  for (std::size_t at : {kMiB - 10, 2 * kMiB - telegram.size(), 2 * kMiB, 3 * kMiB + 60})
    log.replace(at, telegram.size(), telegram);
  ConfigDir d;
  d.put("home-assistant.log", log);
  EXPECT_EQ(
      codes(scanRuntimeSignals(d.root(), FolderSource())),
      (std::vector<std::string>{"TELEGRAM_ACTION_NOT_FOUND=4 home-assistant.log (solo lectura)"}));
}

} // namespace

} // namespace corvanto
