// Entry point of the command-line program on POSIX systems: arguments are already UTF-8 bytes.
#include <string>
#include <vector>

#include "ui/main_cli.h"

int main(int argc, char** argv) {
  return RunCli(std::vector<std::string>(argv, argv + argc));
}
