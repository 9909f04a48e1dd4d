// The three user actions (capture, audit, export) and the workflow operations they share,
// written once against the Ui seam.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "flows/ui.h"
#include "inventory/core_version.h"

namespace corvanto {

// The configuration folder named in the folder box, trimmed of white space, when it is an
// existing folder; otherwise the error the user sees.
Result<std::string> selectedConfig(const Ui& ui);

// The application folder (LocalAppData/QuillmereHub/Corvanto), created level by level when
// missing. Every level, and a probe name inside it, is judged by the output location rules
// against `config` on every call, so a refused folder is reported even when it already exists.
Result<std::string> saveDir(const Ui& ui, const std::string& config);

// The location rules every action applies to a new output file at `path` (a fixed local disk,
// outside the configuration `config`, nothing at the path yet), for a front end that knows a path
// before an action starts; the action judges it again before writing. `Taken` is set when the
// only fault is that something already exists at the path, which a front end may advise on in
// its own words.
struct OutputCheck {
  Error Refusal;
  bool Taken = false;
};
OutputCheck CheckOutputLocation(const std::string& path, const std::string& config);

// Whether `name` is the name a capture gives its file: "antes_" + the inventory stamp + ".json"
// (antes_20261105_102030_000000000.json). Temporary files, copies and any other "antes_" name
// are not.
bool IsCaptureName(std::string_view name);

// Full paths of the capture files in the application folder (IsCaptureName; folders left out),
// newest first. Empty when there is none or the folder cannot be listed. Creates nothing.
std::vector<std::string> savedCaptures(const Ui& ui);

// The first of savedCaptures: the newest capture file; empty when there is none.
std::string latestSnapshot(const Ui& ui);

// versionIsNewer (2026.11 or later) is in inventory/core_version.h, shared with the analysis.

// File-name stamps of a local time: "YYYYMMDD_hhmmss_000000000" for inventories and copies
// (the nine zeros are fixed), "YYYYMMDD_hhmmss" for reports.
std::string inventoryStamp(const std::tm& local);
std::string reportStamp(const std::tm& local);

// Extra output of an audit that a front end may ask for.
struct AuditOptions {
  // When not empty, the report JSON is also written to this new file; the path passes the same
  // location check as the page, before the analysis.
  std::string JsonPath;
  // The report JSON is returned in AuditResult::Json instead of written to a file.
  bool JsonText = false;
  // The before-inventory is the newest capture of the application folder (savedCaptures) that
  // passes its vetting and, once the folder is scanned, is not of another installation; each
  // capture passed over is named in a message. The before-inventory box is not read.
  bool BeforeLatest = false;
};

// Scans the configuration folder into a new inventory file in the application folder; refuses a
// folder that already reports 2026.11 or later. On success sets state.lastSavedSnapshot and
// shows the export button.
// Returns true when the inventory was saved (a front end may ignore it). Runs every step on the
// calling thread, whatever the Ui's runLong.
bool captureBefore(const Ui& ui, FlowState& state);

// What an audit left behind; a front end may ignore it.
struct AuditResult {
  bool Written = false;      // the report (and the JSON, when asked for) was written
  std::int64_t Errors = 0;   // the report's error counter
  std::int64_t Warnings = 0; // the report's warning counter
  std::string ReportPath;
  std::string Json; // the report JSON, when AuditOptions::JsonText asked for it
};

// Vets the named before-inventory, scans the folder, checks version and identity, asks where to
// save the report, checks the location, analyses, writes the page and opens it.
AuditResult auditAfter(const Ui& ui, const AuditOptions& options = {});

// Copies the inventory of the last capture of this run, byte for byte, to a new file in the
// application folder and shows its path. Returns true when the copy was written.
bool exportSnapshot(const Ui& ui, const FlowState& state);

// The same three actions for a front end that runs long steps away from its own thread
// (Ui::runLong): each returns once its first long step is handed over, or when it ends before one,
// and tells `done` the outcome, on the front end's thread, when the action has ended. An action
// whose continuation the front end drops (closed meanwhile) never calls `done`. The calls, texts
// and their order are those of the in-place actions above, which run the same steps. `state` must
// outlive the action.
void StartCapture(const Ui& ui, FlowState& state, std::function<void(bool saved)> done);
void StartAudit(const Ui& ui, const AuditOptions& options,
                std::function<void(const AuditResult&)> done);
void StartExport(const Ui& ui, const FlowState& state, std::function<void(bool written)> done);

// A path as the save dialog returns it: without an extension in its last element, "." + ext is
// added ("informe" -> "informe.html"; a full stop in a folder name does not count).
std::string WithDefaultExtension(const std::string& path, const std::string& ext);

} // namespace corvanto
