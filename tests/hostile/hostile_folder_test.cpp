// The real program on hostile configuration folders: FIFOs wherever the scan reads, links to the
// system's own folders and devices, links to themselves, files at the 32 MiB bound, names that are
// not valid UTF-8 or hold control characters, and a folder that changes while it is scanned.
// Every run must end by itself with the right exit code, print valid UTF-8, and leave the
// configuration folder exactly as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/utf8.h"
#include "cli/run_program.h"
#include "folder_digest.h"
#include "support/config_dir.h"

namespace corvanto {

namespace fs = std::filesystem;
using testing_support::ConfigDir;
using testing_support::FolderDigest;
using testing_support::ProgramRun;

namespace {

constexpr std::uintmax_t k32MiB = 32 * 1024 * 1024;

// The bundled "after" folder (a configuration past the update) copied into `config`.
void copyExample(ConfigDir& config) {
  fs::copy(fs::path(CORVANTO_SOURCE_DIR) / "examples" / "after", config.root(),
           fs::copy_options::recursive);
}

// The regular files of the bundled folder, as relative paths with '/'.
std::vector<std::string> exampleFiles() {
  const fs::path root = fs::path(CORVANTO_SOURCE_DIR) / "examples" / "after";
  std::vector<std::string> out;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out.push_back(fs::relative(e.path(), root).generic_string());
  std::sort(out.begin(), out.end());
  return out;
}

class HostileFolder : public ::testing::Test {
protected:
  // Runs the program with a time limit; 124 is the exit code of a run that had to be stopped.
  ProgramRun run(const std::vector<std::string>& args) {
    std::vector<std::string> full{"-s", "KILL", "120", CORVANTO_BIN};
    full.insert(full.end(), args.begin(), args.end());
    return testing_support::RunProgram(
        "/usr/bin/timeout", full,
        testing_support::TestEnvironment({{"LOCALAPPDATA", local.root()}}), out.root());
  }

  // Scans and audits `config`; both must end with `exitCode`, print valid UTF-8 and change
  // nothing in the folder.
  void expectHarmless(const ConfigDir& config, const std::string& what, int exitCode = 0,
                      bool audit = true) {
    const std::string before = FolderDigest(config.root());
    const ProgramRun scan = run({"scan", "--config", config.root()});
    EXPECT_EQ(scan.ExitCode, exitCode) << what << ": scan\n" << scan.Err;
    EXPECT_TRUE(IsValidUtf8(scan.Out)) << what << ": the inventory is not valid UTF-8";
    EXPECT_TRUE(IsValidUtf8(scan.Err)) << what << ": messages are not valid UTF-8";
    if (audit) {
      const std::string report = out.path("informe-" + std::to_string(++reports) + ".html");
      const ProgramRun page = run({"audit", "--config", config.root(), "--report", report});
      EXPECT_EQ(page.ExitCode, exitCode) << what << ": audit\n" << page.Err;
      if (exitCode == 0) {
        EXPECT_TRUE(fs::is_regular_file(report)) << what;
      }
    }
    EXPECT_EQ(FolderDigest(config.root()), before) << what << ": the folder changed";
  }

