// Loading and vetting an inventory file: a loadable inventory saved and loaded again gives the
// identical text, the text is valid UTF-8, and a vetted inventory is exactly the checked load of
// the same bytes with their digest.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/sha256.h"
#include "base/utf8.h"
#include "fuzz_support.h"
#include "inventory/inventory.h"

namespace corvanto::fuzz {

int testOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = scratchFile(0, bytes);

  const Result<Snapshot> unchecked = LoadSnapshotUnchecked(path);
  const Result<Snapshot> checked = LoadSnapshot(path);
  check(Failed(unchecked.Err) <= Failed(checked.Err), "the checked load accepts more",
        unchecked.Err.Message);
  if (Failed(unchecked.Err)) return 0;

  const std::string text = InventoryText(unchecked.Value);
  check(IsValidUtf8(text), "the inventory text is not valid UTF-8", text);
  const Result<Snapshot> again = LoadSnapshotUnchecked(scratchFile(1, text));
  check(!Failed(again.Err), "a saved inventory does not load", again.Err.Message + "\n" + text);
  check(InventoryText(again.Value) == text, "a saved inventory loads differently", text);

  const Result<VettedInventory> vetted = validateInventoryFile(path);
  check(Failed(vetted.Err) == Failed(checked.Err), "vetting and the checked load disagree",
        vetted.Err.Message + " | " + checked.Err.Message);
  if (Failed(vetted.Err)) return 0;
  check(InventoryText(vetted.Value.Inventory) == InventoryText(checked.Value),
        "the vetted inventory is not the checked load");
  check(vetted.Value.Digest == Sha256Hex(bytes), "the digest is not that of the bytes");
  return 0;
}

} // namespace corvanto::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return corvanto::fuzz::testOneInput(data, size);
}
