// A unique temporary folder per test, with helpers that build configuration folders from a few
// lines of test code. Expected relative paths use '/', on every platform.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace corvanto {

namespace testing_support {

class ConfigDir {
public:
  // Creates a new empty folder under the system's temporary folder.
  ConfigDir();
  // Removes the folder and everything in it.
  ~ConfigDir();
  ConfigDir(const ConfigDir&) = delete;
  ConfigDir& operator=(const ConfigDir&) = delete;

  // The folder as a UTF-8 path text with the platform's separators.
  std::string root() const;
  // `rel` (with '/') joined to the folder, as a UTF-8 path text.
  std::string path(std::string_view rel) const;

  // Writes `bytes` to `rel`, creating parent folders. Returns *this for chaining.
  ConfigDir& put(std::string_view rel, std::string_view bytes);
  // Creates `rel` of exactly `size` zero bytes without holding them in memory.
  ConfigDir& putSized(std::string_view rel, std::uintmax_t size);
  // Creates the folder `rel` and its parents.
  ConfigDir& mkdirs(std::string_view rel);
  // Creates a symbolic link at `rel` pointing to `target` (a path text as the link stores it).
  // False where the system does not allow it; the test should then skip.
  bool putLink(std::string_view rel, std::string_view target);
  // Creates a named pipe (FIFO) at `rel`. False where the system has none.
  bool putFifo(std::string_view rel);

  // Writes `.storage/<key>` as Home Assistant stores it: the payload `dataJson` wrapped with
  // version, minor_version and key.
  ConfigDir& putStorage(std::string_view key, std::string_view dataJson);

  // The smallest folder the scan accepts as a configuration folder: configuration.yaml and an
  // empty .storage folder.
  ConfigDir& minimalConfig();

  // Every entry under the folder, one per line as "rel/path size", sorted; for failure output.
  std::string listing() const;

private:
  std::filesystem::path root_;
};

// Reads a whole file as bytes; empty when it cannot be read.
std::string ReadAll(const std::string& path);

// Copies the configuration folder `from` (UTF-8) to `to` without what a backup leaves out (logs,
// caches): the folder a backup of it holds.
void CopyAsBackedUp(const std::string& from, const std::filesystem::path& to);

} // namespace testing_support

} // namespace corvanto
