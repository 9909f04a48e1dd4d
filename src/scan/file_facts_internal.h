// The facts of one file (file_facts.h) as the scan's readers use them: each reader that finds them
// on a file it opened takes them instead of reading the bytes.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "scan/extended_internal.h"
#include "scan/file_facts.h"
#include "scan/storage_lists.h"

namespace corvanto {

// One list the scan reads of a registry file in .storage: the file, the list and its members.
struct StorageListReading {
  std::string_view File;
  std::string_view ListKey;
  std::vector<std::string_view> Members;
};

// The config entries and the entities, as the scan's stages read them.
const StorageListReading& configEntriesReading();
const StorageListReading& entityRegistryReading();

// A registry list, with the list and members it was read for.
struct LearnedList {
  std::string ListKey;
  std::vector<std::string> Members;
  Result<StorageList> List;
};

struct FileFacts {
  std::optional<JSInspection> Script; // a card script's digest and element names
  std::optional<LearnedList> List;    // a registry's records
  // The resources a dashboard names; nothing inside when the file could not be read as JSON.
  std::optional<std::optional<std::set<std::string>>> Dashboard;
};

// The list of `facts` when it was read for `listKey` and `members`; null otherwise.
const Result<StorageList>* learnedList(const FileFacts* facts, std::string_view listKey,
                                       const std::vector<std::string_view>& members);

} // namespace corvanto
