// The name the command line calls itself by.
#include "cli/program_name.h"

#include "base/ascii.h"
#include "cli/shell_quote.h"

namespace corvanto {

namespace {

std::string& current() {
  static std::string name = CORVANTO_PROGRAM_NAME;
  return name;
}

} // namespace

std::string ProgramNameFrom(std::string_view argv0) {
  // Both separators: Windows takes either, and a program file name holds neither.
  const std::size_t slash = argv0.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? argv0 : argv0.substr(slash + 1);
  if (EndsWithFoldAscii(name, ".exe")) name.remove_suffix(4);
  return name.empty() ? std::string(CORVANTO_PROGRAM_NAME) : std::string(name);
}

void SetProgramName(std::string name) {
  current() = std::move(name);
}

const std::string& ProgramName() {
  return current();
}

std::string ProgramCommand(std::string_view arguments) {
  return ShellQuoted(ProgramName()) + " " + std::string(arguments);
}

std::string CommandLinePrefix() {
  return "  " + ShellQuoted(ProgramName()) + " ";
}

} // namespace corvanto
