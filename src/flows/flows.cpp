// The workflow operations the actions share: the configuration folder of the folder box, the
// application folder, the newest saved inventory, the version threshold and file-name stamps.
#include "flows/flows.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "base/app_folder.h"
#include "base/dir_list.h"
#include "base/dir_walk.h"
#include "base/path_join.h"
#include "base/utf8.h"
#include "paths/output_rules.h"

namespace corvanto {

namespace fs = std::filesystem;

namespace {

// Whether `path` names an existing folder (links followed; a file or an unreachable path is not).
bool isFolder(const std::string& path) {
  return ExaminePath(path) == PathKind::Directory;
}

// Never created: only handed to the location rules so that they judge an existing level as the
// folder that would receive output.
constexpr const char* kProbeName = ".auditor-check-not-created";

std::string stampOf(const std::tm& t) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02d_%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return buffer;
}

// Creates one folder owner-only; an existing one is left as it is.
Error createOwnerOnly(const std::string& path) {
  std::error_code ec;
  const bool created = fs::create_directory(PathFromUtf8(path), ec);
  if (ec && ec != std::errc::file_exists) {
    return MakeError(ErrKind::System, "no se pudo crear la carpeta " + path + ": " + ec.message());
  }
  if (created) {
    fs::permissions(PathFromUtf8(path), fs::perms::owner_all, fs::perm_options::replace, ec);
  }
  return {};
}

// A fresh account may not have its per-user data folder yet (~/.local/share): the missing
// levels are created owner-only, as the XDG base directory rules ask, once the location rules
// have accepted the folder that would receive output.
Error createMissingBase(const std::string& base, const std::string& config) {
  if (isFolder(base)) {
    return {};
  }
  std::vector<std::string> missing;
  fs::path level = PathFromUtf8(base).lexically_normal();
  while (!level.empty() && !isFolder(PathToUtf8(level))) {
    missing.push_back(PathToUtf8(level));
    if (level == level.parent_path()) {
      break;
    }
    level = level.parent_path();
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // Each level is judged while its parent exists, as the levels of the application folder are.
    if (Error e = CheckOutputOutsideConfig(*it, config); Failed(e)) {
      return Wrap(*it, e);
    }
    if (Error e = createOwnerOnly(*it); Failed(e)) {
      return e;
    }
  }
  return {};
}

} // namespace

Result<std::string> selectedConfig(const Ui& ui) {
  std::string text = TrimUnicodeSpace(ui.getText(UiBox::Folder));
  if (text.empty()) {
    return {{}, MakeError(ErrKind::Refused, "selecciona o escribe la ruta de la carpeta config")};
  }
  if (!isFolder(text)) {
    return {{}, MakeError(ErrKind::Refused, "la carpeta no existe o no se puede acceder: " + text)};
  }
  return {std::move(text), {}};
}

Result<std::string> saveDir(const Ui& ui, const std::string& config) {
  std::string base = ui.localAppData();
  if (base.empty()) {
    return {{}, MakeError(ErrKind::Refused, "no se pudo localizar la carpeta local del usuario")};
  }
  if (Error e = createMissingBase(base, config); Failed(e)) {
    return {{}, e};
  }
  for (const std::string_view level : kApplicationFolderLevels) {
    const std::string next = JoinClean(base, level);
    if (!isFolder(next)) {
      // The rules judge the folder that would hold the new level; nothing is created before.
      if (Error e = CheckOutputOutsideConfig(next, config); Failed(e)) {
        return {{}, Wrap(next, e)};
      }
      if (Error e = createOwnerOnly(next); Failed(e)) {
        return {{}, e};
      }
    }
    base = next;
    if (Error e = CheckOutputOutsideConfig(JoinClean(base, kProbeName), config); Failed(e)) {
      return {{}, Wrap(base, e)};
    }
  }
  return {std::move(base), {}};
}

OutputCheck CheckOutputLocation(const std::string& path, const std::string& config) {
  Error refusal = CheckOutputOutsideConfig(path, config);
  const bool taken = Failed(refusal) && refusal.Message == kOutputExists;
  return {std::move(refusal), taken};
}

bool IsCaptureName(std::string_view name) {
  // "antes_" YYYYMMDD "_" hhmmss "_000000000" ".json", as inventoryStamp writes it.
  constexpr std::string_view kPrefix = "antes_";
  constexpr std::string_view kSuffix = "_000000000.json";
  constexpr std::size_t kStampDigits = 8 + 1 + 6;
  if (name.size() != kPrefix.size() + kStampDigits + kSuffix.size() || !name.starts_with(kPrefix) ||
      !name.ends_with(kSuffix)) {
    return false;
  }
  const std::string_view stamp = name.substr(kPrefix.size(), kStampDigits);
  for (std::size_t i = 0; i < stamp.size(); ++i) {
    const bool separator = i == 8;
    if (separator ? stamp[i] != '_' : (stamp[i] < '0' || stamp[i] > '9')) return false;
  }
  return true;
}

std::vector<std::string> savedCaptures(const Ui& ui) {
  const std::string root = ui.localAppData();
  if (root.empty()) {
    return {};
  }
  const std::string dir = ApplicationFolder(root);
  const std::optional<std::vector<DirEntry>> entries = ListDir(dir);
  if (!entries) {
    return {};
  }
  // The listing is in ascending byte order, which for these names is time order. Kinds come from
  // the entries themselves: a link is never taken for the folder it names.
  std::vector<std::string> captures;
  for (auto it = entries->rbegin(); it != entries->rend(); ++it) {
    if (it->Kind != EntryKind::Directory && IsCaptureName(it->Name)) {
      captures.push_back(JoinClean(dir, it->Name));
    }
  }
  return captures;
}

std::string latestSnapshot(const Ui& ui) {
  std::vector<std::string> captures = savedCaptures(ui);
  return captures.empty() ? std::string() : std::move(captures.front());
}

std::string inventoryStamp(const std::tm& local) {
  // The nine zeros are part of the name form, not a fraction of a second.
  return stampOf(local) + "_000000000";
}

std::string reportStamp(const std::tm& local) {
  return stampOf(local);
}

std::string WithDefaultExtension(const std::string& path, const std::string& ext) {
  for (std::size_t i = path.size(); i > 0; --i) {
    const char c = path[i - 1];
    if (c == '.') {
      return path;
    }
    if (c == '/' || c == '\\') {
      break;
    }
  }
  return path + "." + ext;
}

} // namespace corvanto
