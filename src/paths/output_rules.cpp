// Where output may be written: never into the configuration folder (under any of its names),
// never over an existing file, and only on a fixed local disk.
#include "paths/output_rules.h"

#include <string_view>
#include <vector>

#include "base/ascii.h"
#include "base/windows_path.h"
#include "paths/output_rules_internal.h"

namespace corvanto {

namespace {

bool beginsWithTwoBackslashes(std::string_view p) {
  return p.size() >= 2 && p[0] == '\\' && p[1] == '\\';
}

Result<std::string> absolutePath(const std::string& p, const PathPlatform& platform) {
  Result<std::string> abs = platform.AbsolutePath(p);
  if (Failed(abs.Err)) return abs;
  return {winpath::clean(abs.Value), {}};
}

Error refusal(std::string_view text) {
  return MakeError(ErrKind::Refused, std::string(text));
}

constexpr std::string_view kInsideConfig =
    "guarda el resultado fuera de la configuración de Home Assistant";

} // namespace

Result<std::string> resolvedDirectory(const std::string& p, const PathPlatform& platform) {
  const Result<std::string> abs = absolutePath(p, platform);
  if (Failed(abs.Err)) return abs;
  const FinalPathAnswer final = platform.FinalPath(abs.Value);
  switch (final.Failure) {
  case FinalPathFailure::None:
    break;
  case FinalPathFailure::Open:
    return {{}, final.Err};
  case FinalPathFailure::Resolve:
  default:
    return {{}, MakeError(ErrKind::System, "no se puede resolver la ruta: " + final.Err.Message)};
  }
  return {winpath::clean(winpath::fromFinalPathForm(final.Path)), {}};
}

bool localUNC(const std::string& p, const PathPlatform& platform) {
  if (!beginsWithTwoBackslashes(p)) return false;
  const std::string_view rest = std::string_view(p).substr(2);
  const std::size_t cut = rest.find('\\');
  if (cut == std::string_view::npos) return true; // no share part
  const std::string server = LowerAscii(rest.substr(0, cut));

  const Result<std::string> host = platform.HostName();
  if (Failed(host.Err)) return true;
  if (server == "localhost" || server == "127.0.0.1" || server == "::1" ||
      EqualFoldAscii(server, host.Value))
    return true;
  // Any other name might be this computer under an alias; only an address can prove otherwise.
  const std::optional<IpAddress> ip = parseIp(server);
  if (!ip) return true;
  const Result<std::vector<IpAddress>> local = platform.LocalAddresses();
  if (Failed(local.Err)) return true;
  // The unspecified address reaches this computer when it is connected to.
  if (isLoopback(*ip) || isUnspecified(*ip)) return true;
  for (const IpAddress& mine : local.Value)
    if (mine == *ip) return true;
  return false;
}

Error checkOutputOutsideConfig(const std::string& out, const std::string& config,
                               const PathPlatform& platform) {
  const Result<std::string> outAbs = absolutePath(out, platform);
  if (Failed(outAbs.Err)) return outAbs.Err;

  // The existing-file answer comes before any resolution, so it holds even when the
  // configuration folder is gone.
  const PresenceAnswer presence = platform.Presence(outAbs.Value);
  if (presence.State == PresenceState::Exists) return refusal(kOutputExists);
  if (presence.State == PresenceState::Failed)
    return Wrap("no se puede verificar el destino", presence.Err);

  const Result<std::string> root = resolvedDirectory(config, platform);
  if (Failed(root.Err)) return Wrap("no se puede verificar la configuración", root.Err);
  const Result<std::string> parent = resolvedDirectory(winpath::dir(outAbs.Value), platform);
  if (Failed(parent.Err)) return Wrap("no se puede verificar el destino", parent.Err);

  // Checked after resolution, so a mapped network drive counts as the share it is.
  if (beginsWithTwoBackslashes(parent.Value))
    return refusal("solo se admiten carpetas de salida locales");
  const std::string_view volume = winpath::volumeName(parent.Value);
  if (volume.size() != 2 || volume[1] != ':')
    return refusal("no se pudo verificar el disco local de salida");
  const Result<unsigned> driveType = platform.DriveType(std::string(volume) + "\\", parent.Value);
  if (Failed(driveType.Err)) return driveType.Err;
  if (driveType.Value != kDriveFixed)
    return refusal("solo se admiten discos locales fijos para guardar resultados");

  // A share this computer might serve could be the very folder the output lands in, under
  // another name. The message says where a Home Assistant shows its address.
  if (localUNC(root.Value, platform))
    return refusal("no se puede verificar si el servidor compartido es local o ambiguo; usa una "
                   "dirección IP verificable, como \\\\192.168.1.50\\config (la dirección "
                   "está en Home Assistant → Ajustes → Sistema → Red)");
  if (beginsWithTwoBackslashes(root.Value)) return {}; // a proven remote share; output is local

  const Result<std::string> relative = winpath::rel(root.Value, parent.Value);
  if (Failed(relative.Err)) return {}; // another drive letter
  const std::string& r = relative.Value;
  const bool above = r == ".." || r.rfind("..\\", 0) == 0; // "..old" is a folder inside
  if (!above) return refusal(kInsideConfig);
  return {};
}

Error CheckOutputOutsideConfig(const std::string& out, const std::string& config) {
  return checkOutputOutsideConfig(out, config, realPathPlatform());
}

FolderCheck OutsideConfigCheck(const std::string& config) {
  return [config](const std::vector<ObjectIdentity>& chain) -> Error {
    // Taken afresh at each check: the writer judges the folder again just before naming the file.
    const Result<ObjectIdentity> root = IdentityOf(config);
    if (Failed(root.Err)) return Wrap("no se puede verificar la configuración", root.Err);
    for (const ObjectIdentity& folder : chain)
      if (folder == root.Value) return refusal(kInsideConfig);
    return {};
  };
}

} // namespace corvanto
