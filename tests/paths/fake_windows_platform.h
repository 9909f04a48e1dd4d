// A PathPlatform that answers like Windows for a small invented machine: drive letters of every
// type, a mapped network drive, a junction, a substituted drive, a volume without a letter, shares
// and this computer's name and addresses.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "paths/path_platform.h"

namespace corvanto {

namespace fake {

inline const char* kNotFound = "el sistema no puede encontrar la ruta especificada";
inline const char* kAccessDenied = "acceso denegado";
inline const char* kNoFinalPath = "la función no es correcta";

struct Windows {
  std::string Cwd = "C:\\Users\\ana";
  std::vector<std::string> Folders;
  std::vector<std::string> Files;
  // Prefixes whose final path is elsewhere (junctions, substituted and mapped drives), with the
  // final form of that prefix as GetFinalPathNameByHandleW reports it.
  std::vector<std::pair<std::string, std::string>> Redirects;
  std::map<char, unsigned> Drives; // letter (upper case) to drive type
  std::vector<std::string> PresenceFails;
  std::vector<std::string> Unresolvable;
  std::string DriveTypeError; // when set, every drive type question fails with it
  std::string Host = "ANA-PC";
  bool HostFails = false;
  std::vector<IpAddress> Addresses;
  bool AddressesFail = false;

  PathPlatform platform() const;
};

// The machine most tests use.
Windows StandardMachine();

} // namespace fake

} // namespace corvanto
