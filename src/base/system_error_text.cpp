// Spanish words for the system's error codes.
#include "base/system_error_text.h"

#include <string>
#include <utility>

namespace corvanto {

namespace {

// The conditions a file or folder operation of this program can meet, in the words of the user.
// clang-format off
constexpr std::pair<std::errc, const char*> kTexts[] = {
    {std::errc::no_such_file_or_directory, "no existe el archivo o la carpeta"},
    {std::errc::file_exists, "ya existe un archivo o una carpeta con ese nombre"},
    {std::errc::permission_denied, "permiso denegado"},
    {std::errc::operation_not_permitted, "operación no permitida"},
    {std::errc::not_a_directory, "una parte de la ruta no es una carpeta"},
    {std::errc::is_a_directory, "es una carpeta, no un archivo"},
    {std::errc::directory_not_empty, "la carpeta no está vacía"},
    {std::errc::no_space_on_device, "no queda espacio en el disco"},
    {std::errc::read_only_file_system, "el sistema de archivos es de solo lectura"},
    {std::errc::io_error, "error de entrada o salida del disco"},
    {std::errc::too_many_symbolic_link_levels, "demasiados niveles de enlaces simbólicos"},
    {std::errc::filename_too_long, "el nombre es demasiado largo"},
    {std::errc::too_many_files_open, "hay demasiados archivos abiertos"},
    {std::errc::too_many_files_open_in_system, "el sistema tiene demasiados archivos abiertos"},
    {std::errc::not_enough_memory, "no hay memoria suficiente"},
    {std::errc::device_or_resource_busy, "el dispositivo o el recurso está ocupado"},
    {std::errc::text_file_busy, "el archivo está en uso"},
    {std::errc::invalid_argument, "argumento no válido"},
    {std::errc::cross_device_link, "el destino está en otro disco"},
    {std::errc::file_too_large, "el archivo es demasiado grande"},
    {std::errc::value_too_large, "el valor es demasiado grande"},
    {std::errc::no_such_device, "no existe el dispositivo"},
    {std::errc::no_such_device_or_address, "no existe el dispositivo o la dirección"},
    {std::errc::bad_file_descriptor, "descriptor de archivo no válido"},
    {std::errc::broken_pipe, "la salida se ha cerrado"},
    {std::errc::interrupted, "llamada interrumpida"},
    {std::errc::resource_unavailable_try_again, "recurso no disponible temporalmente"},
    {std::errc::timed_out, "se ha agotado el tiempo de espera"},
    {std::errc::connection_reset, "la conexión se ha interrumpido"},
    {std::errc::not_connected, "no hay conexión"},
    {std::errc::host_unreachable, "no se puede llegar al servidor"},
    {std::errc::network_unreachable, "no se puede llegar a la red"},
    {std::errc::network_down, "la red no está disponible"},
    {std::errc::function_not_supported, "operación no admitida"},
    {std::errc::not_supported, "operación no admitida"},
    {std::errc::operation_not_supported, "operación no admitida"},
    {std::errc::no_lock_available, "no se puede bloquear el archivo"},
};
// clang-format on

} // namespace

std::string SystemErrorText(std::error_code ec) {
  // A code of the system category becomes its errno condition where the library knows one, so a
  // POSIX ENOENT reported through system_category still finds the text of
  // no_such_file_or_directory below.
  const std::error_condition condition = ec.default_error_condition();
  // Only errno conditions are looked up here; a code the library maps to no generic condition
  // skips the table and keeps the system's own words.
  if (condition.category() == std::generic_category()) {
    // A linear scan in table order, where the first match wins. Three entries share one text, so
    // where a platform gives two of those conditions one number (ENOTSUP and EOPNOTSUPP on Linux)
    // the answer is the same either way.
    for (const auto& [errc, text] : kTexts) {
      // std::errc converts to a condition of the generic category, so this compares both the
      // number and the category.
      if (condition == errc) return text;
    }
    // The number printed is the code's own value, not the condition's: an errno code absent from
    // the table, say 1234 in the generic category, gives "error del sistema 1234".
    return "error del sistema " + std::to_string(ec.value());
  }
  // A code that is no errno condition comes from a system with codes of its own (Windows), which
  // words them in the language of its user.
  return ec.message();
}

std::string ErrnoText(int code) {
  // Tagged as generic, an errno value always takes the table or the number, never message():
  // ErrnoText(ENOENT) gives "no existe el archivo o la carpeta".
  return SystemErrorText(std::error_code(code, std::generic_category()));
}

} // namespace corvanto
