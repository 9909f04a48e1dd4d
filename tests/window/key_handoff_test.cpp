// The key of an encrypted backup handed from the window thread to the worker waiting for it: the
// worker gets exactly the answer given, and a stopped or closed window never leaves it waiting.
#include "window/key_handoff.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

namespace corvanto {

namespace {

constexpr const char* kKey = "ABCD-EFGH-IJKL-MNOP-QRST-UVWX-YZ12";

// A worker asking on its own thread; `told` is ready once the window thread was told.
struct Asker {
  std::promise<void> toldPromise;
  std::future<void> told = toldPromise.get_future();
  std::future<Result<std::string>> reply;

  explicit Asker(KeyHandoff& handoff) {
    reply = std::async(std::launch::async, [this, &handoff] {
      return handoff.ask([this] {
        toldPromise.set_value();
        return true;
      });
    });
  }
};

} // namespace

TEST(KeyHandoff, TheWaitingWorkerGetsTheAnswerGiven) {
  KeyHandoff handoff;
  EXPECT_FALSE(handoff.waiting());
  const struct {
    Result<std::string> Given;
  } cases[] = {
      {{kKey, {}}},
      {{"corta", {}}}, // short enough to live inside the string itself
      {{{}, MakeError(ErrKind::Refused, "la clave está vacía")}},
  };
  for (const auto& c : cases) {
    Asker asker(handoff);
    asker.told.wait();
    EXPECT_TRUE(handoff.waiting());
    handoff.answer(c.Given);
    const Result<std::string> got = asker.reply.get();
    EXPECT_EQ(got.Value, c.Given.Value);
    EXPECT_EQ(got.Err.Kind, c.Given.Err.Kind);
    EXPECT_EQ(got.Err.Message, c.Given.Err.Message);
    EXPECT_FALSE(handoff.waiting());
  }
}

TEST(KeyHandoff, AnAnswerNobodyWaitsForIsDropped) {
  KeyHandoff handoff;
  handoff.answer({"XXXX-OLD", {}});
  Asker asker(handoff);
  asker.told.wait();
  handoff.answer({kKey, {}});
  // A second answer to the same question is dropped too.
  handoff.answer({"XXXX-LATE", {}});
  EXPECT_EQ(asker.reply.get().Value, kKey);
}

TEST(KeyHandoff, ClosingAnswersTheWaitingWorkerAndEveryLaterOneUntilReopened) {
  KeyHandoff handoff;
  const Error stopped = MakeError(ErrKind::Refused, "detenido");
  Asker asker(handoff);
  asker.told.wait();
  handoff.close(stopped);
  const Result<std::string> got = asker.reply.get();
  EXPECT_EQ(got.Err.Message, "detenido");
  EXPECT_TRUE(got.Value.empty());
  EXPECT_FALSE(handoff.waiting());

  // Closed: the window thread is not even told.
  bool told = false;
  const Result<std::string> later = handoff.ask([&told] { return told = true; });
  EXPECT_FALSE(told);
  EXPECT_EQ(later.Err.Message, "detenido");
  // A late answer to the closed question reaches nobody.
  handoff.answer({kKey, {}});

  handoff.reopen();
  Asker again(handoff);
  again.told.wait();
  handoff.answer({kKey, {}});
  EXPECT_EQ(again.reply.get().Value, kKey);
}

TEST(KeyHandoff, AWindowThatCannotBeToldFailsTheQuestionAtOnce) {
  KeyHandoff handoff;
  for (const bool hasTell : {true, false}) {
    const Result<std::string> got =
        hasTell ? handoff.ask([] { return false; }) : handoff.ask(nullptr);
    EXPECT_TRUE(Failed(got.Err)) << hasTell;
    EXPECT_FALSE(handoff.waiting()) << hasTell;
  }
}

} // namespace corvanto
