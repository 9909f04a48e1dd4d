// Entry point of the command-line program on POSIX systems: arguments are already UTF-8 bytes.
#include <string>
#include <vector>

#include "cli/main_cli.h"

int main(int argc, char** argv) {
  return corvanto::RunCli(std::vector<std::string>(argv, argv + argc));
}
