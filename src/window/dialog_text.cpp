// Texts the file dialogs are built from.
#include "window/dialog_text.h"

#include "base/utf8.h"

namespace corvanto {

std::wstring fileDialogFilter(const std::string& ext) {
  std::string upper = ext;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  std::wstring filter = WideFromUtf8("Archivos " + upper + " (*." + ext + ")");
  filter.push_back(L'\0');
  filter += WideFromUtf8("*." + ext);
  filter.push_back(L'\0');
  filter += L"Todos los archivos (*.*)";
  filter.push_back(L'\0');
  filter += L"*.*";
  filter.push_back(L'\0');
  filter.push_back(L'\0');
  return filter;
}

} // namespace corvanto
