// The key of an encrypted backup, asked for by the worker thread that reads the backup and
// answered on the window thread, which alone may show a dialog. The worker waits for the answer;
// a window that is stopped or closed answers in the user's place, so the worker never waits for
// an answer that cannot come.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include "base/error.h"

namespace corvanto {

class KeyHandoff {
public:
  // Worker: asks for the key and waits. `tell` lets the answering thread know a question waits
  // (posts it a message); false when it could not. A closed handoff, or one that could not tell,
  // answers with the closing error at once.
  Result<std::string> ask(const std::function<bool()>& tell);

  // Window thread: whether a question waits for its answer.
  bool waiting() const;

  // Window thread: answers the waiting question. With no question waiting the reply is wiped and
  // dropped.
  void answer(Result<std::string> reply);

  // Any thread: answers the waiting question, and every later one until reopen(), with `why`.
  void close(const Error& why);
  void reopen();

private:
  mutable std::mutex lock_;
  std::condition_variable changed_;
  bool waiting_ = false;
  bool answered_ = false;
  bool closed_ = false;
  Error closedWhy_;
  Result<std::string> reply_;
};

// Overwrites the characters of `text` and empties it, so a key does not stay readable in memory
// the string gives back.
void WipeText(std::string& text);

} // namespace corvanto
