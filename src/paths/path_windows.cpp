// The output-location platform on Windows: the system's own answers about paths, drives and this
// computer, for the rules in output_rules.cpp.
// Only Win32 calls and their UTF-8/UTF-16 conversion live here; no rule is decided in this file.
#include "paths/path_platform.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <iphlpapi.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "base/utf8.h"
#include "base/win_error.h"

namespace corvanto {

namespace {

// The buffer GetFinalPathNameByHandleW fills: the longest path the system handles, in UTF-16
// units.
constexpr DWORD kFinalPathUnits = 32768;
// GetAdaptersAddresses may need more room as adapters come and go between two calls.
constexpr int kAdapterListTries = 4;

using FinalPathFn = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);
using DriveTypeFn = UINT(WINAPI*)(LPCWSTR);

// Releases a handle (or runs any clean-up) on every path out of the scope that owns it.
template <class F> struct ScopeExit {
  F Run;
  ~ScopeExit() { Run(); }
};
template <class F> ScopeExit(F) -> ScopeExit<F>;

Error windowsError(DWORD code) {
  return MakeError(ErrKind::System, WindowsErrorText(code));
}

// UTF-16 text for a call. A NUL would cut the path short inside the system, so it fails here.
Result<std::wstring> wide(const std::string& s) {
  if (s.find('\0') != std::string::npos)
    return {{}, MakeError(ErrKind::System, "la ruta contiene un carácter nulo")};
  return {WideFromUtf8(s), {}};
}

// An entry point of kernel32.dll, through a cast GCC accepts for any function type.
template <class Fn> Fn kernel32Entry(const char* name) {
  const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  if (kernel32 == nullptr) return nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(kernel32, name)));
}

// GetFinalPathNameByHandleW, looked up once for the life of the process.
struct FinalPathEntry {
  FinalPathFn Fn = nullptr;
  DWORD LookupError = 0;
};

const FinalPathEntry& finalPathEntry() {
  static const FinalPathEntry entry = [] {
    FinalPathEntry e;
    e.Fn = kernel32Entry<FinalPathFn>("GetFinalPathNameByHandleW");
    if (e.Fn == nullptr) e.LookupError = GetLastError();
    return e;
  }();
  return entry;
}

Result<std::string> absolutePath(const std::string& path) {
  const Result<std::wstring> w = wide(path);
  if (Failed(w.Err)) return {{}, w.Err};
  const DWORD needed = GetFullPathNameW(w.Value.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return {{}, windowsError(GetLastError())};
  std::wstring full(needed, L'\0');
  const DWORD n = GetFullPathNameW(w.Value.c_str(), needed, full.data(), /*filePart=*/nullptr);
  if (n == 0) return {{}, windowsError(GetLastError())};
  if (n >= needed) return {{}, windowsError(ERROR_INSUFFICIENT_BUFFER)}; // the folder changed
  full.resize(n);
  return {Utf8FromWide(full), {}};
}

PresenceAnswer presence(const std::string& path) {
  const Result<std::wstring> w = wide(path);
  if (Failed(w.Err)) return {PresenceState::Failed, w.Err};
  // Attributes of the object itself: a final link or junction is not followed.
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (GetFileAttributesExW(w.Value.c_str(), GetFileExInfoStandard, &data))
    return {PresenceState::Exists, {}};
  const DWORD code = GetLastError();
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_BAD_NETPATH)
    return {PresenceState::Absent, {}};
  return {PresenceState::Failed, windowsError(code)};
}

FinalPathAnswer finalPath(const std::string& path) {
  const Result<std::wstring> w = wide(path);
  if (Failed(w.Err)) return {FinalPathFailure::Open, {}, w.Err};
  const HANDLE h = CreateFileW(w.Value.c_str(), /*access=*/0,
                               /*share=*/FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               /*security=*/nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                               /*template=*/nullptr);
  if (h == INVALID_HANDLE_VALUE) return {FinalPathFailure::Open, {}, windowsError(GetLastError())};
  const ScopeExit close{[h] { CloseHandle(h); }};

  const FinalPathEntry& entry = finalPathEntry();
  if (entry.Fn == nullptr) return {FinalPathFailure::Resolve, {}, windowsError(entry.LookupError)};
  std::vector<wchar_t> buf(kFinalPathUnits);
  const DWORD n = entry.Fn(h, buf.data(), kFinalPathUnits, /*flags=*/0);
  const DWORD code = GetLastError();
  if (n == 0 || n >= kFinalPathUnits) return {FinalPathFailure::Resolve, {}, windowsError(code)};
  std::wstring_view text(buf.data(), n);
  text = text.substr(0, text.find(L'\0'));
  return {FinalPathFailure::None, Utf8FromWide(text), {}};
}

