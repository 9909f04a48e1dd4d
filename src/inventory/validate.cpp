// Vetting of a before-inventory the user named: kind and size before reading, then one read whose
// bytes are hashed and loaded, refused when the file was written while it was read.
#include <filesystem>

#include "base/file_io.h"
#include "base/sha256.h"
#include "base/utf8.h"
#include "inventory/inventory.h"
#include "inventory/json_access.h"
#include "inventory/validate_internal.h"

namespace corvanto {

namespace {

// The same bound as the JSON reader: an inventory never needs more.
constexpr std::uint64_t kMaxInventoryBytes = kMaxJsonBytes;

Result<VettedInventory> refuse(const char* text) {
  return {{}, MakeError(ErrKind::Refused, text)};
}

} // namespace

Result<VettedInventory> vetInventoryFile(const std::string& path,
                                         const std::function<void()>& afterRead) {
  const std::filesystem::path p = PathFromUtf8(path);
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(p, ec);
  if (ec || !std::filesystem::exists(st)) return refuse("no se puede leer el archivo seleccionado");
  if (!std::filesystem::is_regular_file(st)) {
    return refuse("el archivo no es un inventario legible o supera el límite permitido");
  }
  const std::uintmax_t size = std::filesystem::file_size(p, ec);
  if (ec) return refuse("no se puede leer el archivo seleccionado");
  if (size > kMaxInventoryBytes) {
    return refuse("el archivo no es un inventario legible o supera el límite permitido");
  }

  // One read: the bytes hashed are the bytes loaded, so the digest always names the inventory
  // that was compared, however the file changes around the read.
  auto [file, openErr] = OpenRegularFile(path);
  if (Failed(openErr)) return refuse("no se puede leer el archivo seleccionado");
  const Result<FileVersion> opened = file.version();
  auto [bytes, readErr] = ReadAllBounded(file, kMaxInventoryBytes);
  if (readErr.Kind == ErrKind::TooLarge) return refuse("el archivo supera el tamaño permitido");
  if (Failed(readErr)) return refuse("no se puede leer el archivo seleccionado");
  if (afterRead) afterRead();
  // Bytes read while another program wrote them may mix two versions of the file: a mixture is
  // no capture that ever existed, even when it parses.
  const Result<FileVersion> read = file.version();
  file.close();
  if (Failed(opened.Err) || Failed(read.Err)) {
    return refuse("no se puede comprobar el archivo seleccionado");
  }
  if (!(opened.Value == read.Value) || read.Value.Size != bytes.size()) {
    return refuse("el archivo cambió durante la lectura; selecciónalo de nuevo");
  }

  std::string digest = Sha256Hex(bytes);
  // An empty digest means the platform's hash failed: the baseline could not be named then.
  if (digest.empty()) return refuse("no se puede comprobar el archivo seleccionado");
  auto [inventory, loadErr] = LoadSnapshotBytes(bytes);
  if (loadErr.Kind == ErrKind::BadJSON) {
    return refuse("el archivo JSON está dañado o incompleto; selecciona otro inventario");
  }
  if (Failed(loadErr)) return {{}, loadErr};
  return {{std::move(inventory), std::move(digest)}, {}};
}

Result<VettedInventory> validateInventoryFile(const std::string& path) {
  return vetInventoryFile(path, {});
}

} // namespace corvanto
