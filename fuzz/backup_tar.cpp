// The backup readers on arbitrary bytes: the tar reader alone, then the whole outer walk (tar,
// gzip, inner tar) without a key. Properties: no crash, no member yields more data than its size,
// only files carry a size, and every kept file holds exactly its size within the cap.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "backup/backup.h"
#include "backup/tar_reader.h"

namespace {

using namespace corvanto;

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
  }
}

// A relative path of plain elements: none empty, "." or "..".
bool cleanRelative(const std::string& rel) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = rel.find('/', start);
    const std::string part = rel.substr(start, slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

corvanto::ByteReader memoryReader(const std::string& bytes, std::size_t& pos) {
  return [&bytes, &pos](char* buf, std::size_t n) -> corvanto::Result<std::size_t> {
    const std::size_t count = std::min(n, bytes.size() - pos);
    std::memcpy(buf, bytes.data() + pos, count);
    pos += count;
    return {count, {}};
  };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  std::size_t pos = 0;
  Error err = corvanto::ReadTar(memoryReader(bytes, pos), [](const corvanto::TarEntry& entry,
                                                             const corvanto::ByteReader& member) {
    check(!entry.Name.empty(), "member without a name");
    check(entry.Kind == EntryKind::File || entry.Size == 0, "size on a non-file");
    std::uint64_t total = 0;
    char buf[4096];
    for (;;) {
      auto [n, readErr] = member(buf, sizeof buf);
      if (Failed(readErr)) return readErr;
      if (n == 0) break;
      total += n;
      check(total <= entry.Size, "more data than the member's size");
    }
    return Error{};
  });
  check(!Failed(err) || !err.Message.empty(), "failure without a message");

  std::size_t outerPos = 0;
  corvanto::BackupOptions options;
  options.MaxFileBytes = 4096;
  auto [tree, treeErr] = corvanto::ReadBackupStream(memoryReader(bytes, outerPos), options);
  if (!Failed(treeErr)) {
    for (const auto& [rel, entry] : tree.Entries) {
      check(cleanRelative(rel), "entry outside the configuration folder");
      if (entry.Kept) {
        check(entry.Bytes.size() == entry.Size, "kept bytes differ from the size");
        check(entry.Size <= options.MaxFileBytes, "kept file over the cap");
      }
    }
  }
  return 0;
}
