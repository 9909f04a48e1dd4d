// Handing a page to the desktop's opener: a prompt failure is reported, and an opener that stays
// running (one that only returns when the browser it started closes) is never waited for.
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/host.h"
#include "support/config_dir.h"

namespace corvanto {

using testing_support::ConfigDir;
using testing_support::ReadAll;

namespace {

// Sets an environment variable for one test and puts the old value back afterwards.
class EnvOverride {
public:
  EnvOverride(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    had_ = std::getenv(name) != nullptr;
    ::setenv(name, value.c_str(), 1);
  }
  ~EnvOverride() {
    if (had_)
      ::setenv(name_, old_.c_str(), 1);
    else
      ::unsetenv(name_);
  }
  EnvOverride(const EnvOverride&) = delete;
  EnvOverride& operator=(const EnvOverride&) = delete;

private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// A folder whose only program is an `xdg-open` script with the given body.
void putOpener(ConfigDir& dir, const std::string& body) {
  dir.put("bin/xdg-open", "#!/bin/sh\n" + body + "\n");
  ASSERT_EQ(::chmod(dir.path("bin/xdg-open").c_str(), 0755), 0);
}

TEST(OpenWithDesktop, ReportsWhatTheOpenerSaysWhenItAnswersAtOnce) {
  const struct {
    const char* body;
    bool handedOver;
  } cases[] = {{"exit 0", true}, {"exit 3", false}, {"exit 4", false}};
  for (const auto& c : cases) {
    ConfigDir dir;
    putOpener(dir, c.body);
    EnvOverride path("PATH", dir.path("bin"));
    EnvOverride display("DISPLAY", ":99");
    EXPECT_EQ(OpenWithDesktop("/tmp/page.html") > 32, c.handedOver) << c.body;
  }
}

TEST(OpenWithDesktop, AnOpenerThatKeepsRunningIsNotWaitedFor) {
  ConfigDir dir;
  // Writes its process number, then runs on like a browser started in the foreground, and fails
  // only much later: by then the page counts as handed over.
  putOpener(dir, "echo $$ > '" + dir.path("pid") + "'\nsleep 6\nexit 4");
  EnvOverride path("PATH", dir.path("bin") + ":/usr/bin:/bin");
  EnvOverride display("DISPLAY", ":99");
  EXPECT_GT(OpenWithDesktop("/tmp/page.html"), 32u);
  // Returned while the opener still runs: it was handed the page and left alone.
  std::string pidText;
  for (int tries = 0; tries < 200 && pidText.empty(); ++tries) {
    pidText = ReadAll(dir.path("pid"));
    if (pidText.empty()) ::usleep(50 * 1000);
  }
  const pid_t opener = static_cast<pid_t>(std::atol(pidText.c_str()));
  ASSERT_GT(opener, 0);
  EXPECT_EQ(::kill(opener, 0), 0);
  ::kill(opener, SIGKILL);
}

TEST(OpenWithDesktop, NothingIsStartedWithoutADisplay) {
  ConfigDir dir;
  putOpener(dir, "touch '" + dir.path("started") + "'");
  EnvOverride path("PATH", dir.path("bin"));
  EnvOverride display("DISPLAY", "");
  EnvOverride wayland("WAYLAND_DISPLAY", "");
  EXPECT_LE(OpenWithDesktop("/tmp/page.html"), 32u);
  EXPECT_TRUE(ReadAll(dir.path("started")).empty());
}

} // namespace

} // namespace corvanto
