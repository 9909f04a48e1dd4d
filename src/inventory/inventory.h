// Public operations of the inventory area: writing, loading and vetting inventory files (the scan
// that makes an inventory is the layer above, scan/scan.h).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "inventory/snapshot.h"

namespace corvanto {

// The inventory file text: UTF-8, sorted maps, two-space layout, final line feed.
std::string InventoryText(const Snapshot& s);

// The same text handed to `sink` in pieces as it is written, never held whole; false when the
// sink refused a piece (nothing more is handed to it then).
bool WriteInventory(const Snapshot& s, const std::function<bool(std::string_view piece)>& sink);

// Whether a repair issue of the store names the repository, by full name or by removed id (the
// scan keeps such repositories; the analysis matches removed ones against the repairs).
bool repositoryInRepairs(const Repository& r, const std::vector<Repair>& repairs);

class JsonWriter;
// One repository record as the inventory file writes it (reports list the same records).
void WriteRepositoryJSON(JsonWriter& w, const Repository& r);

// Writes the inventory text of `s` to a new file at `path`, in pieces as it is made. A file this
// call created but could not complete is removed.
Error SaveSnapshot(const std::string& path, const Snapshot& s);

// Reads and checks an inventory file (schemas 1 to 4); on error the value must not be used.
Result<Snapshot> LoadSnapshot(const std::string& path);

// The same load without the completeness checks (storage visible, essential members present, no
// read errors), for an inventory of the current state; reading, type and schema errors remain.
Result<Snapshot> LoadSnapshotUnchecked(const std::string& path);

// LoadSnapshot of the bytes of an inventory file already read: the same bound, byte-order-mark
// rule, parse and checks, with the same errors.
Result<Snapshot> LoadSnapshotBytes(std::string_view bytes);

// Whether inventory text would pass LoadSnapshot once saved: the same size bound, parse and
// checks, so a capture can refuse to report success for a file the audit would later refuse.
// The error is LoadSnapshot's (ErrKind::TooLarge for the size bound).
Error CheckSnapshotText(std::string_view text);

// A vetted before-inventory and the SHA-256 of the bytes that were accepted.
struct VettedInventory {
  Snapshot Inventory;
  std::string Digest;
};

// Vets a before-inventory the user named: kind and size, then one read whose bytes are both
// hashed and loaded (so the digest is always that of the inventory loaded), refused when the
// file was written while it was read. Every refusal carries the message the user sees.
Result<VettedInventory> validateInventoryFile(const std::string& path);

} // namespace corvanto
