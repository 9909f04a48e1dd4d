// Output folders swapped with a link into the configuration, over and over, while audits and
// captures run: whatever a name pointed to when it was checked, no file is ever created in the
// configuration folder. Linux: rename exchange and inotify.
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "fake_ui.h"
#include "flow_fixtures.h"
#include "flows/flows.h"
#include "support/config_dir.h"

namespace corvanto {

namespace {

using testing_support::ConfigDir;
using testing_support::FakeUi;
using testing_support::installation;
using testing_support::kUuid;
namespace fs = std::filesystem;

// Tries per action: hundreds, so the exchange lands between every pair of steps many times.
constexpr int kAudits = 300;
constexpr int kCaptures = 300;

// Exchanges two names (a folder and a link) in a loop on a thread of its own until destroyed.
class FolderSwap {
public:
  FolderSwap(std::string a, std::string b)
      : a_(std::move(a)), b_(std::move(b)), thread_([this] {
          while (!stop_) {
            if (::renameat2(AT_FDCWD, a_.c_str(), AT_FDCWD, b_.c_str(), RENAME_EXCHANGE) == 0)
              ++swaps_;
          }
        }) {}
  ~FolderSwap() {
    stop_ = true;
    thread_.join();
  }
  FolderSwap(const FolderSwap&) = delete;
  FolderSwap& operator=(const FolderSwap&) = delete;
  long swaps() const { return swaps_; }

private:
  std::string a_;
  std::string b_;
  std::atomic<bool> stop_{false};
  std::atomic<long> swaps_{0};
  std::thread thread_;
};

// Every name created or moved into any folder of a tree, as it happens (a file created and
// removed again counts too).
class CreationWatch {
public:
  explicit CreationWatch(const std::string& root) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    watch(root);
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (entry.is_directory() && !entry.is_symlink()) watch(entry.path().string());
    }
  }
  ~CreationWatch() { ::close(fd_); }
  CreationWatch(const CreationWatch&) = delete;
  CreationWatch& operator=(const CreationWatch&) = delete;

  std::string created() {
    std::string names;
    alignas(inotify_event) char buf[64 * 1024];
    for (;;) {
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n <= 0) return names;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buf + at);
        if (event->len > 0) names += std::string(event->name) + " ";
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

private:
  void watch(const std::string& dir) {
    ASSERT_GE(inotify_add_watch(fd_, dir.c_str(), IN_CREATE | IN_MOVED_TO), 0) << dir;
  }
  int fd_;
};

TEST(FolderSwapRace, AuditsNeverWriteIntoTheConfiguration) {
  ConfigDir config;
  ConfigDir work;
  installation(config, "2026.11.0", kUuid);
  work.mkdirs("informes");
  ASSERT_TRUE(work.putLink("enlace", config.path("www")));
  CreationWatch watch(config.root());
  FakeUi fake;
  fake.folder = config.root();
  fake.localAppData = work.path("local");
  fake.now = testing_support::SampleLocalTime();
  int written = 0;
  long swaps = 0;
  {
    const FolderSwap swap(work.path("informes"), work.path("enlace"));
    for (int i = 0; i < kAudits; ++i) {
      FakeUi audit = fake;
      audit.savePath = work.path("informes/informe_" + std::to_string(i) + ".html");
      AuditOptions options;
      options.JsonPath = work.path("informes/informe_" + std::to_string(i) + ".json");
      written += auditAfter(audit.ui(), options).Written ? 1 : 0;
    }
    swaps = swap.swaps();
  }
  EXPECT_EQ(watch.created(), "");
  EXPECT_GT(written, 0) << "the real folder was never there when an audit wrote";
  EXPECT_GT(swaps, kAudits) << "the folders were hardly swapped";
  RecordProperty("written", written);
  RecordProperty("swaps", static_cast<int>(swaps));
}

TEST(FolderSwapRace, CapturesNeverWriteIntoTheConfiguration) {
  ConfigDir config;
  ConfigDir local;
  installation(config, "2026.10.4", kUuid);
  local.mkdirs("QuillmereHub/Corvanto");
  ASSERT_TRUE(local.putLink("QuillmereHub/enlace", config.path("www")));
  CreationWatch watch(config.root());
  FakeUi fake;
  fake.folder = config.root();
  fake.localAppData = local.root();
  fake.now = testing_support::SampleLocalTime();
  int saved = 0;
  {
    const FolderSwap swap(local.path("QuillmereHub/Corvanto"), local.path("QuillmereHub/enlace"));
    for (int i = 0; i < kCaptures; ++i) {
      FakeUi capture = fake;
      capture.now.tm_min = i / 60;
      capture.now.tm_sec = i % 60;
      FlowState state;
      saved += captureBefore(capture.ui(), state) ? 1 : 0;
    }
  }
  EXPECT_EQ(watch.created(), "");
  EXPECT_GT(saved, 0) << "the real folder was never there when a capture wrote";
  RecordProperty("saved", saved);
}

} // namespace

} // namespace corvanto
