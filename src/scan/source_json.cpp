// JSON files of the configuration, read through the scan's source.
#include "scan/source_json.h"

#include <utility>

#include "inventory/json_access.h"
#include "inventory/json_feeder.h"

namespace corvanto {

// Opens `path` through `source` and passes CheckJsonSize's error on when the file's size fails
// that check, before any byte is read; on either failure an empty file is returned.
Result<SourceFile> openJsonFile(const std::string& path, const ConfigSource& source) {
  auto [file, openErr] = source.Open(path);
  if (Failed(openErr)) return {{}, openErr};
  if (Error tooLarge = CheckJsonSize(file.Size); Failed(tooLarge)) return {{}, tooLarge};
  return {std::move(file), {}};
}

// Parses the file with ReadJson from its size and its Read function, so open and size errors come
// back unchanged with an empty value.
Result<boost::json::value> readObj(const std::string& path, const ConfigSource& source) {
  auto [file, openErr] = openJsonFile(path, source);
  if (Failed(openErr)) return {{}, openErr};
  return ReadJson(file.Size, file.Read);
}

} // namespace corvanto
