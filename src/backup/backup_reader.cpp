// The outer archive walk: find the configuration archive, open it, and keep its data/ tree.
#include "backup/backup.h"

#include <algorithm>
#include <optional>

#include "backup/reader_thread.h"
#include "backup/tar_reader.h"
#include "base/file_io.h"
#include "inventory/json_access.h"

namespace corvanto {
namespace {

constexpr std::uint64_t kMaxBackupJsonBytes = 1024 * 1024; // a description, never large

// Member names without "./" and "/" at the start, empty and "." elements dropped; nullopt when an
// element is "..".
std::optional<std::string> cleanMemberName(std::string_view name) {
  std::string out;
  while (!name.empty()) {
    const auto slash = name.find('/');
    const std::string_view part = name.substr(0, slash);
    name = slash == std::string_view::npos ? std::string_view() : name.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") return std::nullopt;
    if (!out.empty()) out += '/';
    out.append(part);
  }
  return out;
}

bool isConfigArchive(std::string_view clean) {
  return clean == "homeassistant.tar.gz" || clean == "homeassistant.tar";
}

// Reads a member whole after checking its size against `limit`.
Result<std::string> readWhole(const ByteReader& data, std::uint64_t size) {
  std::string bytes(static_cast<std::size_t>(size), '\0');
  auto [got, err] = ReadFull(data, bytes.data(), bytes.size());
  if (Failed(err)) return {{}, err};
  if (got != bytes.size()) return {{}, DamagedBackup("archivo tar cortado")};
  return {std::move(bytes), {}};
}

struct TreeBuilder {
  TreeBuilder(const BackupOptions& options, BackupTree& tree) : Options(options), Tree(tree) {}

  const BackupOptions& Options;
  BackupTree& Tree;
  std::uint64_t KeptBytes = 0;
  std::uint64_t PathBytes = 0; // of every entry's path: what the map's keys cost

  BackupEntry& slot(std::string rel) {
    const auto [it, added] = Tree.Entries.try_emplace(std::move(rel));
    if (added) PathBytes += it->first.size();
    return it->second;
  }

  // Parents a member names are folders, whatever an earlier member said they were.
  void addParents(const std::string& rel) {
    for (auto slash = rel.find('/'); slash != std::string::npos; slash = rel.find('/', slash + 1)) {
      auto& parent = slot(rel.substr(0, slash));
      if (parent.Kind == EntryKind::Directory) continue;
      release(parent);
      parent = BackupEntry{};
      parent.Kind = EntryKind::Directory;
    }
  }

  // Stops counting the bytes of an entry about to be replaced, unless a hard link still holds
  // them.
  void release(const BackupEntry& entry) {
    if (entry.Data && entry.Data.use_count() == 1) KeptBytes -= entry.Data->size();
    if (entry.Facts && entry.Facts.use_count() == 1) KeptBytes -= FileFactsBytes(*entry.Facts);
  }

  Error tooMany() const {
    return MakeError(ErrKind::TooLarge, "la copia de seguridad tiene demasiados archivos de "
                                        "configuración para leerlos en memoria");
  }

  Error tooMuch() const {
    return MakeError(ErrKind::TooLarge, "la copia de seguridad tiene demasiados datos de "
                                        "configuración para leerlos en memoria");
  }

