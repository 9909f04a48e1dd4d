// The program killed outright (SIGKILL) while it captures or audits: at random moments, and the
// moment a file appears in its output folder, over and over. Whatever is left under a capture's
// or a report's own name loads; a temporary file may be left, and `--before latest` ignores it.
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "base/file_io.h"
#include "base/utf8.h"
#include "flows/flows.h"
#include "inventory/inventory.h"
#include "run_program.h"
#include "support/config_dir.h"

namespace corvanto {

namespace {

using testing_support::ConfigDir;
using testing_support::ProgramRun;
using testing_support::ReadAll;
namespace fs = std::filesystem;

// Kills per way of killing and per command.
constexpr int kKills = 30;

// An installation whose inventory is a few megabytes, so that writing it takes a while.
void largeInstallation(ConfigDir& dir) {
  dir.minimalConfig().put(".HA_VERSION", "2026.10.4\n");
  dir.put(".storage/core.uuid", R"({"data": {"uuid": "5b0d6f3a9c2e4f7aa1d8e6c4b3f29071"}})");
  dir.put(".storage/core.config_entries", R"({"data": {"entries": []}})");
  dir.put(".storage/lovelace_resources", R"({"data": {"items": []}})");
  std::string entities;
  for (int i = 0; i < 4000; ++i) {
    entities += std::string(i ? "," : "") + R"({"entity_id": "sensor.medida_)" + std::to_string(i) +
                R"(", "platform": "mqtt", "unique_id": "u)" + std::to_string(i) +
                R"(", "disabled_by": null})";
  }
  dir.put(".storage/core.entity_registry", R"({"data": {"entities": [)" + entities + "]}}");
}

// The program started in `cwd` with `args`, its output thrown away.
pid_t start(const std::vector<std::string>& args, std::vector<std::string> env,
            const std::string& cwd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
  }
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  std::vector<std::string> argv{CORVANTO_BIN};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> argp;
  for (std::string& a : argv)
    argp.push_back(a.data());
  argp.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, CORVANTO_BIN, &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

void killAndReap(pid_t pid) {
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

// Kills the program once the first name appears in `folder` (created or moved in), or when it
// ends by itself.
void killWhenANameAppears(pid_t pid, const std::string& folder) {
  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  inotify_add_watch(fd, folder.c_str(), IN_CREATE | IN_MOVED_TO);
  alignas(inotify_event) char buf[4096];
  for (int waited = 0; waited < 200000; ++waited) {
    if (::read(fd, buf, sizeof buf) > 0) break;
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      ::close(fd);
      return;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  ::close(fd);
  killAndReap(pid);
}

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    names.push_back(entry.path().filename().string());
  return names;
}

class KilledProgram : public ::testing::Test {
protected:
  void SetUp() override {
    largeInstallation(config);
    local.mkdirs("QuillmereHub/Corvanto");
    env = testing_support::TestEnvironment({{"LOCALAPPDATA", local.root()}});
  }
  std::string appFolder() const { return local.path("QuillmereHub/Corvanto"); }
  // How long one run of `args` takes when left alone.
  std::chrono::microseconds timed(const std::vector<std::string>& args) {
    const auto begun = std::chrono::steady_clock::now();
    const ProgramRun r = testing_support::RunProgram(CORVANTO_BIN, args, env, out.root());
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 begun);
  }
  // Runs the command 2 x kKills times (`args` gives the arguments of run n): killed at a random
  // moment of a run, and killed the moment a name appears in `watched`.
  void killRepeatedly(const std::function<std::vector<std::string>(int)>& args,
                      const std::string& watched) {
    const auto whole = timed(args(0));
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<long> moment(0, whole.count());
    for (int i = 0; i < kKills; ++i) {
      const pid_t pid = start(args(2 * i + 1), env, out.root());
      ASSERT_GT(pid, 0);
      std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
      killAndReap(pid);
      const pid_t watchedPid = start(args(2 * i + 2), env, out.root());
      ASSERT_GT(watchedPid, 0);
      killWhenANameAppears(watchedPid, watched);
    }
  }

  ConfigDir config;
  ConfigDir local;
  ConfigDir out;
  std::vector<std::string> env;
};

TEST_F(KilledProgram, CapturesUnderTheirOwnNameAlwaysLoad) {
  // Captures are named by the second they are made: a run in the same second as an earlier one
  // is refused, which takes nothing from what is checked.
  killRepeatedly(
      [this](int) {
        return std::vector<std::string>{"capture", "--config", config.root()};
      },
      appFolder());
  int captures = 0;
  for (const std::string& name : namesIn(appFolder())) {
    if (IsTemporaryOutputName(name)) continue;
    ++captures;
    EXPECT_TRUE(IsCaptureName(name)) << name;
    const Result<VettedInventory> vetted = validateInventoryFile(appFolder() + "/" + name);
    EXPECT_FALSE(Failed(vetted.Err)) << name << ": " << vetted.Err.Message;
  }
  EXPECT_GT(captures, 0);
  // Whatever temporaries the kills left, the newest capture is taken.
  config.put(".HA_VERSION", "2026.11.0\n");
  const ProgramRun audit = testing_support::RunProgram(
      CORVANTO_BIN,
      {"audit", "--config", config.root(), "--before", "latest", "--report", out.path("a.html")},
      env, out.root());
  EXPECT_EQ(audit.ExitCode, 0) << audit.Err;
  EXPECT_EQ(audit.Err.find("omitido"), std::string::npos) << audit.Err;
}

TEST_F(KilledProgram, ReportsUnderTheirOwnNameAreWhole) {
  config.put(".HA_VERSION", "2026.11.0\n");
  out.mkdirs("informes");
  const std::string folder = out.path("informes");
  killRepeatedly(
      [&](int n) {
        const std::string name = folder + "/informe_" + std::to_string(n);
        return std::vector<std::string>{"audit",        "--config", config.root(), "--report",
                                        name + ".html", "--json",   name + ".json"};
      },
      folder);
  int pages = 0;
  for (const std::string& name : namesIn(folder)) {
    if (IsTemporaryOutputName(name)) continue;
    const std::string text = ReadAll(folder + "/" + name);
    if (name.ends_with(".html")) {
      ++pages;
      EXPECT_TRUE(text.ends_with("</html>\n")) << name << " is cut short";
    } else {
      boost::system::error_code ec;
      (void)boost::json::parse(text, ec);
      EXPECT_FALSE(ec) << name << ": " << ec.message();
    }
  }
  EXPECT_GT(pages, 0);
}

} // namespace

} // namespace corvanto
