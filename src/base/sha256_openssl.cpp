// SHA-256 through OpenSSL's EVP interface (libcrypto).
// Only libcrypto calls live here; no rule is decided in this file.
#include <openssl/evp.h>

#include "base/sha256.h"
#include "base/sha256_internal.h"

namespace corvanto {

struct Sha256::State {
  EVP_MD_CTX* ctx = nullptr;
  bool ok = false;
  ~State() {
    if (ctx != nullptr) EVP_MD_CTX_free(ctx);
  }
};

namespace {

// The digest's implementation, looked up once for the process rather than at every start.
const EVP_MD* sha256Method() {
  static EVP_MD* const method = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  return method;
}

} // namespace

Sha256::Sha256() : state_(std::make_unique<State>()) {
  state_->ctx = EVP_MD_CTX_new();
  reset();
}

void Sha256::reset() {
  state_->ok = state_->ctx != nullptr && sha256Method() != nullptr &&
               EVP_DigestInit_ex(state_->ctx, sha256Method(), nullptr) == 1;
}

Sha256::~Sha256() = default;

void Sha256::update(std::string_view bytes) {
  if (state_->ok && !bytes.empty()) {
    state_->ok = EVP_DigestUpdate(state_->ctx, bytes.data(), bytes.size()) == 1;
  }
}

std::string Sha256::finishHex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (!state_->ok || EVP_DigestFinal_ex(state_->ctx, digest, &n) != 1 || n != 32) {
    state_->ok = false;
    return {};
  }
  state_->ok = false;
  return DigestHex(digest, n);
}

} // namespace corvanto
