// Entry point of the command-line program on POSIX systems: arguments are already UTF-8 bytes.
#include <clocale>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "cli/main_cli.h"

int main(int argc, char** argv) {
  // System error texts follow the user's language; numbers and collation stay in the C locale,
  // so reports are the same on every machine.
  std::setlocale(LC_CTYPE, "");
  std::setlocale(LC_MESSAGES, "");
  // Ctrl+C while a file is being written leaves neither the file nor its temporary.
  corvanto::RemoveTemporariesOnInterrupt();
  return corvanto::RunCli(std::vector<std::string>(argv, argv + argc));
}
