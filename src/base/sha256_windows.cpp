// SHA-256 through Windows CNG (bcrypt.dll).
// Only Win32 calls live here; no rule is decided in this file.
#include <windows.h>

#include <bcrypt.h>

#include "base/sha256.h"
#include "base/sha256_internal.h"

namespace corvanto {

struct Sha256::State {
  BCRYPT_HASH_HANDLE hash = nullptr;
  bool ok = false;
  ~State() {
    if (hash != nullptr) BCryptDestroyHash(hash);
  }
};

namespace {

bool succeeded(NTSTATUS status) {
  return status >= 0;
}

// One algorithm provider for the whole run: opening one is slow, and hash objects made from it
// may live in any thread. Closed when the program ends.
class Provider {
public:
  Provider() {
    if (!succeeded(BCryptOpenAlgorithmProvider(&alg_, BCRYPT_SHA256_ALGORITHM,
                                               /*implementation=*/nullptr, /*flags=*/0)))
      alg_ = nullptr;
  }
  ~Provider() {
    if (alg_ != nullptr) BCryptCloseAlgorithmProvider(alg_, /*flags=*/0);
  }
  Provider(const Provider&) = delete;
  Provider& operator=(const Provider&) = delete;
  BCRYPT_ALG_HANDLE handle() const { return alg_; }

private:
  BCRYPT_ALG_HANDLE alg_ = nullptr;
};

BCRYPT_ALG_HANDLE sha256Provider() {
  static const Provider provider;
  return provider.handle();
}

} // namespace

Sha256::Sha256() : state_(std::make_unique<State>()) {
  reset();
}

void Sha256::reset() {
  State& s = *state_;
  if (s.hash != nullptr) BCryptDestroyHash(s.hash);
  s.hash = nullptr;
  s.ok = sha256Provider() != nullptr &&
         succeeded(BCryptCreateHash(sha256Provider(), &s.hash, /*hashObject=*/nullptr,
                                    /*objectSize=*/0, /*secret=*/nullptr, /*secretSize=*/0,
                                    /*flags=*/0));
}

Sha256::~Sha256() = default;

void Sha256::update(std::string_view bytes) {
  // BCryptHashData takes a 32-bit length; feed large inputs in pieces.
  constexpr std::size_t kPiece = 1u << 30;
  while (state_->ok && !bytes.empty()) {
    const std::size_t n = bytes.size() < kPiece ? bytes.size() : kPiece;
    auto* data = reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data()));
    state_->ok = succeeded(BCryptHashData(state_->hash, data, static_cast<ULONG>(n), 0));
    bytes.remove_prefix(n);
  }
}

std::string Sha256::finishHex() {
  unsigned char digest[32];
  if (!state_->ok || !succeeded(BCryptFinishHash(state_->hash, digest, sizeof(digest), 0))) {
    state_->ok = false;
    return {};
  }
  state_->ok = false;
  return DigestHex(digest, sizeof(digest));
}

} // namespace corvanto
