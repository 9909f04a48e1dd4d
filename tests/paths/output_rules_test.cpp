// The output-location rules against a fake machine that answers like Windows.
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "fake_windows_platform.h"
#include "paths/output_rules_internal.h"

namespace corvanto {

namespace {

// These are the exact refusal texts. kDest, kConf and kResolve are prefixes that the checks join
// to the message of the underlying cause.
const std::string kExists = "el archivo ya existe; elige otro nombre";
const std::string kDest = "no se puede verificar el destino: ";
const std::string kConf = "no se puede verificar la configuración: ";
const std::string kResolve = "no se puede resolver la ruta: ";
const std::string kLocalFolders = "solo se admiten carpetas de salida locales";
const std::string kLocalDisk = "no se pudo verificar el disco local de salida";
const std::string kFixed = "solo se admiten discos locales fijos para guardar resultados";
const std::string kShare = "no se puede verificar si el servidor compartido es local o ambiguo; "
                           "usa una dirección IP verificable, como \\\\192.168.1.50\\config "
                           "(la dirección está en Home Assistant → Ajustes → Sistema → Red)";
const std::string kInside = "guarda el resultado fuera de la configuración de Home Assistant";
const std::string kAllowed = "";

// Change, when set, edits a fresh standard machine before that row runs.
struct Case {
  const char* Name;
  std::string Out;
  std::string Config;
  std::string Expected; // the refusal, or empty when allowed
  std::function<void(fake::Windows&)> Change = nullptr;
};

// Each row builds its own machine, so a Change never leaks into later rows. The machine stays
// alive while the platform's callbacks, which point back to it, are used.
void runCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    fake::Windows machine = fake::StandardMachine();
    if (c.Change) c.Change(machine);
    const Error e = checkOutputOutsideConfig(c.Out, c.Config, machine.platform());
    EXPECT_EQ(e.Message, c.Expected) << c.Name << ": out=" << c.Out << " config=" << c.Config;
    // The error counts as failed exactly when a refusal text is expected, so an allowed row must
    // come back with an empty message.
    EXPECT_EQ(Failed(e), !c.Expected.empty()) << c.Name;
  }
}

// Each row is built so that every later rule would refuse too: the earliest rule must decide.
TEST(CheckOutputOutsideConfig, EarlierRuleWinsInTableOrder) {
  // Returns a Change that captures the path by value, because the Change is called after this
  // helper has returned.
  const auto unresolvable = [](std::string p) {
    return [p](fake::Windows& w) { w.Unresolvable.push_back(p); };
  };
  // The rows show the order of checks: existing output (folders too), unknown output presence,
  // configuration folder, output folder, network or share output, letterless volume, non-fixed
  // drive, drive-type failure, configuration on a possibly local share, and containment last.
  // Because "C:\\gone" does not exist, any row using it would fail at the configuration step if it
  // got that far.
  runCases({
      {"existing file even without configuration", "C:\\Users\\ana\\informe.html", "C:\\gone",
       kExists},
      {"existing file inside configuration", "C:\\HA\\config\\configuration.yaml", "C:\\HA\\config",
       kExists},
      {"existing folder counts as a file", "C:\\Users\\ana\\carpeta", "C:\\gone", kExists},
      {"presence unknown before configuration", "C:\\locked\\x.html", "C:\\gone",
       kDest + fake::kAccessDenied,
       [](fake::Windows& w) { w.PresenceFails.push_back("C:\\locked\\x.html"); }},
      {"configuration missing before output folder", "C:\\gone\\x.html", "C:\\gone",
       kConf + fake::kNotFound},
      {"configuration without final path", "C:\\HA\\config\\x.html", "C:\\HA\\config",
       kConf + kResolve + fake::kNoFinalPath, unresolvable("C:\\HA\\config")},
      {"output folder missing before network test", "\\\\192.0.2.10\\gone\\x.html",
       "\\\\localhost\\ha\\config", kDest + fake::kNotFound},
      {"output folder without final path", "C:\\HA\\other\\x.html", "\\\\localhost\\ha\\config",
       kDest + kResolve + fake::kNoFinalPath, unresolvable("C:\\HA\\other")},
      {"mapped network drive before share test", "M:\\docs\\x.html", "\\\\localhost\\ha\\config",
       kLocalFolders},
      {"volume without letter before share test", "V:\\mnt\\x.html", "\\\\localhost\\ha\\config",
       kLocalDisk},
      {"USB stick before share test", "E:\\stick\\x.html", "\\\\localhost\\ha\\config", kFixed},
      {"drive type failure passed up", "D:\\out\\x.html", "\\\\localhost\\ha\\config",
       "texto no convertible", [](fake::Windows& w) { w.DriveTypeError = "texto no convertible"; }},
      {"local share before containment", "D:\\out\\x.html", "\\\\localhost\\ha\\config", kShare},
      {"inside configuration", "C:\\HA\\config\\x.html", "C:\\HA\\config", kInside},
  });
}

