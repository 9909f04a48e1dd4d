// Streaming gzip decompression (zlib) in front of any pull reader.
#pragma once

#include <memory>

#include "backup/byte_stream.h"

namespace corvanto {

struct GzipState;

// Owns the decompressor; Reader() pulls decompressed bytes from it. Concatenated gzip members are
// read one after the other. Input that is not gzip, breaks off or fails its check is a damaged
// backup (DamagedBackup). Memory stays at zlib's window plus one input buffer.
class GzipStream {
public:
  explicit GzipStream(ByteReader compressed);
  ~GzipStream();
  GzipStream(const GzipStream&) = delete;
  GzipStream& operator=(const GzipStream&) = delete;

  // Valid while this object lives.
  ByteReader Reader();

  // Whether the last failure was the decompressor refusing the data (as opposed to the input
  // breaking off or failing).
  bool RefusedData() const;

private:
  std::unique_ptr<GzipState> state_;
};

} // namespace corvanto
