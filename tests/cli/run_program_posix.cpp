// Runs the command-line program as a separate process for end-to-end tests (POSIX only).
#include "run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "support/config_dir.h"

// POSIX leaves it to the program to declare environ itself.
extern char** environ;

namespace corvanto {

namespace testing_support {

namespace {

// This is the upper bound on how long RunOnTerminal keeps polling before it gives up on the
// program.
constexpr auto kTimeout = std::chrono::seconds(60);
// How long the program must have printed nothing before the next line is typed.
constexpr auto kTypingPause = std::chrono::milliseconds(150);

// The pointers point into the strings themselves, so `texts` must outlive the result and must not
// be resized. A null entry ends the array, as execve and posix_spawn require. The strings are
// non-const because both calls take char*.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& t : texts) {
    out.push_back(t.data());
  }
  out.push_back(nullptr);
  return out;
}

// Returns the exit status. It returns -1 when waitpid fails or when the process ended without a
// normal exit, for example on a signal.
int waitExit(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) {
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// Entries named in `changes` are dropped first, which keeps a replaced variable from appearing
// twice. The name is the text before the first '='.
std::vector<std::string> TestEnvironment(const std::map<std::string, std::string>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    const std::string name = entry.substr(0, entry.find('='));
    if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || changes.count(name) != 0) {
      continue;
    }
    env.push_back(entry);
  }
  // An empty value is never added back, and that is how a change removes a variable.
  for (const auto& [name, value] : changes) {
    if (!value.empty()) {
      env.push_back(name + "=" + value);
    }
  }
  return env;
}

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& env, const std::string& cwd) {
  // The child writes to files rather than pipes, so it cannot block on a full pipe while this
  // process sits in waitpid.
  ConfigDir capture;
  const std::string outPath = capture.path("stdout");
  const std::string errPath = capture.path("stderr");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // File actions run in order, so the capture files are opened before the child changes folder. A
  // relative capture path would still resolve against this process's folder. addchdir_np is a
  // non-portable extension.
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  // pointers needs modifiable strings, and argv and envCopy must live until posix_spawn has
  // returned.
  std::vector<std::string> envCopy = env;
  std::vector<char*> argp = pointers(argv);
  std::vector<char*> envp = pointers(envCopy);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ProgramRun run;
  // posix_spawn returns its error number instead of setting errno. ExitCode stays -1 and Err
  // carries the reason.
  if (rc != 0) {
    run.Err = std::string("spawn failed: ") + std::strerror(rc);
    return run;
  }
  // The files are read only after the child has exited, so its output is complete.
  run.ExitCode = waitExit(pid);
  run.Out = ReadAll(outPath);
  run.Err = ReadAll(errPath);
  return run;
}

ProgramRun RunOnTerminal(const std::string& program, const std::string& input,
                         const std::vector<std::string>& env, const std::string& cwd,
                         const std::vector<std::string>& args) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> envCopy = env;
  std::vector<char*> argp = pointers(argv);
  std::vector<char*> envp = pointers(envCopy);
  int master = -1;
  winsize size{};
  size.ws_col = kTerminalColumns;
  size.ws_row = 24;
  // The child gets the 80 by 24 window from the start. Its argument and environment arrays are
  // built before the fork, so the child allocates nothing between fork and execve.
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) {
    return {};
  }
  // The child exits with _exit so it runs none of the parent's exit handlers. A failed chdir or
  // execve shows up as exit code 127.
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) {
      _exit(127);
    }
    execve(program.c_str(), argp.data(), envp.data());
    _exit(127);
  }
  ProgramRun run;
  std::size_t written = 0;
  const auto deadline = std::chrono::steady_clock::now() + kTimeout;
  auto lastOutput = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < deadline) {
    // One line at a time, as typed: once the program has been quiet for a moment with a prompt
    // (every prompt ends in a space) last on the screen, so the line editor, which shows the
    // prompt once it has the terminal's keys, reads the line as keys rather than as a line typed
    // ahead.
    const bool quiet = std::chrono::steady_clock::now() - lastOutput >= kTypingPause;
    const bool atPrompt = !run.Out.empty() && run.Out.back() == ' ';
    const bool typing = written < input.size() && quiet && atPrompt;
    // POLLOUT is requested only when a line is due. The 20 ms timeout keeps the loop running, so
    // `quiet` can become true while the program prints nothing.
    pollfd p{master, static_cast<short>(POLLIN | (typing ? POLLOUT : 0)), 0};
    if (poll(&p, 1, 20) < 0 && errno != EINTR) {
      break;
    }
    if ((p.revents & POLLOUT) != 0 && typing) {
      // Each write sends up to and including the next newline. For example, with input "a\nbb\n":
      // written 0 gives n = 2, then written 2 gives n = 3. A short write just moves `written`
      // forward, and the rest goes on a later turn.
      const std::size_t end = input.find('\n', written);
      const std::size_t n = (end == std::string::npos ? input.size() : end + 1) - written;
      const ssize_t w = write(master, input.data() + written, n);
      if (w > 0) {
        written += static_cast<std::size_t>(w);
      }
    }
    if ((p.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      char buffer[4096];
      const ssize_t r = read(master, buffer, sizeof buffer);
      // A closed pseudo-terminal reads as 0 or as an error, and either one ends the loop.
      if (r <= 0) {
        break; // the terminal closed: the program ended
      }
      run.Out.append(buffer, static_cast<std::size_t>(r));
      // Any output restarts the typing pause.
      lastOutput = std::chrono::steady_clock::now();
    }
  }
  // The master is closed before the child is reaped. ExitCode is -1 unless the child exited
  // normally.
  close(master);
  run.ExitCode = waitExit(pid);
  return run;
}

} // namespace testing_support

} // namespace corvanto