// Containment compares folders after resolving them. Case, forward slashes, dot-dot, a relative
// start from Cwd, junctions and substituted drives all lead to the same final folder. Matching is
// by whole folder name, so "C:\\HA\\oth" does not contain "C:\\HA\\other".
TEST(CheckOutputOutsideConfig, ContainmentIsJudgedOnResolvedFolders) {
  runCases({
      {"straight into configuration", "C:\\HA\\config\\x.html", "C:\\HA\\config", kInside},
      {"subfolder", "C:\\HA\\config\\www\\x.html", "C:\\HA\\config", kInside},
      {"subfolder named ..old", "C:\\HA\\config\\..old\\x.html", "C:\\HA\\config", kInside},
      {"letter case does not hide containment", "c:\\ha\\CONFIG\\x.html", "C:\\HA\\config",
       kInside},
      {"configuration spelled in another case", "C:\\HA\\config\\x.html", "c:\\ha\\CONFIG",
       kInside},
      {"trailing separator on configuration", "C:\\HA\\config\\x.html", "C:\\HA\\config\\",
       kInside},
      {"forward slashes", "C:/HA/config/www/x.html", "C:\\HA\\config", kInside},
      {"dot-dot resolved before comparing", "C:\\HA\\other\\..\\config\\x.html", "C:\\HA\\config",
       kInside},
      {"relative output from the current folder", "..\\..\\HA\\config\\x.html", "C:\\HA\\config",
       kInside},
      {"configuration through a junction", "C:\\HA\\config\\x.html", "C:\\link", kInside},
      {"output through a junction", "C:\\link\\x.html", "C:\\HA\\config", kInside},
      {"configuration on a substituted drive", "C:\\HA\\config\\www\\x.html", "S:\\config",
       kInside},
      {"output on a substituted drive", "S:\\config\\x.html", "C:\\HA\\config", kInside},
      {"sibling folder", "C:\\HA\\other\\x.html", "C:\\HA\\config", kAllowed},
      {"parent folder", "C:\\HA\\x.html", "C:\\HA\\config", kAllowed},
      {"sibling sharing a name prefix", "C:\\HA\\other\\x.html", "C:\\HA\\oth", kAllowed,
       [](fake::Windows& w) { w.Folders.push_back("C:\\HA\\oth"); }},
      {"relative output outside", "informe_nuevo.html", "C:\\HA\\config", kAllowed},
      {"other drive letter", "D:\\out\\x.html", "C:\\HA\\config", kAllowed},
      {"configuration on another drive than its junction name", "D:\\out\\x.html", "C:\\link",
       kAllowed},
  });
}

// A share output is refused as non-local. A folder whose final path has no drive letter gets
// kLocalDisk. Every drive type other than fixed, including an unknown type, gets kFixed.
TEST(CheckOutputOutsideConfig, OnlyFixedLocalDisksTakeOutput) {
  runCases({
      {"mapped network drive", "M:\\docs\\x.html", "C:\\HA\\config", kLocalFolders},
      {"share given directly", "\\\\192.0.2.10\\ha\\out\\x.html", "C:\\HA\\config", kLocalFolders},
      {"volume mounted without a letter", "V:\\mnt\\x.html", "C:\\HA\\config", kLocalDisk},
      {"USB stick", "E:\\stick\\x.html", "C:\\HA\\config", kFixed},
      {"optical disc", "F:\\disc\\x.html", "C:\\HA\\config", kFixed},
      {"RAM disk", "R:\\ram\\x.html", "C:\\HA\\config", kFixed},
      {"unknown drive type", "G:\\odd\\x.html", "C:\\HA\\config", kFixed},
      {"fixed disk", "D:\\out\\x.html", "C:\\HA\\config", kAllowed},
  });
}

