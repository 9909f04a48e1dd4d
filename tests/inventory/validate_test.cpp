// Vetting of a before-inventory: refusals in order, the digest of the accepted bytes, and files
// that change while they are read.
#include <gtest/gtest.h>

#include <functional>

#include "inventory/inventory.h"
#include "inventory/validate_internal.h"
#include "support/config_dir.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>

#endif

namespace corvanto {

using testing_support::ConfigDir;

namespace {

const char* kComplete = "{\"schema\": 4, \"storage_visible\": true, \"components\": {}, "
                        "\"config_entries\": {}, \"entities\": {}, \"plugins\": {}, "
                        "\"resources\": []}\n";
const char* kNotInventory = "el archivo no es un inventario legible o supera el límite permitido";
const char* kUnreadable = "no se puede leer el archivo seleccionado";
const char* kDamaged = "el archivo JSON está dañado o incompleto; selecciona otro inventario";
const char* kChanged = "el archivo cambió durante la lectura; selecciónalo de nuevo";

TEST(ValidateInventoryFile, AcceptedFileYieldsInventoryAndDigestOfItsExactBytes) {
  ConfigDir dir;
  // The byte-order mark is skipped for parsing but counted in the digest.
  dir.put("antes.json", std::string("\xEF\xBB\xBF") + kComplete);
  auto [vetted, err] = validateInventoryFile(dir.path("antes.json"));
  ASSERT_FALSE(Failed(err)) << err.Message;
  // Computed with sha256sum over the same bytes.
  EXPECT_EQ(vetted.Digest, "d0a1bd470402d3212f7f0c379c7dddd4de63f2252a82ab5b4cba21d68364c863");
  EXPECT_EQ(vetted.Inventory.Schema, 4);
  EXPECT_TRUE(vetted.Inventory.StorageVisible);
}

TEST(ValidateInventoryFile, RefusalsBeforeAndWhileLoading) {
  ConfigDir dir;
  dir.mkdirs("carpeta")
      .putSized("big.json", 33554433)
      .put("empty.json", "")
      .put("cut.json", "{\"schema\": 4, \"components\": {")
      .put("schema9.json", "{\"schema\": 9}")
      .put("errors.json", "{\"schema\": 4, \"storage_visible\": true, \"components\": {}, "
                          "\"config_entries\": {}, \"entities\": {}, \"plugins\": {}, "
                          "\"resources\": [], \"read_errors\": [\"x\"]}")
      .put("null.json", "null")
      .put("array.json", "[]");
  const struct {
    const char* rel;
    std::string message;
  } cases[] = {
      {"carpeta", kNotInventory},
      {"big.json", kNotInventory},
      {"missing.json", kUnreadable},
      {"empty.json", kDamaged},
      {"cut.json", kDamaged},
      {"schema9.json", "el archivo no contiene un formato de inventario compatible (esquema 9)"},
      {"errors.json", "captura incompleta: contiene errores de lectura"},
      {"null.json", "el archivo no contiene un formato de inventario compatible (esquema 0)"},
  };
  for (const auto& c : cases) {
    auto [vetted, err] = validateInventoryFile(dir.path(c.rel));
    EXPECT_EQ(err.Message, c.message) << c.rel;
    EXPECT_TRUE(vetted.Digest.empty()) << c.rel;
  }
  const Error typeErr = validateInventoryFile(dir.path("array.json")).Err;
  EXPECT_EQ(typeErr.Message.rfind("tipo de dato no válido", 0), 0u) << typeErr.Message;
}

#ifndef _WIN32
TEST(ValidateInventoryFile, FifoIsRefusedWithoutBlocking) {
  ConfigDir dir;
  const std::string fifo = dir.path("antes_20261105_102030_000000000.json");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(validateInventoryFile(fifo).Err.Message, kNotInventory);
}
#endif

// The one read is checked against the file as it stands once read: bytes written meanwhile may mix
// two versions of the file, which no capture ever was.
TEST(ValidateInventoryFile, FileWrittenWhileItIsReadIsRefused) {
  std::string other = kComplete;
  other.insert(1, "\"core_version\": \"2026.10.1\", ");
  const struct {
    const char* name;
    std::function<void(ConfigDir&)> write;
  } cases[] = {
      {"rewritten with another inventory", [&](ConfigDir& d) { d.put("antes.json", other); }},
      {"emptied", [](ConfigDir& d) { d.put("antes.json", ""); }},
      {"grown past the limit", [](ConfigDir& d) { d.putSized("antes.json", 33554433); }},
  };
  for (const auto& c : cases) {
    ConfigDir dir;
    dir.put("antes.json", kComplete);
    auto [vetted, err] = vetInventoryFile(dir.path("antes.json"), [&] { c.write(dir); });
    EXPECT_EQ(err.Message, kChanged) << c.name;
    EXPECT_TRUE(vetted.Digest.empty()) << c.name;
  }
}

#ifndef _WIN32
// A rewrite of the same size whose write time is set back still changes the file's change time,
// which no program can set.
TEST(ValidateInventoryFile, RewriteWithItsWriteTimeSetBackIsStillSeen) {
  ConfigDir dir;
  std::string same = kComplete;
  same.replace(same.find("{}"), 2, "{ }");
  same.erase(same.size() - 1); // the same size as kComplete
  ASSERT_EQ(same.size(), std::string(kComplete).size());
  dir.put("antes.json", kComplete);
  const std::string path = dir.path("antes.json");
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  auto [vetted, err] = vetInventoryFile(path, [&] {
    dir.put("antes.json", same);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  });
  EXPECT_EQ(err.Message, kChanged);
}
#endif

} // namespace

} // namespace corvanto
