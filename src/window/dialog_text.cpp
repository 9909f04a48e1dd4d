// Texts the window's own dialogs are built from.
#include "window/dialog_text.h"

#include "base/utf8.h"

namespace corvanto {

// For ext "json" this gives ("Archivos JSON (*.json)", "*.json") followed by the catch-all entry.
std::vector<std::pair<std::wstring, std::wstring>> fileDialogTypes(const std::string& ext) {
  std::string upper = ext;
  // Only ASCII a–z are raised; other bytes, such as UTF-8 accents, pass through unchanged.
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return {{WideFromUtf8("Archivos " + upper + " (*." + ext + ")"), WideFromUtf8("*." + ext)},
          {L"Todos los archivos (*.*)", L"*.*"}};
}

std::wstring fileDialogFilter(const std::string& ext) {
  std::wstring filter;
  for (const auto& [name, pattern] : fileDialogTypes(ext)) {
    filter += name;
    filter.push_back(L'\0');
    filter += pattern;
    filter.push_back(L'\0');
  }
  // This second NUL after the last pattern ends the list, as the dialog's filter format requires.
  filter.push_back(L'\0');
  return filter;
}

} // namespace corvanto
