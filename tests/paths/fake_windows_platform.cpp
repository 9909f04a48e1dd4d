// The fake Windows machine: case-insensitive lookups, final paths in extended form.
#include "fake_windows_platform.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

namespace corvanto {

namespace fake {
namespace {

// Folds only the ASCII letters A to Z. Other bytes, including each byte of a UTF-8 sequence, pass
// through unchanged.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Models Windows' case-insensitive name comparison, but only for ASCII letters.
bool same(const std::string& a, const std::string& b) {
  return lower(a) == lower(b);
}

// A path is known to the fake only if it equals a listed entry under that folding. Nothing is
// inferred from parent or child folders.
bool listed(const std::vector<std::string>& list, const std::string& p) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& x) { return same(x, p); });
}

// Matches whole folder names only. Prefix "C:\\link" matches "C:\\link" and "C:\\link\\x" but not
// "C:\\linked". A prefix ending in a backslash, such as "S:\\", matches everything beneath it.
bool isFolderPrefix(const std::string& prefix, const std::string& p) {
  if (p.size() < prefix.size() || !same(p.substr(0, prefix.size()), prefix)) return false;
  return p.size() == prefix.size() || prefix.back() == '\\' || p[prefix.size()] == '\\';
}

// Stores each 16-bit word high byte first. For example, 0xfe80 becomes bytes 0xfe, 0x80, so eight
// words fill the sixteen bytes.
IpAddress ipv6(std::initializer_list<std::uint16_t> words) {
  IpAddress ip;
  std::size_t k = 0;
  for (std::uint16_t w : words) {
    ip.Bytes[k++] = static_cast<std::uint8_t>(w >> 8);
    ip.Bytes[k++] = static_cast<std::uint8_t>(w & 0xff);
  }
  return ip;
}

Error error(const char* text) {
  return MakeError(ErrKind::System, text);
}

} // namespace

// Every callback captures this, so the Windows object must outlive the PathPlatform returned here.
PathPlatform Windows::platform() const {
  PathPlatform p;
  p.AbsolutePath = [this](const std::string& path) -> Result<std::string> {
    if (path.find('\0') != std::string::npos)
      return {{}, MakeError(ErrKind::System, "la ruta contiene un carácter nulo")};
    // Only "X:\\" or "X:/" counts as absolute with a drive. A drive-relative "C:x" falls through
    // and is joined to Cwd.
    const bool drive = path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
    const bool unc = path.rfind("\\\\", 0) == 0;
    if (drive || unc) return {path, {}};
    // No cleaning is done here. With Cwd "C:\\Users\\ana", "..\\..\\HA\\config\\x.html" becomes
    // "C:\\Users\\ana\\..\\..\\HA\\config\\x.html", and resolving the dots is left to the caller.
    return {Cwd + "\\" + path, {}};
  };
  // A path in PresenceFails fails even when it is also listed as a folder or file, because that
  // list is checked first.
  p.Presence = [this](const std::string& path) -> PresenceAnswer {
    if (listed(PresenceFails, path)) return {PresenceState::Failed, error(kAccessDenied)};
    if (listed(Folders, path) || listed(Files, path)) return {PresenceState::Exists, {}};
    return {PresenceState::Absent, {}};
  };
  // Missing paths fail as Open before Unresolvable is consulted, so an unresolvable entry must
  // also be listed to give a Resolve failure.
  p.FinalPath = [this](const std::string& path) -> FinalPathAnswer {
    if (!listed(Folders, path) && !listed(Files, path))
      return {FinalPathFailure::Open, {}, error(kNotFound)};
    if (listed(Unresolvable, path)) return {FinalPathFailure::Resolve, {}, error(kNoFinalPath)};
    // The longest matching redirect prefix wins, and the rest of the path keeps its requested
    // spelling. For example, "S:\\config" matches "S:\\" and yields "\\\\?\\C:\\HA\\" + "config".
    const std::pair<std::string, std::string>* best = nullptr;
    for (const auto& r : Redirects)
      if (isFolderPrefix(r.first, path) && (!best || r.first.size() > best->first.size()))
        best = &r;
    if (best) return {FinalPathFailure::None, best->second + path.substr(best->first.size()), {}};
    // The spelling of the request is kept, so only the rules can make letter case irrelevant.
    if (path.rfind("\\\\", 0) == 0)
      return {FinalPathFailure::None, "\\\\?\\UNC\\" + path.substr(2), {}};
    // Plain drive paths get the "\\\\?\\" prefix, and share paths above get "\\\\?\\UNC\\" in
    // place of the leading two backslashes.
    return {FinalPathFailure::None, "\\\\?\\" + path, {}};
  };
  // The second argument is ignored. A set DriveTypeError beats every root, and only a root of
  // exactly letter, colon, backslash is looked up; anything else answers kDriveNoRootDir.
  p.DriveType = [this](const std::string& root, const std::string&) -> Result<unsigned> {
    if (!DriveTypeError.empty()) return {{}, MakeError(ErrKind::System, DriveTypeError)};
    if (root.size() != 3 || root[1] != ':' || root[2] != '\\') return {kDriveNoRootDir, {}};
    // Subtracting 32 turns an ASCII lower-case letter into its capital, matching the upper-case
    // keys of Drives. A letter with no entry also answers kDriveNoRootDir.
    const char letter =
        root[0] >= 'a' && root[0] <= 'z' ? static_cast<char>(root[0] - 32) : root[0];
    const auto it = Drives.find(letter);
    return {it == Drives.end() ? kDriveNoRootDir : it->second, {}};
  };
  // HostFails and AddressesFail let a test make the platform unable to say which names and
  // addresses are this computer's.
  p.HostName = [this]() -> Result<std::string> {
    if (HostFails) return {{}, error("no hay nombre de equipo")};
    return {Host, {}};
  };
  p.LocalAddresses = [this]() -> Result<std::vector<IpAddress>> {
    if (AddressesFail) return {{}, error("no se pueden listar los adaptadores")};
    return {Addresses, {}};
  };
  return p;
}

