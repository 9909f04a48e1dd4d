// A buffered writer that sends the report page to its destination in chunks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace corvanto {

// Receives each chunk of the page in order; a failure stops all further output.
using PageSink = std::function<Error(std::string_view chunk)>;

// Collects page text in a bounded buffer and hands it to the sink whenever the buffer fills,
// so the page is never held whole in memory. After the first sink failure every later write is
// dropped and that failure is what `finish` returns.
struct PageWriter {
  explicit PageWriter(PageSink sink) : Sink(std::move(sink)) {}

  // Copies fixed page text unchanged.
  void raw(std::string_view s);
  // Inserts a value as element text: invalid UTF-8 repaired, escaped, and isolated for
  // bidirectional text (<bdi>) when it holds a direction control or a right-to-left letter, so a
  // file name can never reorder the text around it.
  void text(std::string_view s);
  // Inserts a value inside a double-quoted attribute: invalid UTF-8 repaired and escaped.
  void attr(std::string_view s);
  // Inserts an integer in decimal.
  void number(std::int64_t n);
  // Sends what is left in the buffer; returns the first failure of the sink, if any.
  Error finish();

  PageSink Sink;
  std::string Buffer;
  Error Err;

private:
  void flushIfFull();
};

} // namespace corvanto