  ConfigDir local;
  ConfigDir out;
  int reports = 0;
};

TEST_F(HostileFolder, FifoInEveryPlaceTheScanReads) {
  const std::vector<std::string> files = exampleFiles();
  ASSERT_GT(files.size(), 20u);
  for (const std::string& rel : files) {
    ConfigDir config;
    copyExample(config);
    fs::remove(config.path(rel));
    if (!config.putFifo(rel)) GTEST_SKIP() << "no FIFOs on this system";
    expectHarmless(config, "FIFO at " + rel, 0, /*audit=*/false);
  }
  ConfigDir all; // every file at once, the configuration file included
  copyExample(all);
  for (const std::string& rel : files) {
    fs::remove(all.path(rel));
    ASSERT_TRUE(all.putFifo(rel));
  }
  expectHarmless(all, "FIFOs everywhere");
}

TEST_F(HostileFolder, LinksToTheSystemAndToThemselves) {
  ConfigDir config;
  copyExample(config);
  const struct {
    const char* Rel;
    const char* Target;
  } links[] = {
      {"home-assistant.log", "/dev/zero"},
      {".storage/core.config_entries", "/dev/urandom"},
      {".storage/hacs.repositories", "/proc/self/environ"},
      {".storage/lovelace_resources", "/proc/self/mem"},
      {".storage/core.entity_registry", "/dev/stdin"},
      {"secrets.yaml", "/proc/self/status"},
      {"packages/dev.yaml", "/dev/zero"},
      {"custom_components/root", "/"},
      {"custom_components/proc", "/proc"},
      {"custom_components/dev", "/dev"},
      {"www/community/root", "/"},
      {"www/community/vacuum-card/vacuum-card.js", "/dev/zero"},
      {"themes/proc", "/proc/self"},
      {"custom_components/loop", "loop"},
      {"www/community/loop", "loop"},
      {"packages/self.yaml", "self.yaml"},
      {".storage/lovelace", "lovelace"},
      {"www/community/up", ".."},
      {"custom_components/config", "../.."},
  };
  for (const auto& l : links) {
    fs::remove(config.path(l.Rel));
    if (!config.putLink(l.Rel, l.Target)) GTEST_SKIP() << "no symbolic links on this system";
  }
  expectHarmless(config, "links");
}

TEST_F(HostileFolder, FilesAroundThe32MiBBound) {
  for (const std::uintmax_t size : {k32MiB - 1, k32MiB, k32MiB + 1}) {
    ConfigDir config;
    copyExample(config);
    // Valid JSON padded with spaces to the size, and a log and a script of the same size.
    const std::string json = R"({"version":1,"key":"hacs.repositories","data":{}})";
    std::string padded = json + std::string(static_cast<std::size_t>(size) - json.size(), ' ');
    config.put(".storage/hacs.repositories", padded);
    padded.clear();
    config.putSized("home-assistant.log", size);
    config.putSized("www/community/vacuum-card/vacuum-card.js", size);
    config.putSized("configuration.yaml", size);
    expectHarmless(config, "files of " + std::to_string(size) + " bytes", 0, /*audit=*/false);
  }
}

TEST_F(HostileFolder, NamesThatAreNotTextOrHoldControlCharacters) {
  ConfigDir config;
  copyExample(config);
  const std::string names[] = {"\xff\xfe",     "a\nb",     "\x1b[31mred", "tab\tname",  "\xc3\x28",
                               "\xed\xa0\x80", "bell\x07", "cr\r",        "quote\"<b>&"};
  for (const std::string& n : names) {
    config.put("custom_components/" + n + "/manifest.json", R"({"domain":")" + n + R"("})");
    config.put("custom_components/" + n + "/__init__.py", "");
    config.put("www/community/" + n + "/" + n + ".js", "customElements.define('x-y', A);");
    config.put("packages/" + n + ".yaml", "action: notify.telegram\n");
    config.put(n + ".yaml", "service: notify.telegram\n");
    config.put(".storage/" + n, R"({"data":{}})");
    config.mkdirs("themes/" + n);
  }
  expectHarmless(config, "odd names");
}

TEST_F(HostileFolder, AFolderChangedWhileItIsScanned) {
  ConfigDir config;
  copyExample(config);
  const std::string dirs[] = {"custom_components", "packages", "www/community", ".storage", "."};
  struct timespec times[std::size(dirs)][2];
  for (std::size_t k = 0; k < std::size(dirs); ++k) {
    struct stat st {};
    ASSERT_EQ(stat(config.path(dirs[k]).c_str(), &st), 0);
    times[k][0] = st.st_atim;
    times[k][1] = st.st_mtim;
  }
  const std::string before = FolderDigest(config.root(), /*withChangeTime=*/false);

  std::atomic<bool> stop{false};
  std::thread churn([&] {
    std::error_code ec;
    for (int n = 0; !stop; ++n) {
      for (const std::string& d : dirs) {
        const fs::path p = fs::path(config.path(d)) / ("churn-" + std::to_string(n % 7));
        fs::create_directories(p / "sub", ec);
        std::ofstream(p / "manifest.json") << R"({"domain":"churn"})";
        std::ofstream(p.string() + ".yaml") << "action: notify.telegram\n";
        fs::rename(p, p.string() + "-moved", ec);
        fs::remove_all(p.string() + "-moved", ec);
        fs::remove(p.string() + ".yaml", ec);
      }
    }
  });
  for (int k = 0; k < 5; ++k) {
    const ProgramRun scan = run({"scan", "--config", config.root()});
    EXPECT_EQ(scan.ExitCode, 0) << scan.Err;
    EXPECT_TRUE(IsValidUtf8(scan.Out));
  }
  stop = true;
  churn.join();
  // The churn changed the folders' times itself; put them back before comparing.
  for (std::size_t k = 0; k < std::size(dirs); ++k)
    ASSERT_EQ(utimensat(AT_FDCWD, config.path(dirs[k]).c_str(), times[k], AT_SYMLINK_NOFOLLOW), 0);
  EXPECT_EQ(FolderDigest(config.root(), /*withChangeTime=*/false), before);
}

} // namespace

} // namespace corvanto
