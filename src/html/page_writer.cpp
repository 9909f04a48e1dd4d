// A buffered writer that sends the report page to its destination in chunks.
#include "html/page_writer.h"

#include "base/utf8.h"
#include "html/html_escape.h"

namespace corvanto {

namespace {
// Large enough that a page costs few writes, small enough that memory stays flat whatever the
// number of findings and guides.
constexpr std::size_t kChunkBytes = 32 * 1024;
} // namespace

void PageWriter::raw(std::string_view s) {
  if (Failed(Err)) return;
  Buffer += s;
  flushIfFull();
}

void PageWriter::text(std::string_view s) {
  if (Failed(Err)) return;
  const std::string valid = SanitizeUtf8(s);
  const bool isolate = NeedsBidiIsolation(valid);
  if (isolate) Buffer += "<bdi>";
  AppendEscapedHTML(Buffer, valid);
  if (isolate) Buffer += "</bdi>";
  flushIfFull();
}

void PageWriter::attr(std::string_view s) {
  if (Failed(Err)) return;
  AppendEscapedHTML(Buffer, SanitizeUtf8(s));
  flushIfFull();
}

void PageWriter::number(std::int64_t n) {
  raw(std::to_string(n));
}

Error PageWriter::finish() {
  if (!Failed(Err) && !Buffer.empty()) Err = Sink(Buffer);
  Buffer.clear();
  return Err;
}

void PageWriter::flushIfFull() {
  if (Buffer.size() < kChunkBytes) return;
  Err = Sink(Buffer);
  Buffer.clear();
}

} // namespace corvanto
