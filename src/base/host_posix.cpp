// POSIX answers to the host questions: isatty, the XDG data folder, localtime_r / gmtime_r and
// xdg-open started without a shell. No rule of the product is decided in this file.
#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/host.h"

extern char** environ;

namespace corvanto {

namespace {

// Results in the shell's convention.
constexpr std::uintptr_t kHandedOver = 42;
constexpr std::uintptr_t kNotFound = 2;       // nothing could be started
constexpr std::uintptr_t kNoAssociation = 31; // the opener found no program for the file

// How long the opener may take to report a failure (no program for the file) before the page is
// taken as handed over. Some openers only return when the browser they started closes: those are
// left running, never waited for.
constexpr auto kOpenerWait = std::chrono::seconds(1);

// Openers left running, reaped once they end so none lingers as a finished process.
std::vector<pid_t>& runningOpeners() {
  static std::vector<pid_t> pids;
  return pids;
}

void reapFinishedOpeners() {
  std::vector<pid_t>& pids = runningOpeners();
  std::erase_if(pids, [](pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) != 0;
  });
}

std::string envText(const char* name) {
  const char* v = std::getenv(name);
  return v == nullptr ? std::string() : std::string(v);
}

} // namespace

bool IsTerminal(StdStream stream) {
  const int fd = stream == StdStream::In    ? STDIN_FILENO
                 : stream == StdStream::Out ? STDOUT_FILENO
                                            : STDERR_FILENO;
  return isatty(fd) == 1;
}

std::size_t TerminalColumns() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) {
    return 0;
  }
  return size.ws_col;
}

std::string LocalAppDataRoot() {
  if (std::string v = envText("LOCALAPPDATA"); !v.empty()) {
    return v;
  }
  // A relative XDG_DATA_HOME is invalid and ignored, as the XDG base directory rules say.
  if (std::string v = envText("XDG_DATA_HOME"); !v.empty() && v.front() == '/') {
    return v;
  }
  if (std::string home = envText("HOME"); !home.empty()) {
    return home + "/.local/share";
  }
  return {};
}

bool LocalTime(std::time_t t, std::tm& out) {
  return localtime_r(&t, &out) != nullptr;
}

bool UtcTime(std::time_t t, std::tm& out) {
  return gmtime_r(&t, &out) != nullptr;
}

std::tm LocalTimeNow() {
  std::tm local{};
  LocalTime(std::time(nullptr), local);
  return local;
}

std::uintptr_t OpenWithDesktop(const std::string& path) {
  reapFinishedOpeners();
  if (envText("DISPLAY").empty() && envText("WAYLAND_DISPLAY").empty()) {
    return kNotFound;
  }
  // Started without a shell: the path is one argument, whatever bytes it holds. Its output would
  // mix with ours, so it goes to /dev/null; its input is /dev/null too.
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) {
    return kNotFound;
  }
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string program = "xdg-open";
  std::string argument = path;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    return kNotFound;
  }
  const auto deadline = std::chrono::steady_clock::now() + kOpenerWait;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? kHandedOver : kNoAssociation;
    }
    if (done < 0) {
      return kNoAssociation;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  runningOpeners().push_back(pid);
  return kHandedOver;
}

std::optional<std::string> ReadHiddenLine(const std::string& prompt) {
  if (isatty(STDIN_FILENO) != 1) {
    return std::nullopt;
  }
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) {
    return std::nullopt;
  }
  termios quiet = saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  quiet.c_lflag |= ECHONL; // the line break still shows, so the next message starts on a new line
  std::fputs(prompt.c_str(), stderr);
  std::fflush(stderr);
  if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) != 0) {
    return std::nullopt;
  }
  std::string line;
  bool ended = false;
  char c = 0;
  // Read byte by byte from the descriptor: nothing typed after the line stays in a buffer of ours.
  while (line.size() < 4096) {
    const ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n != 1) {
      break;
    }
    if (c == '\n') {
      ended = true;
      break;
    }
    line += c;
  }
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  if (!ended && line.empty()) {
    return std::nullopt;
  }
  if (!line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  return line;
}

} // namespace corvanto
