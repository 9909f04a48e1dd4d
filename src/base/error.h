// Error and Result: how every fallible operation reports failure without exceptions.
#pragma once

#include <string>
#include <string_view>

namespace corvanto {

// A kind only where a caller must tell failures apart; everything else is Other.
enum class ErrKind {
  None,     // no error
  System,   // the operating system refused (open, read, stat, create)
  TooLarge, // a size bound was exceeded
  BadJSON,  // malformed or truncated JSON text
  Exists,   // create-new found something at the path
  Refused,  // a rule of the product refused the input
  Other,
};

// The user-facing text (Spanish, lower case, no final full stop) and its kind. An Error whose
// kind is None is "no error". Never ignored silently: a call whose failure does not matter says
// so with a cast to void.
struct [[nodiscard]] Error {
  ErrKind Kind = ErrKind::None;
  std::string Message;
};

inline bool Failed(const Error& e) {
  return e.Kind != ErrKind::None;
}

inline Error MakeError(ErrKind kind, std::string message) {
  return Error{kind, std::move(message)};
}

// "text: cause", keeping the cause's kind so callers can still tell it apart.
Error Wrap(std::string_view text, const Error& cause);

// A value or an error; on error the value is default-constructed and must not be used.
template <class T> struct [[nodiscard]] Result {
  T Value{};
  Error Err;
};

} // namespace corvanto
