// Scratch files for the fuzz targets, in one private folder removed when the process ends.
#include "fuzz_support.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <system_error>

namespace corvanto::fuzz {
namespace {

// Built once, on the first scratchFile call; its destructor runs at process exit and removes the
// folder with every file in it.
struct ScratchFolder {
  std::filesystem::path Path;
  ScratchFolder() {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "corvanto-fuzz-XXXXXX");
    // mkdtemp fills in the trailing XXXXXX in place, so the pattern must be a writable string.
    if (mkdtemp(pattern.data()) == nullptr) fail("cannot create the scratch folder", pattern);
    Path = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
  }
};

} // namespace

std::string scratchFile(int slot, std::string_view bytes) {
  static const ScratchFolder folder;
  const std::filesystem::path path = folder.Path / ("input-" + std::to_string(slot));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // Checked after close, so a failed flush also counts as a failed write.
  if (!out) fail("cannot write a scratch file", path.string());
  return path.string();
}

} // namespace corvanto::fuzz
