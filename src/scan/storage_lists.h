// The records of one list of a storage file (the entities of the entity registry, the entries
// of the config entries), read as the text streams by, keeping only the members asked for. The
// registry is the largest file of a configuration folder; building its whole tree only to read
// four members of each entity cost most of the scan's time and memory.
//
// The result is exactly what the tree reader and its accessors give (json_access.h):
//   for (const boost::json::object* o : entries(readObj(path, source).Value, listKey))
//     for each name: str(o->if_contains(name)), isDisabled(o->if_contains(name))
// that is: the list is member `listKey` of the object under `data` when the top level has a
// `data` member (whatever its kind), else of the top level itself; a repeated member takes its
// later value; a list that is an object gives its member values in the order of each name's last
// occurrence; elements that are not objects are skipped; strings have invalid UTF-8 repaired.
// The file is read by the same bounded reader, so sizes, parse errors and their byte positions,
// and the records' absence on any error are the tree reader's too.
//
// Example:
//   auto [list, err] = readStorageList(path, "entities", {"entity_id", "platform"});
//   for (std::size_t r = 0; r < list.records(); ++r)
//     use(list.field(r, 0).Text, list.field(r, 1).Text);
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "scan/config_source.h"

namespace corvanto {

// What the inventory reads of one member of a record.
struct ListField {
  std::string Text; // the value when it is a string, else ""
  bool Set = false; // false for a missing member, null, false and ""; true for anything else
};

// The records of a list, `Width` fields each (one per member name asked for, in that order).
struct StorageList {
  std::size_t Width = 0;
  std::vector<ListField> Fields; // the records one after another

  std::size_t records() const { return Width == 0 ? 0 : Fields.size() / Width; }
  const ListField& field(std::size_t record, std::size_t i) const {
    return Fields[record * Width + i];
  }
  ListField& field(std::size_t record, std::size_t i) { return Fields[record * Width + i]; }
};

// Reads the file at `path` through `source` (errors as readObj's; on error the list is empty).
Result<StorageList> readStorageList(const std::string& path, std::string_view listKey,
                                    const std::vector<std::string_view>& members,
                                    const ConfigSource& source);

// The same from a text held whole (no byte-order mark handling), as ParseJson reads it.
Result<StorageList> parseStorageList(std::string_view text, std::string_view listKey,
                                     const std::vector<std::string_view>& members);

} // namespace corvanto
