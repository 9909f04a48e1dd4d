// Entry point of the command-line program on POSIX systems: arguments are already UTF-8 bytes.
#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/main_heap.h"
#include "cli/main_cli.h"

int main(int argc, char** argv) {
  corvanto::PrepareMainHeap();
  // Typed lines are edited as characters of UTF-8, whatever language the user has chosen: a
  // locale that is not UTF-8 (or is not installed, as in the static programs) gives way to the C
  // library's own UTF-8 one. Numbers and collation stay in the C locale, so reports are the same
  // on every machine.
  const char* ctype = std::setlocale(LC_CTYPE, "");
  if (ctype == nullptr || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }
  // System error texts follow the user's language where the program has none of its own.
  std::setlocale(LC_MESSAGES, "");
  // Ctrl+C while a file is being written leaves neither the file nor its temporary.
  corvanto::RemoveTemporariesOnInterrupt();
  return corvanto::RunCli(std::vector<std::string>(argv, argv + argc));
}
