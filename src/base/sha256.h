// SHA-256 digests as 64 lower-case hexadecimal digits, from the platform's own implementation.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace corvanto {

// A streaming SHA-256: update() any number of times, then finishHex() once.
class Sha256 {
public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(std::string_view bytes);
  // The digest of everything passed to update(), as 64 lower-case hexadecimal digits; empty if
  // the platform's hash failed (it does not in practice, but callers must not treat it as a
  // digest). The hasher cannot be used afterwards.
  std::string finishHex();

  struct State; // platform-specific

private:
  std::unique_ptr<State> state_;
};

// The SHA-256 of `bytes` as 64 lower-case hexadecimal digits (empty if the platform failed).
std::string Sha256Hex(std::string_view bytes);

} // namespace corvanto
