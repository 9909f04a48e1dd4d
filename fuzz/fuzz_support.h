// Helpers shared by the fuzz targets: a property check that stops the run with a message, and
// scratch files for the entry points that read from a path.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace corvanto::fuzz {

// A broken property is a finding: print what broke and abort, so libFuzzer saves the input.
[[noreturn]] inline void fail(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "property broken: %s\n%.*s\n", what, static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

inline void check(bool ok, const char* what, std::string_view detail = {}) {
  if (!ok) fail(what, detail);
}

// The path of scratch file `slot` (0, 1, ...) in a folder of this process, holding `bytes`. The
// fuzz process owns the folder; each call replaces the file's contents.
std::string scratchFile(int slot, std::string_view bytes);

} // namespace corvanto::fuzz
