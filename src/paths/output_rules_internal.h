// The output-location rules against any PathPlatform, for the public operation and for tests.
#pragma once

#include <string>

#include "base/error.h"
#include "paths/path_platform.h"

namespace corvanto {

// The final, cleaned path of the existing object at `p` (used for folders), in ordinary form
// ("C:\x" or "\\server\share\x"). Errors of the absolute-path step and of opening the object are
// passed up as they are; an object whose final path the system cannot give fails with
// "no se puede resolver la ruta: " and the system's text.
Result<std::string> resolvedDirectory(const std::string& p, const PathPlatform& platform);

// Whether `p` is a UNC path whose server is this computer or cannot be proven to be another one.
// False for every path that does not begin with two backslashes and for a share on the literal
// IP address of another machine.
bool localUNC(const std::string& p, const PathPlatform& platform);

// No error when a file or folder may be created at `out` (absolute or relative to the current
// folder) given the configuration folder `config`; otherwise the refusal, from the first rule
// that fails.
Error checkOutputOutsideConfig(const std::string& out, const std::string& config,
                               const PathPlatform& platform);

} // namespace corvanto
