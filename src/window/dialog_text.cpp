// Texts the window's own dialogs are built from.
#include "window/dialog_text.h"

#include "base/utf8.h"

namespace corvanto {

std::vector<std::pair<std::wstring, std::wstring>> fileDialogTypes(const std::string& ext) {
  std::string upper = ext;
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
  filter.push_back(L'\0');
  return filter;
}

std::string backupStatusText(const std::string& path) {
  return "Se leerá la copia de seguridad en lugar de la carpeta:\r\n" + path +
         "\r\n\r\nSe lee directamente del archivo, sin extraer nada al disco. Si está cifrada, se "
         "pedirá su clave.\r\n\r\nPara volver a la carpeta CONFIG, escribe su ruta o pulsa "
         "Examinar.";
}

bool backupStillChosen(const std::string& chosenPath, const std::string& folderBoxText) {
  return !chosenPath.empty() && folderBoxText == chosenPath;
}

} // namespace corvanto
