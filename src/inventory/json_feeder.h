// The bounded JSON reading shared by the tree reader (json_access) and the stream readers of
// storage lists (storage_lists): one parser setup, one way of feeding a file in pieces, one set
// of error texts, so both readers accept and refuse exactly the same texts at the same bytes.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include <boost/json/basic_parser.hpp>
#include <boost/json/parse_options.hpp>

#include "base/error.h"
#include "inventory/json_access.h"
#include "inventory/json_surrogates.h"

namespace corvanto {

// Files are read in pieces of this size: few calls, and the buffer is the thread's shared one.
inline constexpr std::size_t kJsonReadPieceBytes = 1024 * 1024;

// ErrKind::BadJSON "formato JSON no válido en el byte N[: what]".
Error badJsonAt(std::string_view what, std::uint64_t position);

// The parser settings of every reader: depth bound, invalid UTF-8 passed on to be repaired.
boost::json::parse_options jsonParseOptions();

// The reader's message for a parser error met at 1-based byte `position`.
Error jsonParseFailure(const boost::json::error_code& ec, std::uint64_t position);

// Whether `c` is white space the JSON grammar allows after the value.
inline bool isJsonWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A string or key the parser may hand over in pieces: the earlier pieces are gathered until the
// last one arrives.
class JsonPieces {
public:
  void add(boost::json::string_view piece) { text_.append(piece.data(), piece.size()); }
  // The whole text, valid until done(): the last piece alone when nothing came before it.
  std::string_view whole(boost::json::string_view last) {
    if (text_.empty()) return {last.data(), last.size()};
    text_.append(last.data(), last.size());
    return text_;
  }
  void done() { text_.clear(); }

private:
  std::string text_;
};

// Parses one JSON text that arrives in pieces into a basic_parser handler, so a large file never
// has to be held whole. Byte positions in messages count from 1 at the start of the input.
template <class Handler> class JsonFeeder {
public:
  // `handlerArgs` are passed on to the handler's constructor.
  template <class... Args>
  explicit JsonFeeder(Args&&... handlerArgs)
      : parser_(jsonParseOptions(), std::forward<Args>(handlerArgs)...) {}

  // Parses the next bytes, which start at 0-based position `start` of the input. Once the input
  // is known to be malformed, later bytes are ignored. Lone surrogate escapes are mended on the
  // way (an escape cut at the end of `bytes` waits for the next piece).
  void feed(std::string_view bytes, std::uint64_t start) {
    if (Failed(err_)) return;
    const std::uint64_t heldBefore = mender_.held();
    const std::string_view ready = mender_.mend(bytes);
    parse(ready, start - heldBefore);
  }

  // Ends the input, which held `size` bytes in all; the handler holds the result when no error
  // is returned.
  Error finish(std::uint64_t size) {
    if (!Failed(err_)) {
      const std::string_view rest = mender_.finish();
      parse(rest, size - rest.size());
    }
    if (!Failed(err_) && !done_) {
      boost::json::error_code ec;
      try {
        parser_.write_some(/*more=*/false, "", 0, ec);
      } catch (const std::exception&) {
        err_ = badJsonAt("memoria insuficiente", size + 1);
      }
      if (!Failed(err_) && ec) err_ = jsonParseFailure(ec, size + 1);
    }
    return err_;
  }

  Handler& handler() { return parser_.handler(); }

private:
  void parse(std::string_view bytes, std::uint64_t start) {
    if (Failed(err_) || bytes.empty()) return;
    std::size_t used = 0;
    if (!done_) {
      boost::json::error_code ec;
      try {
        used = parser_.write_some(/*more=*/true, bytes.data(), bytes.size(), ec);
      } catch (const std::exception&) {
        // Allocation failure inside the library: treated like any unreadable text.
        err_ = badJsonAt("memoria insuficiente", start + 1);
        return;
      }
      if (ec) {
        err_ = jsonParseFailure(ec, start + used + 1);
        return;
      }
      done_ = parser_.done();
    }
    if (done_) {
      while (used < bytes.size() && isJsonWhiteSpace(bytes[used]))
        ++used;
      if (used < bytes.size()) err_ = badJsonAt("datos sobrantes tras el valor", start + used + 1);
    }
  }

  boost::json::basic_parser<Handler> parser_;
  LoneSurrogateMender mender_;
  Error err_;
  bool done_ = false;
};

// ErrKind::TooLarge "archivo superior a 32 MB" when `size` bytes are over the bound; else none.
Error CheckJsonSize(std::uint64_t size);

// Reads an open file to its end in pieces through `read`, skipping a leading UTF-8 byte-order
// mark, and hands each piece to `feed` with its 0-based input position. The whole file is read (up
// to the bound) even after a syntax error, so that a file over the bound is always reported as
// such. Returns the length of the input fed, or ErrKind::System / ErrKind::TooLarge (the file grew
// past the bound).
Result<std::uint64_t>
pumpJsonFile(const ReadPiece& read,
             const std::function<void(std::string_view, std::uint64_t)>& feed);

} // namespace corvanto
