// The application folder's path.
#include "base/app_folder.h"

#include "base/path_join.h"

namespace corvanto {

std::string ApplicationFolder(std::string_view dataRoot) {
  std::string folder(dataRoot);
  // Levels are joined outermost first, so a root of `D` yields `D/QuillmereHub/Corvanto`, with the
  // platform's separator.
  for (const std::string_view level : kApplicationFolderLevels) {
    folder = JoinClean(folder, level);
  }
  return folder;
}

} // namespace corvanto
