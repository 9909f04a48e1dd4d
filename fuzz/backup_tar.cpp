// The backup readers on arbitrary bytes: the tar reader alone, then the whole outer walk (tar,
// gzip, inner tar) without a key, then the scan over the tree it gave. Properties: no crash, no
// member yields more data than its size, only files carry a size, every kept part of a file is
// its tail within the cap, and the scan of any tree (link loops included) ends.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "backup/backup.h"
#include "backup/backup_source.h"
#include "backup/tar_reader.h"
#include "fuzz_support.h"
#include "scan/scan.h"

namespace {

using namespace corvanto;
using corvanto::fuzz::check;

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

ByteReader memoryReader(const std::string& bytes, std::size_t& pos) {
  return [&bytes, &pos](char* buf, std::size_t n) -> Result<std::size_t> {
    const std::size_t count = std::min(n, bytes.size() - pos);
    if (count > 0) std::memcpy(buf, bytes.data() + pos, count);
    pos += count;
    return {count, {}};
  };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  std::size_t pos = 0;
  Error err =
      ReadTar(memoryReader(bytes, pos), [](const TarEntry& entry, const ByteReader& member) {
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
  BackupOptions options;
  options.MaxFileBytes = 4096;
  options.Keep = ScanKeepBytes;
  auto [tree, treeErr] = ReadBackupStream(memoryReader(bytes, outerPos), options);
  check(!Failed(treeErr) || !treeErr.Message.empty(), "backup failure without a message");
  if (Failed(treeErr)) return 0;
  for (const auto& [rel, entry] : tree.Entries) {
    check(cleanRelative(rel), "entry outside the configuration folder", rel);
    check(rel.size() <= options.MaxPathBytes, "path longer than the bound", rel);
    if (entry.Kind != EntryKind::File) {
      check(entry.bytes().empty(), "bytes kept for a non-file", rel);
      continue;
    }
    check(entry.KeptFrom + entry.bytes().size() == entry.Size, "kept bytes are not the tail", rel);
    check(entry.bytes().size() <= options.MaxFileBytes, "kept file over the cap", rel);
    check(entry.Kept == (entry.KeptFrom == 0), "whole-file mark disagrees", rel);
  }
  const std::string root = "copia";
  const ConfigSource source =
      BackupConfigSource(std::make_shared<const BackupTree>(std::move(tree)), root);
  (void)Scan(source, root);
  return 0;
}