  Error add(const TarEntry& entry, const ByteReader& data) {
    const auto clean = cleanMemberName(entry.Name);
    if (!clean) return {};
    if (*clean == "homeassistant.json") {
      Tree.Supervisor = true;
      return {};
    }
    const auto rel = ConfigRelativePath(*clean);
    if (!rel || rel->empty()) return {};
    if (Tree.Entries.size() >= Options.MaxEntries || PathBytes > Options.MaxTreePathBytes) {
      return tooMany();
    }
    // A path this long is held by no folder a scan could read: the member is left out, but the
    // folders on its way that fit stay, so a walk meets the cut where a walk of the folder would.
    if (rel->size() > Options.MaxPathBytes) {
      const auto cut = rel->rfind('/', Options.MaxPathBytes);
      if (cut != std::string::npos) addParents(rel->substr(0, cut + 1));
      return {};
    }
    BackupEntry item;
    item.Kind = entry.Kind;
    if (entry.Kind == EntryKind::Link && entry.HardLink) {
      // A hard link is the same file as an earlier member: it reads like that file.
      const auto target = cleanMemberName(entry.LinkTarget);
      const auto targetRel = target ? ConfigRelativePath(*target) : std::nullopt;
      const auto found = targetRel ? Tree.Entries.find(*targetRel) : Tree.Entries.end();
      if (found == Tree.Entries.end() || found->second.Kind != EntryKind::File) {
        item.Kind = EntryKind::Other; // a link we cannot resolve reads as nothing
      } else {
        item = found->second; // the same bytes, held once
      }
    } else if (entry.Kind == EntryKind::Link) {
      item.LinkTarget = entry.LinkTarget;
    } else if (entry.Kind == EntryKind::File && Options.Learns && Options.Learn &&
               Options.Learns(*rel, entry.Size)) {
      item.Size = entry.Size;
      item.KeptFrom = entry.Size; // none of its bytes
      // What the readers leave unread, or fail to read, is skipped by the tar walk, which tells a
      // broken stream as damage.
      item.Facts = Options.Learn(*rel, entry.Size, data);
      const std::uint64_t factsBytes = item.Facts ? FileFactsBytes(*item.Facts) : 0;
      if (KeptBytes + factsBytes > Options.MaxTotalBytes) return tooMuch();
      KeptBytes += factsBytes;
    } else if (entry.Kind == EntryKind::File) {
      item.Size = entry.Size;
      std::uint64_t keep = Options.Keep ? Options.Keep(*rel, entry.Size) : entry.Size;
      keep = std::min(keep, entry.Size);
      if (keep > Options.MaxFileBytes) keep = 0;
      if (KeptBytes + keep > Options.MaxTotalBytes) return tooMuch();
      // The part before the kept tail streams past; only the tail is ever held.
      auto [skipped, skipErr] = SkipBytes(data, entry.Size - keep);
      if (Failed(skipErr)) return skipErr;
      if (skipped != entry.Size - keep) return DamagedBackup("archivo tar cortado");
      auto [bytes, err] = readWhole(data, keep);
      if (Failed(err)) return err;
      item.setBytes(std::move(bytes));
      item.KeptFrom = entry.Size - keep;
      item.Kept = item.KeptFrom == 0;
      KeptBytes += keep;
    }
    addParents(*rel);
    auto& own = slot(*rel);
    release(own); // a later member replaces an earlier one
    if (item.Kind == EntryKind::Directory && own.Kind == EntryKind::Directory) return {};
    own = std::move(item);
    return {};
  }
};

} // namespace

std::optional<std::string> ConfigRelativePath(std::string_view member) {
  const auto clean = cleanMemberName(member);
  if (!clean) return std::nullopt;
  if (*clean == "data") return std::string();
  if (clean->rfind("data/", 0) != 0) return std::nullopt;
  return clean->substr(5);
}

namespace {

// Whether backup.json declares the backup protected; nothing when it does not say.
std::optional<bool> declaredProtected(std::string_view backupJson) {
  auto [doc, err] = ParseJson(backupJson);
  if (Failed(err)) return std::nullopt;
  const boost::json::value* value = objMap(doc).if_contains("protected");
  if (value == nullptr || !value->is_bool()) return std::nullopt;
  return value->get_bool();
}

bool isKeyError(const Error& e) {
  return e.Message == kWrongKeyMessage || e.Message == kMissingKeyMessage;
}

// What reading one configuration archive gave.
struct ConfigRead {
  Result<BackupTree> Tree;
  bool TakenForV1 = false; // its bytes were taken for SecureTar v1 for want of any header
};

ConfigRead readConfigArchive(const std::string& name, const TarEntry& entry, const ByteReader& data,
                             const BackupOptions& options, std::optional<bool> declared) {
  ConfigRead read;
  auto [inner, openErr] = OpenInnerStream(data, name, options.Key, {entry.Size, declared});
  read.TakenForV1 = inner.TakenForV1;
  if (Failed(openErr)) {
    read.Tree.Err = openErr;
    return read;
  }
  BackupTree& tree = read.Tree.Value;
  tree.Encryption = inner.Encryption;
  TreeBuilder builder(options, tree);
  // Decrypting and decompressing run on a thread of their own while this one walks the tar and
  // learns the files; the thread ends before this function returns, so the outer archive is
  // never read by two threads.
  ReaderThread ahead(inner.Tar);
  const ByteReader tar = ahead.Reader();
  if (Error e = ReadTar(tar, [&](const TarEntry& innerEntry,
                                 const ByteReader& d) { return builder.add(innerEntry, d); });
      Failed(e)) {
    read.Tree = {{}, e};
    return read;
  }
  // Whatever follows the inner archive's end block (padding, or the rest of a damaged
  // stream) is drained, so a broken tail still reports as damage.
  char sink[4096];
  for (;;) {
    auto [count, err] = tar(sink, sizeof sink);
    if (Failed(err)) {
      read.Tree = {{}, err};
      return read;
    }
    if (count == 0) break;
  }
  return read;
}

} // namespace

Result<BackupTree> ReadBackupStream(const ByteReader& outer, const BackupOptions& options) {
  std::string backupJson;
  std::optional<bool> declared;
  bool foundConfig = false;
  ConfigRead config;
  Error walkErr = ReadTar(outer, [&](const TarEntry& entry, const ByteReader& data) -> Error {
    const auto clean = cleanMemberName(entry.Name);
    if (!clean || entry.Kind != EntryKind::File) return {};
    if (*clean == "backup.json" && entry.Size <= kMaxBackupJsonBytes) {
      auto [bytes, err] = readWhole(data, entry.Size);
      if (Failed(err)) return err;
      backupJson = std::move(bytes);
      declared = declaredProtected(backupJson);
      return {};
    }
    if (!isConfigArchive(*clean)) return {};
    // A later configuration archive replaces an earlier one, as a restore keeps the last; the
    // earlier one's tree is dropped before the later one is read.
    foundConfig = true;
    config = ConfigRead{};
    config = readConfigArchive(*clean, entry, data, options, declared);
    const Error& err = config.Tree.Err;
    // A wrong or missing key of a SecureTar header is final: every archive of the backup shares
    // it. Bytes merely taken for v1 wait for backup.json, which may yet say they are no archive.
    if (Failed(err) && isKeyError(err) && !(config.TakenForV1 && !declared)) return err;
    return {};
  });
  if (Failed(walkErr)) return {{}, walkErr};
  if (!foundConfig) {
    return {{},
            MakeError(ErrKind::Refused, "el archivo no contiene la configuración de Home Assistant "
                                        "(homeassistant.tar.gz)")};
  }
  if (Failed(config.Tree.Err)) {
    if (config.TakenForV1 && declared == false && isKeyError(config.Tree.Err)) {
      return {{}, NotAnArchive()};
    }
    return {{}, config.Tree.Err};
  }
  config.Tree.Value.BackupJson = std::move(backupJson);
  return std::move(config.Tree);
}

Result<BackupTree> ReadBackup(const std::string& path, const BackupOptions& options) {
  auto opened = OpenRegularFile(path);
  if (Failed(opened.Err)) return {{}, Wrap("no se puede abrir la copia de seguridad", opened.Err)};
  InputFile& file = opened.Value; // a plain name: clang before 16 cannot capture a binding
  const ByteReader outer = [&file](char* buf, std::size_t n) { return file.read(buf, n); };
  auto result = ReadBackupStream(outer, options);
  file.close();
  return result;
}

} // namespace corvanto
