// Vetting of a before-inventory the user named: kind and size before reading, the full load, and
// proof that the bytes did not change while they were read.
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
                                         const std::function<void()>& afterLoad) {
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

  // Only the digest of the first read is kept, so no two copies of the bytes are held at once.
  std::string firstDigest;
  {
    auto [first, err] = ReadFileBounded(path, kMaxInventoryBytes);
    if (err.Kind == ErrKind::TooLarge) return refuse("el archivo supera el tamaño permitido");
    if (Failed(err)) return refuse("no se puede leer el archivo seleccionado");
    firstDigest = Sha256Hex(first);
  }

  auto [inventory, loadErr] = LoadSnapshot(path);
  if (loadErr.Kind == ErrKind::BadJSON) {
    return refuse("el archivo JSON está dañado o incompleto; selecciona otro inventario");
  }
  if (Failed(loadErr)) return {{}, loadErr};
  if (afterLoad) afterLoad();

  auto [third, thirdErr] = ReadFileBounded(path, kMaxInventoryBytes);
  if (Failed(thirdErr)) return refuse("no se puede comprobar el archivo seleccionado");
  const std::string thirdDigest = Sha256Hex(third);
  // An empty digest means the platform's hash failed: nothing can be compared then.
  if (firstDigest.empty() || thirdDigest.empty()) {
    return refuse("no se puede comprobar el archivo seleccionado");
  }
  if (firstDigest != thirdDigest) {
    return refuse("el archivo cambió durante la lectura; selecciónalo de nuevo");
  }
  return {{std::move(inventory), std::move(firstDigest)}, {}};
}

Result<VettedInventory> validateInventoryFile(const std::string& path) {
  return vetInventoryFile(path, {});
}

} // namespace corvanto
