// A configuration source the user can stop.
#include "scan/stoppable_source.h"

#include <utility>

namespace corvanto {

namespace {

// Open and each read after a stop both fail with this one error.
Error stoppedError() {
  return MakeError(ErrKind::System, "lectura detenida");
}

} // namespace

// Each callback asks `stopAsked` again on every call, so a stop takes effect mid-scan. `inner` is
// captured by reference.
ConfigSource StoppableSource(const ConfigSource& inner, StopAsked stopAsked) {
  ConfigSource s;
  s.Examine = [&inner, stopAsked](const std::string& path) {
    // Once stopped, every path reports as missing.
    return stopAsked() ? PathKind::Missing : inner.Examine(path);
  };
  s.List = [&inner, stopAsked](const std::string& dir) -> std::optional<std::vector<DirEntry>> {
    // Once stopped, a folder reads as unlistable rather than empty.
    if (stopAsked()) return std::nullopt;
    return inner.List(dir);
  };
  s.Walk = [&inner, stopAsked](const std::string& start, const WalkVisitor& visit,
                               const WalkTrouble& trouble, const WalkOptions& options) {
    if (stopAsked()) return;
    // Checked before each entry, so a walk of a large tree ends at the next one.
    const WalkVisitor visitUnlessStopped = [&visit, &stopAsked](const WalkEntry& entry) {
      return stopAsked() ? WalkStep::Stop : visit(entry);
    };
    inner.Walk(start, visitUnlessStopped, trouble, options);
  };
  s.Open = [&inner, stopAsked](const std::string& path) -> Result<SourceFile> {
    // After a stop, nothing is opened; the value is empty alongside the error.
    if (stopAsked()) return {{}, stoppedError()};
    Result<SourceFile> opened = inner.Open(path);
    // An open failure passes through as it is.
    if (Failed(opened.Err)) return opened;
    // A large file stops between two reads.
    opened.Value.Read = [read = std::move(opened.Value.Read),
                         stopAsked](char* buf, std::size_t n) -> Result<std::size_t> {
      // After a stop, a read reports no bytes along with the error.
      if (stopAsked()) return {0, stoppedError()};
      return read(buf, n);
    };
    return opened;
  };
  // Expect and FinalPath are set only when `inner` has them, so callers testing for them see the
  // same presence.
  if (inner.Expect)
    s.Expect = [&inner, stopAsked](const ReadHint& hint) {
      if (!stopAsked()) inner.Expect(hint);
    };
  if (inner.FinalPath)
    s.FinalPath = [&inner, stopAsked](const std::string& path) -> std::optional<std::string> {
      if (stopAsked()) return std::nullopt;
      return inner.FinalPath(path);
    };
  return s;
}

} // namespace corvanto
