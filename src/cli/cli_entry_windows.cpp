// Entry point of the command-line program on Windows. Only the conversion of the UTF-16
// arguments and the console stream mode live here; no rule is decided in this file.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/utf8.h"
#include "cli/main_cli.h"

// The program's entry point, called by the C runtime (declared here for the warning about
// functions without a prior declaration).
int wmain(int argc, wchar_t** argv);

int wmain(int argc, wchar_t** argv) {
  // The inventory text is printed byte for byte: no "\r\n" translation on stdout.
  _setmode(_fileno(stdout), _O_BINARY);
  std::vector<std::string> args;
  args.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i)
    args.push_back(corvanto::Utf8FromWide(argv[i]));
  // Ctrl+C while a file is being written leaves neither the file nor its temporary.
  corvanto::RemoveTemporariesOnInterrupt();
  return corvanto::RunCli(args);
}