// Both spellings of localhost and of the host name are listed so that each spelling reaches the
// final-path step. Lookups already fold case, so the duplicates change no answer.
Windows StandardMachine() {
  Windows w;
  w.Folders = {
      "C:\\",
      "C:\\HA",
      "C:\\HA\\config",
      "C:\\HA\\config\\www",
      "C:\\HA\\config\\..old",
      "C:\\HA\\other",
      "C:\\Users",
      "C:\\Users\\ana",
      "C:\\Users\\ana\\carpeta",
      "C:\\link", // junction to C:\HA\config
      "S:\\",     // substituted for C:\HA
      "S:\\config",
      "D:\\out",
      "E:\\stick", // USB stick
      "F:\\disc",  // optical
      "R:\\ram",   // RAM disk
      "G:\\odd",   // a drive of unknown type
      "M:\\docs",  // mapped to \\nas\share
      "M:\\config",
      "V:\\mnt", // a volume mounted without a letter
      "\\\\192.0.2.10\\ha\\config",
      "\\\\192.0.2.10\\ha\\out",
      "\\\\2001:db8::5\\ha\\config",
      "\\\\localhost\\ha\\config",
      "\\\\LOCALHOST\\ha\\config",
      "\\\\127.0.0.1\\ha\\config",
      "\\\\127.0.0.2\\ha\\config",
      "\\\\::1\\ha\\config",
      "\\\\0.0.0.0\\ha\\config",
      "\\\\ANA-PC\\ha\\config",
      "\\\\ana-pc\\ha\\config",
      "\\\\192.168.1.20\\ha\\config",
      "\\\\::ffff:192.168.1.20\\ha\\config",
      "\\\\fe80::1c\\ha\\config",
      "\\\\nas\\config",
  };
  w.Files = {"C:\\Users\\ana\\informe.html", "C:\\HA\\config\\configuration.yaml"};
  // These redirects make a junction, a substituted drive, a mapped drive to a named server and a
  // letterless volume resolve away from their spelled path.
  w.Redirects = {
      {"C:\\link", "\\\\?\\C:\\HA\\config"},
      {"S:\\", "\\\\?\\C:\\HA\\"},
      {"M:\\", "\\\\?\\UNC\\nas\\share\\"},
      {"V:\\mnt", "\\\\?\\Volume{26a21bda-a627-11d7-9931-806e6f6e6963}\\"},
  };
  // V: is listed as fixed, yet its folder resolves to a volume path with no letter, which the
  // tests expect to be refused for that reason.
  w.Drives = {{'C', kDriveFixed},     {'D', kDriveFixed},  {'S', kDriveFixed},
              {'E', kDriveRemovable}, {'F', kDriveCdrom},  {'R', kDriveRamdisk},
              {'G', kDriveUnknown},   {'M', kDriveRemote}, {'V', kDriveFixed}};
  // These four addresses are the ones the share tests treat as this computer's own: a LAN address,
  // IPv4 loopback, a link-local IPv6 address and IPv6 loopback.
  w.Addresses = {ipv4Address(192, 168, 1, 20), ipv4Address(127, 0, 0, 1),
                 ipv6({0xfe80, 0, 0, 0, 0, 0, 0, 0x1c}), ipv6({0, 0, 0, 0, 0, 0, 0, 1})};
  return w;
}

} // namespace fake

} // namespace corvanto
