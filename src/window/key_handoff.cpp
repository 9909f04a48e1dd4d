// The key of a backup handed from the window thread to the worker that waits for it.
#include "window/key_handoff.h"

namespace corvanto {

Result<std::string> KeyHandoff::ask(const std::function<bool()>& tell) {
  {
    const std::lock_guard<std::mutex> held(lock_);
    if (closed_) return {{}, closedWhy_};
    waiting_ = true;
    answered_ = false;
  }
  const bool told = tell && tell();
  std::unique_lock<std::mutex> held(lock_);
  if (!told) {
    waiting_ = false;
    return {{}, MakeError(ErrKind::Other, "no se pudo pedir la clave de la copia de seguridad")};
  }
  changed_.wait(held, [this] { return answered_ || closed_; });
  waiting_ = false;
  if (!answered_) return {{}, closedWhy_};
  answered_ = false;
  // Copied and the held text wiped in place: a moved short string can leave its characters behind.
  Result<std::string> reply = reply_;
  WipeText(reply_.Value);
  reply_.Err = {};
  return reply;
}

bool KeyHandoff::waiting() const {
  const std::lock_guard<std::mutex> held(lock_);
  return waiting_ && !answered_;
}

void KeyHandoff::answer(Result<std::string> reply) {
  {
    const std::lock_guard<std::mutex> held(lock_);
    if (waiting_ && !answered_ && !closed_) {
      reply_ = reply;
      answered_ = true;
      changed_.notify_all();
    }
  }
  WipeText(reply.Value);
}

void KeyHandoff::close(const Error& why) {
  const std::lock_guard<std::mutex> held(lock_);
  closed_ = true;
  closedWhy_ = why;
  changed_.notify_all();
}

void KeyHandoff::reopen() {
  const std::lock_guard<std::mutex> held(lock_);
  closed_ = false;
}

void WipeText(std::string& text) {
  // Written through a volatile pointer so the stores are not dropped as dead before the clear.
  volatile char* bytes = text.data();
  for (std::size_t i = 0; i < text.size(); ++i)
    bytes[i] = '\0';
  text.clear();
}

} // namespace corvanto
