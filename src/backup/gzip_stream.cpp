// zlib's inflate behind a pull reader.
#include "backup/gzip_stream.h"

#include <algorithm>
#include <vector>

#include <zlib.h>

namespace corvanto {

struct GzipState {
  ByteReader Source;
  z_stream Z{};
  bool Ready = false;     // inflateInit2 succeeded
  bool Ended = false;     // the last member ended together with the input
  bool NeedReset = false; // a member ended; the next bytes start a new one
  bool Refused = false;   // inflate refused the data
  std::vector<unsigned char> In = std::vector<unsigned char>(64 * 1024);

  Result<std::size_t> read(char* buf, std::size_t n);
  // Refills the input buffer when it is empty; false at the end of the input.
  Result<bool> refill();
};

Result<bool> GzipState::refill() {
  if (Z.avail_in > 0) return {true, {}};
  auto [count, err] = Source(reinterpret_cast<char*>(In.data()), In.size());
  if (Failed(err)) return {false, err};
  Z.next_in = In.data();
  Z.avail_in = static_cast<uInt>(count);
  return {count > 0, {}};
}

Result<std::size_t> GzipState::read(char* buf, std::size_t n) {
  if (!Ready) return {0, DamagedBackup("no se puede iniciar la descompresión")};
  if (Ended || n == 0) return {0, {}};
  Z.next_out = reinterpret_cast<unsigned char*>(buf);
  Z.avail_out = static_cast<uInt>(std::min<std::size_t>(n, 1u << 30));
  const uInt asked = Z.avail_out;
  while (Z.avail_out == asked) {
    auto [more, err] = refill();
    if (Failed(err)) return {0, err};
    if (NeedReset) {
      if (!more) { // the input ended right after a complete member
        Ended = true;
        return {0, {}};
      }
      inflateReset(&Z);
      NeedReset = false;
    }
    if (!more) return {0, DamagedBackup("datos comprimidos cortados")};
    const int rc = inflate(&Z, Z_NO_FLUSH);
    if (rc == Z_STREAM_END) {
      NeedReset = true;
    } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
      Refused = true;
      return {0, DamagedBackup("datos comprimidos no válidos")};
    }
  }
  return {asked - Z.avail_out, {}};
}

GzipStream::GzipStream(ByteReader compressed) : state_(std::make_unique<GzipState>()) {
  state_->Source = std::move(compressed);
  // 16 + window bits: gzip framing only, so a raw zlib or deflate stream is refused.
  state_->Ready = inflateInit2(&state_->Z, 16 + MAX_WBITS) == Z_OK;
}

GzipStream::~GzipStream() {
  if (state_->Ready) inflateEnd(&state_->Z);
}

bool GzipStream::RefusedData() const {
  return state_->Refused;
}

ByteReader GzipStream::Reader() {
  GzipState* s = state_.get();
  return [s](char* buf, std::size_t n) { return s->read(buf, n); };
}

} // namespace corvanto
