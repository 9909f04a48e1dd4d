// The part of typed lines common to every platform.
#include "cli/line_input.h"

#include <cstdio>

namespace corvanto {

namespace {

// A line typed at a prompt longer than this is cut; nothing sensible is that long.
constexpr std::size_t kMaxInputLine = 64 * 1024;

} // namespace

std::optional<std::string> ReadInputLine() {
  std::string line;
  bool any = false;
  for (int c = std::getchar(); c != EOF; c = std::getchar()) {
    any = true;
    if (c == '\n') {
      break;
    }
    if (line.size() < kMaxInputLine) {
      line.push_back(static_cast<char>(c));
    }
  }
  if (!any) {
    // On a terminal, end of input (Ctrl+D) answers one prompt only: the next read waits again.
    std::clearerr(stdin);
    return std::nullopt;
  }
  if (!line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  return line;
}

std::string ExpandHome(std::string_view path, std::string_view home) {
  if (home.empty() || path.empty() || path.front() != '~') return std::string(path);
  if (path.size() > 1 && path[1] != '/' && path[1] != '\\') return std::string(path);
  // One separator between the two, whatever the home folder ends with.
  std::string out(home);
  if (path.size() > 1 && (out.back() == '/' || out.back() == '\\')) out.pop_back();
  out.append(path.substr(1));
  return out;
}

} // namespace corvanto