// Only a literal address that is not this computer's counts as remote. Any name, any loopback or
// unspecified address, any host name spelling, and any of the machine's own addresses are refused.
// When the host name or the adapters cannot be read, every share is refused, because a remote one
// cannot be told apart from a local one.
TEST(CheckOutputOutsideConfig, ConfigurationOnAShareThisComputerMightServeIsRefused) {
  const auto out = "D:\\out\\x.html";
  runCases({
      {"localhost", out, "\\\\localhost\\ha\\config", kShare},
      {"localhost in capitals", out, "\\\\LOCALHOST\\ha\\config", kShare},
      {"127.0.0.1", out, "\\\\127.0.0.1\\ha\\config", kShare},
      {"another loopback address", out, "\\\\127.0.0.2\\ha\\config", kShare},
      {"IPv6 loopback", out, "\\\\::1\\ha\\config", kShare},
      {"unspecified address", out, "\\\\0.0.0.0\\ha\\config", kShare},
      {"host name as the system gives it", out, "\\\\ANA-PC\\ha\\config", kShare},
      {"host name in another case", out, "\\\\ana-pc\\ha\\config", kShare},
      {"one of this computer's addresses", out, "\\\\192.168.1.20\\ha\\config", kShare},
      {"IPv4-mapped form of this computer's address", out, "\\\\::ffff:192.168.1.20\\ha\\config",
       kShare},
      {"this computer's IPv6 address", out, "\\\\fe80::1c\\ha\\config", kShare},
      {"a server given by name", out, "\\\\nas\\config", kShare},
      {"a mapped drive to a named server", out, "M:\\config", kShare},
      {"remote address but host name unknown", out, "\\\\192.0.2.10\\ha\\config", kShare,
       [](fake::Windows& w) { w.HostFails = true; }},
      {"remote address but adapters unknown", out, "\\\\192.0.2.10\\ha\\config", kShare,
       [](fake::Windows& w) { w.AddressesFail = true; }},
      {"another machine's IPv4 address", out, "\\\\192.0.2.10\\ha\\config", kAllowed},
      {"another machine's IPv6 address", out, "\\\\2001:db8::5\\ha\\config", kAllowed},
      {"another machine's address, output on the system drive", "C:\\Users\\ana\\x.html",
       "\\\\192.0.2.10\\ha\\config", kAllowed},
  });
}

// Rule refusals carry the Refused kind, while a wrapped platform failure keeps the System kind of
// its cause.
TEST(CheckOutputOutsideConfig, RefusalsAreRuleErrorsAndWrapsKeepTheCauseKind) {
  fake::Windows machine = fake::StandardMachine();
  const PathPlatform platform = machine.platform();
  EXPECT_EQ(checkOutputOutsideConfig("C:\\HA\\config\\x", "C:\\HA\\config", platform).Kind,
            ErrKind::Refused);
  EXPECT_EQ(checkOutputOutsideConfig("C:\\gone\\x", "C:\\HA\\config", platform).Kind,
            ErrKind::System);
}

TEST(CheckOutputOutsideConfig, AbsolutePathFailureIsPassedUpUnchanged) {
  const fake::Windows machine = fake::StandardMachine();
  // The length 6 keeps the embedded NUL in the string, so the fake's AbsolutePath check sees it
  // and its message comes back without a prefix.
  const Error e =
      checkOutputOutsideConfig(std::string("C:\\x\0y", 6), "C:\\HA\\config", machine.platform());
  EXPECT_EQ(e.Message, "la ruta contiene un carácter nulo");
  EXPECT_EQ(e.Kind, ErrKind::System);
}

// A platform whose final path for any folder is `raw`.
PathPlatform reporting(std::string raw) {
  PathPlatform p;
  // AbsolutePath returns its input unchanged, so the final path alone decides each result below.
  p.AbsolutePath = [](const std::string& s) -> Result<std::string> { return {s, {}}; };
  p.FinalPath = [raw](const std::string&) {
    return FinalPathAnswer{FinalPathFailure::None, raw, {}};
  };
  return p;
}