Result<unsigned> driveType(const std::string& volumeRoot, const std::string& /*folder*/) {
  const Result<std::wstring> w = wide(volumeRoot);
  if (Failed(w.Err)) return {{}, w.Err};
  // Looked up at each check; without it the type is unknown, which no rule accepts.
  const DriveTypeFn fn = kernel32Entry<DriveTypeFn>("GetDriveTypeW");
  if (fn == nullptr) return {kDriveUnknown, {}};
  return {static_cast<unsigned>(fn(w.Value.c_str())), {}};
}

Result<std::string> hostName() {
  DWORD size = 0;
  GetComputerNameExW(ComputerNamePhysicalDnsHostname, nullptr, &size);
  if (size == 0) return {{}, windowsError(GetLastError())};
  std::wstring name(size, L'\0');
  if (!GetComputerNameExW(ComputerNamePhysicalDnsHostname, name.data(), &size))
    return {{}, windowsError(GetLastError())};
  name.resize(size);
  return {Utf8FromWide(name), {}};
}

IpAddress addressOf(const SOCKADDR* sa) {
  if (sa->sa_family == AF_INET) {
    sockaddr_in in{};
    std::memcpy(&in, sa, sizeof in);
    const auto* b = reinterpret_cast<const std::uint8_t*>(&in.sin_addr);
    return ipv4Address(b[0], b[1], b[2], b[3]);
  }
  sockaddr_in6 in6{};
  std::memcpy(&in6, sa, sizeof in6);
  IpAddress ip;
  std::memcpy(ip.Bytes.data(), &in6.sin6_addr, ip.Bytes.size());
  return ip;
}

Result<std::vector<IpAddress>> localAddresses() {
  const ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
  ULONG size = 16 * 1024;
  std::vector<ULONGLONG> buf; // 8-byte units keep the adapter records aligned
  ULONG result = ERROR_BUFFER_OVERFLOW;
  for (int tries = 0; tries < kAdapterListTries && result == ERROR_BUFFER_OVERFLOW; ++tries) {
    buf.assign(size / sizeof(ULONGLONG) + 1, 0);
    size = static_cast<ULONG>(buf.size() * sizeof(ULONGLONG));
    result = GetAdaptersAddresses(AF_UNSPEC, flags, /*reserved=*/nullptr,
                                  reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buf.data()), &size);
  }
  if (result == ERROR_NO_DATA) return {{}, {}};
  if (result != NO_ERROR) return {{}, windowsError(result)};
  std::vector<IpAddress> out;
  for (const IP_ADAPTER_ADDRESSES* a = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buf.data());
       a != nullptr; a = a->Next) {
    for (const IP_ADAPTER_UNICAST_ADDRESS* u = a->FirstUnicastAddress; u != nullptr; u = u->Next) {
      const SOCKADDR* sa = u->Address.lpSockaddr;
      if (sa == nullptr) continue;
      if (sa->sa_family == AF_INET && u->Address.iSockaddrLength >= int(sizeof(sockaddr_in)))
        out.push_back(addressOf(sa));
      else if (sa->sa_family == AF_INET6 && u->Address.iSockaddrLength >= int(sizeof(sockaddr_in6)))
        out.push_back(addressOf(sa));
    }
  }
  return {out, {}};
}

} // namespace

const PathPlatform& realPathPlatform() {
  static const PathPlatform platform{absolutePath, presence, finalPath,
                                     driveType,    hostName, localAddresses};
  return platform;
}

} // namespace corvanto
