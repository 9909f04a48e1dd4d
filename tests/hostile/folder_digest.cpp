// The folder digest: lstat on every entry, contents hashed through the product's SHA-256.
#include "folder_digest.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "base/sha256.h"

namespace fs = std::filesystem;

namespace corvanto::testing_support {
namespace {

// Builds a text fingerprint of a folder tree so that two snapshots can be compared as strings.
// Each entry, the root included, becomes one line: its path relative to the root, its lstat mode,
// size and modification time, optionally its change time, the target for a symlink, and a SHA-256
// of the contents for a regular file. The lines are sorted, so walk order does not change the
// result.
std::string contentsDigest(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return "unreadable";
  Sha256 sha;
  std::vector<char> buf(1 << 20);
  // Reads in 1 MiB chunks; the last short read still reports its bytes through gcount, so a 2.5
  // MiB file hashes as 1, 1 and 0.5 MiB.
  while (in) {
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    sha.update(std::string_view(buf.data(), static_cast<std::size_t>(in.gcount())));
  }
  return sha.finishHex();
}

std::string entryLine(const fs::path& root, const fs::path& p, bool withChangeTime) {
  struct stat st {};
  std::string line = p.lexically_relative(root).string();
  // An entry that vanished during the walk is still listed, marked gone, instead of ending the
  // digest.
  if (lstat(p.c_str(), &st) != 0) return line + " gone";
  line += " mode=" + std::to_string(st.st_mode) + " size=" + std::to_string(st.st_size) +
          " mtime=" + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
  if (withChangeTime)
    line +=
        " ctime=" + std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec);
  std::error_code ec;
  if (S_ISLNK(st.st_mode)) line += " -> " + fs::read_symlink(p, ec).string();
  if (S_ISREG(st.st_mode)) line += " sha256=" + contentsDigest(p);
  return line;
}

} // namespace

std::string FolderDigest(const std::string& root, bool withChangeTime) {
  std::vector<std::string> lines{entryLine(root, root, withChangeTime)};
  std::error_code ec;
  // The iterator does not follow links to folders unless asked to.
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec))
    lines.push_back(entryLine(root, it->path(), withChangeTime));
  // A walk error stops the loop early; the error line makes a cut-short listing differ from a full
  // one.
  if (ec) lines.push_back("walk failed: " + ec.message());
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& l : lines)
    out += l + "\n";
  return out;
}

} // namespace corvanto::testing_support