// The "\\\\?\\" prefix is removed, "UNC" in any letter case becomes a leading "\\\\", and dot
// segments are cleaned. A trailing separator is dropped from a folder but kept on a drive root and
// on a share root.
TEST(ResolvedDirectory, FinalPathFormsBecomeOrdinaryCleanedPaths) {
  const struct {
    const char* Raw;
    const char* Expected;
  } cases[] = {
      {"\\\\?\\C:\\Users\\x", "C:\\Users\\x"},
      {"\\\\?\\UNC\\nas\\config\\www", "\\\\nas\\config\\www"},
      {"\\\\?\\unc\\nas\\config\\www", "\\\\nas\\config\\www"},
      {"\\\\?\\Unc\\nas\\config", "\\\\nas\\config"},
      {"\\\\?\\C:\\Users\\x\\", "C:\\Users\\x"},
      {"\\\\?\\C:\\", "C:\\"},
      {"\\\\?\\UNC\\nas\\config\\", "\\\\nas\\config\\"},
      {"C:\\already\\.\\plain", "C:\\already\\plain"},
  };
  for (const auto& c : cases) {
    const Result<std::string> r = resolvedDirectory("C:\\anything", reporting(c.Raw));
    EXPECT_FALSE(Failed(r.Err)) << c.Raw;
    EXPECT_EQ(r.Value, c.Expected) << c.Raw;
  }
}

// An Open failure passes up as it is. A Resolve failure gains the kResolve prefix but keeps its
// kind. An AbsolutePath failure stops the process before FinalPath is asked.
TEST(ResolvedDirectory, OpenErrorsPassUpAndResolveErrorsGetTheirMessage) {
  PathPlatform p = reporting("");
  p.FinalPath = [](const std::string& path) {
    if (path == "C:\\open")
      return FinalPathAnswer{FinalPathFailure::Open, {}, MakeError(ErrKind::System, "denegado")};
    return FinalPathAnswer{FinalPathFailure::Resolve, {}, MakeError(ErrKind::System, "sin ruta")};
  };
  const Result<std::string> open = resolvedDirectory("C:\\open", p);
  EXPECT_EQ(open.Err.Message, "denegado");
  const Result<std::string> resolve = resolvedDirectory("C:\\other", p);
  EXPECT_EQ(resolve.Err.Message, "no se puede resolver la ruta: sin ruta");
  EXPECT_EQ(resolve.Err.Kind, ErrKind::System);

  p.AbsolutePath = [](const std::string&) -> Result<std::string> {
    return {{}, MakeError(ErrKind::System, "sin carpeta actual")};
  };
  EXPECT_EQ(resolvedDirectory("x", p).Err.Message, "sin carpeta actual");
}

// The fake joins this to "C:\\HA\\other\\..\\.\\config\\www\\". Because the fake knows only exact
// listed folders, the result can only be "C:\\HA\\config\\www" if the path is cleaned before
// FinalPath is asked.
TEST(ResolvedDirectory, RelativePathIsMadeAbsoluteAndCleanedBeforeOpening) {
  fake::Windows machine = fake::StandardMachine();
  machine.Cwd = "C:\\HA\\other";
  const Result<std::string> r = resolvedDirectory("..\\.\\config\\www\\", machine.platform());
  EXPECT_FALSE(Failed(r.Err)) << r.Err.Message;
  EXPECT_EQ(r.Value, "C:\\HA\\config\\www");
}

TEST(LocalUNC, OnlyALiteralAddressOfAnotherMachineIsRemote) {
  fake::Windows machine = fake::StandardMachine();
  machine.Addresses.push_back(ipv4Address(192, 0, 2, 99));
  const PathPlatform p = machine.platform();
  const struct {
    const char* Path;
    bool Local;
  } cases[] = {
      {"C:\\x", false},
      {"relative\\x", false},
      {"\\single\\backslash", false},
      {"\\\\server", true},
      {"\\\\192.0.2.10", true},
      {"\\\\192.0.2.10\\share", false},
      {"\\\\192.0.2.99\\share", true},
      {"\\\\Ana-Pc\\share", true},
      {"\\\\127.255.255.254\\share", true},
      {"\\\\::ffff:127.0.0.1\\share", true},
      {"\\\\::1\\share", true},
      {"\\\\2001:db8::5\\share", false},
      {"\\\\192.0.2.010\\share", true}, // not a plain dotted address: a name
      {"\\\\192.0.2\\share", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(localUNC(c.Path, p), c.Local) << c.Path;
}

// Only HostName is set. The counter shows that a non-share path is decided without asking for the
// host name.
TEST(LocalUNC, HostNameIsNotAskedForNonSharePaths) {
  int asked = 0;
  PathPlatform p;
  p.HostName = [&asked]() -> Result<std::string> {
    ++asked;
    return {"pc", {}};
  };
  EXPECT_FALSE(localUNC("C:\\x", p));
  EXPECT_EQ(asked, 0);
}

} // namespace

} // namespace corvanto
