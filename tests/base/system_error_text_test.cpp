// The system's error codes in the words of the user: Spanish, never the C library's English.
#include "base/system_error_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace corvanto {

namespace {

TEST(SystemErrorText, CommonFileErrorsAreSpanish) {
  const std::pair<int, const char*> cases[] = {
      {ENOENT, "no existe el archivo o la carpeta"},
      {EEXIST, "ya existe un archivo o una carpeta con ese nombre"},
      {EACCES, "permiso denegado"},
      {ENOSPC, "no queda espacio en el disco"},
      {ENOTDIR, "una parte de la ruta no es una carpeta"},
      {EISDIR, "es una carpeta, no un archivo"},
  };
  for (const auto& [code, text] : cases) {
    EXPECT_EQ(ErrnoText(code), text) << code;
    EXPECT_EQ(SystemErrorText(std::error_code(code, std::generic_category())), text) << code;
  }
}

TEST(SystemErrorText, NoCodeIsEverWordedByTheLibrary) {
  for (int code = 1; code < 200; ++code) {
    const std::string text = ErrnoText(code);
    EXPECT_NE(text, std::generic_category().message(code)) << code;
    EXPECT_FALSE(text.empty()) << code;
  }
  // A code without words of ours is named by its number.
  EXPECT_EQ(ErrnoText(EDOM), "error del sistema " + std::to_string(EDOM));
}

} // namespace

} // namespace corvanto
