// SHA-256 digests as 64 lower-case hexadecimal digits, from the platform's own implementation.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace corvanto {

// A streaming SHA-256: update() any number of times, then finishHex() once; reset() makes it ready
// for the next input, so one hasher serves any number of digests.
class Sha256 {
public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(std::string_view bytes);
  // The digest of everything passed to update(), as 64 lower-case hexadecimal digits; empty if
  // the platform's hash failed (it does not in practice, but callers must not treat it as a
  // digest). The hasher cannot be used afterwards until reset().
  std::string finishHex();
  // Starts a new input, whatever was passed before.
  void reset();

  struct State; // platform-specific

private:
  std::unique_ptr<State> state_;
};

// The SHA-256 of `bytes` as 64 lower-case hexadecimal digits (empty if the platform failed). One
// hasher per thread serves every call: a scan takes tens of thousands of small digests.
std::string Sha256Hex(std::string_view bytes);

} // namespace corvanto
