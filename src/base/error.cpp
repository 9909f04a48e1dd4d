// Wrapping of errors with a prefix.
#include "base/error.h"

namespace corvanto {

Error Wrap(std::string_view text, const Error& cause) {
  Error e;
  e.Kind = cause.Kind == ErrKind::None ? ErrKind::Other : cause.Kind;
  e.Message.reserve(text.size() + 2 + cause.Message.size());
  e.Message.append(text).append(": ").append(cause.Message);
  return e;
}

} // namespace corvanto
