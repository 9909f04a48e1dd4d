// Learning a file's facts by running the scan's own readers over its bytes.
#include "scan/file_facts_internal.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "base/ascii.h"
#include "inventory/json_access.h"

namespace corvanto {
namespace {

// The kind picks which of the scan's readers LearnFileFacts runs; None means the scan reads the
// file's bytes itself.
enum class LearnedKind { None, Script, List, Dashboard };

// Matches a file name under .storage/ against the two registry readings. A name matching neither
// gives null, and kindOf then treats the file as no list.
const StorageListReading* readingOf(std::string_view storageName) {
  for (const StorageListReading* r : {&configEntriesReading(), &entityRegistryReading()})
    if (r->File == storageName) return r;
  return nullptr;
}

// Decides by path and size alone. For example, ".storage/sub/x" gives None because of its second
// '/', "www/Card.JS" gives Script because the extension is compared lower-cased, and an empty
// script gives None.
LearnedKind kindOf(std::string_view rel, std::uint64_t size) {
  constexpr std::string_view storage = ".storage/";
  if (rel.starts_with(storage)) {
    const std::string_view name = rel.substr(storage.size());
    if (name.find('/') != std::string_view::npos || size > kMaxJsonBytes) return LearnedKind::None;
    if (readingOf(name) != nullptr) return LearnedKind::List;
    if (isDashboardStorageName(name)) return LearnedKind::Dashboard;
    return LearnedKind::None;
  }
  if (rel.starts_with("www/") && LowerAscii(rel).ends_with(".js") && size > 0 &&
      size <= kMaxScriptBytes)
    return LearnedKind::Script;
  return LearnedKind::None;
}

// A source whose every file is the one `read` gives, of `size` bytes: the readers run over it as
// over any file they open.
ConfigSource passingSource(std::uint64_t size, const FactsReader& read) {
  ConfigSource s;
  // Every path examines as a file and nothing lists or walks, so the readers go straight to Open.
  s.Examine = [](const std::string&) { return PathKind::File; };
  s.List = [](const std::string&) { return std::nullopt; };
  s.Walk = [](const std::string&, const WalkVisitor&, const WalkTrouble&, const WalkOptions&) {};
  // Captures `read` by reference, so the source is only good while the caller's reader lives,
  // which holds within LearnFileFacts. Seek always fails because the bytes pass only once.
  s.Open = [size, &read](const std::string&) -> Result<SourceFile> {
    SourceFile f;
    f.Size = size;
    f.Read = read;
    f.Seek = [](std::uint64_t) {
      return MakeError(ErrKind::System, "el archivo se lee una sola vez, de principio a fin");
    };
    return {std::move(f), {}};
  };
  return s;
}

// Counts each string object plus its allocated capacity, not its length.
std::uint64_t textsBytes(const std::vector<std::string>& texts) {
  std::uint64_t total = 0;
  for (const std::string& t : texts)
    total += sizeof(std::string) + t.capacity();
  return total;
}

} // namespace

const StorageListReading& configEntriesReading() {
  static const StorageListReading r{
      "core.config_entries", "entries", {"entry_id", "domain", "title", "disabled_by"}};
  return r;
}

const StorageListReading& entityRegistryReading() {
  static const StorageListReading r{
      "core.entity_registry", "entities", {"entity_id", "platform", "disabled_by", "unique_id"}};
  return r;
}

// Gives the list only when it was learned for the same key and the same members in the same order.
// Any other request, or null facts, gets null, and the caller reads the file itself.
const Result<StorageList>* learnedList(const FileFacts* facts, std::string_view listKey,
                                       const std::vector<std::string_view>& members) {
  if (facts == nullptr || !facts->List || facts->List->ListKey != listKey) return nullptr;
  const std::vector<std::string>& learned = facts->List->Members;
  if (!std::equal(learned.begin(), learned.end(), members.begin(), members.end())) return nullptr;
  return &facts->List->List;
}

bool ScanLearnsFacts(std::string_view rel, std::uint64_t size) {
  return kindOf(rel, size) != LearnedKind::None;
}

std::shared_ptr<const FileFacts> LearnFileFacts(std::string_view rel, std::uint64_t size,
                                                const FactsReader& read) {
  const LearnedKind kind = kindOf(rel, size);
  // Uses the same test as ScanLearnsFacts, so the result is null exactly when that returns false.
  if (kind == LearnedKind::None) return nullptr;
  const ConfigSource source = passingSource(size, read);
  const std::string path(rel);
  auto facts = std::make_shared<FileFacts>();
  switch (kind) {
  case LearnedKind::Script:
    facts->Script = readJSInspection(path, source);
    break;
  case LearnedKind::List: {
    // Skips ".storage/". kindOf already found a matching reading with no further '/', so the
    // pointer is not null.
    const StorageListReading& reading = *readingOf(rel.substr(rel.find('/') + 1));
    // Keeps the key and members as owned strings so that learnedList can later check which reading
    // produced the list.
    facts->List = LearnedList{std::string(reading.ListKey),
                              {reading.Members.begin(), reading.Members.end()},
                              readStorageList(path, reading.ListKey, reading.Members, source)};
    break;
  }
  case LearnedKind::Dashboard:
    facts->Dashboard = dashboardReferences(path, source);
    break;
  case LearnedKind::None:
    break;
  }
  return facts;
}

std::uint64_t FileFactsBytes(const FileFacts& facts) {
  std::uint64_t total = sizeof facts;
  if (facts.Script) {
    total += facts.Script->FileHash.capacity() + textsBytes(facts.Script->ElementNames) +
             textsBytes(facts.Script->Guarded);
  }
  if (facts.List) {
    for (const ListField& f : facts.List->List.Value.Fields)
      total += sizeof f + f.Text.capacity();
  }
  // Counts only when the outer optional is set and the inner one holds a set; an unreadable
  // dashboard adds nothing.
  if (facts.Dashboard && *facts.Dashboard) {
    // A set node holds its text beside three links and a colour.
    for (const std::string& t : **facts.Dashboard)
      total += sizeof(std::string) + t.capacity() + 32;
  }
  return total;
}

} // namespace corvanto
