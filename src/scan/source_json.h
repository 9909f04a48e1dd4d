// JSON files of the configuration, read through the scan's source by the inventory layer's bounded
// reader (inventory/json_access.h): the same bounds, repairs and error texts as any JSON file.
#pragma once

#include <string>

#include <boost/json/value.hpp>

#include "base/error.h"
#include "scan/config_source.h"

namespace corvanto {

// Opens the file at `path` of `source` and checks its size against the bound (ErrKind::TooLarge
// "archivo superior a 32 MB"); open failures are ErrKind::System.
Result<SourceFile> openJsonFile(const std::string& path, const ConfigSource& source);

// Reads and parses the JSON file at `path` of `source`, as ReadJson describes.
Result<boost::json::value> readObj(const std::string& path, const ConfigSource& source);

} // namespace corvanto
