// Reads a backup file into memory the way a scan of it does (every file up to 32 MiB kept) and
// prints what it holds; the key comes from CORVANTO_BACKUP_KEY. For peak-memory and time runs.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "backup/backup.h"
#include "backup/backup_key.h"

int main(int argc, char** argv) {
  using namespace corvanto;
  if (argc != 2) {
    std::fprintf(stderr, "uso: corvanto_bench_backup COPIA\n");
    return 2;
  }
  BackupOptions options;
  options.Key = []() -> Result<std::string> {
    const char* key = std::getenv("CORVANTO_BACKUP_KEY");
    return KeyFromText(key == nullptr ? "" : key);
  };
  auto [tree, err] = ReadBackup(argv[1], options);
  if (Failed(err)) {
    std::fprintf(stderr, "%s\n", err.Message.c_str());
    return 1;
  }
  std::uint64_t kept = 0, listed = 0;
  for (const auto& [rel, e] : tree.Entries) {
    if (e.Kind != EntryKind::File) continue;
    listed += e.Size;
    if (e.Kept) kept += e.Size;
  }
  std::printf("%zu entradas, %llu bytes de archivos, %llu guardados en memoria\n",
              tree.Entries.size(), static_cast<unsigned long long>(listed),
              static_cast<unsigned long long>(kept));
  return 0;
}
