// The folder source of the scan and the helpers every source shares.
#include "scan/config_source.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "base/file_io.h"
#include "base/final_path.h"

namespace corvanto {

namespace {

// What a whole-file read asks beyond the size a file had when opened: the end of a file read as
// zero bytes long (pseudo files) or one that grew, in pieces of this size.
constexpr std::size_t kExtraPieceBytes = 64 * 1024;

Result<SourceFile> openFromFolder(const std::string& path) {
  Result<InputFile> opened = OpenRegularFile(path);
  if (Failed(opened.Err)) return {{}, opened.Err};
  auto size = opened.Value.size();
  if (Failed(size.Err)) return {{}, size.Err};
  // Shared by the two functions; closed when the last copy of them goes.
  auto file = std::make_shared<InputFile>(std::move(opened.Value));
  SourceFile f;
  f.Size = size.Value;
  f.Read = [file](char* buf, std::size_t n) { return file->read(buf, n); };
  f.Seek = [file](std::uint64_t offset) { return file->seek(offset); };
  return {std::move(f), {}};
}

ConfigSource makeFolderSource() {
  ConfigSource s;
  s.Examine = [](const std::string& path) { return ExaminePath(path); };
  s.List = [](const std::string& dir) { return ListDir(dir); };
  s.Walk = [](const std::string& start, const WalkVisitor& visit, const WalkTrouble& trouble,
              const WalkOptions& options) { WalkTree(start, visit, trouble, options); };
  s.Open = openFromFolder;
  s.FinalPath = FinalPathOf;
  return s;
}

} // namespace

const ConfigSource& FolderSource() {
  static const ConfigSource source = makeFolderSource();
  return source;
}

void ExpectReads(const ConfigSource& source, const ReadHint& hint) {
  if (source.Expect) source.Expect(hint);
}

bool SourceFileExists(const ConfigSource& source, const std::string& path) {
  return source.Examine(path) == PathKind::File;
}

bool SourceDirExists(const ConfigSource& source, const std::string& path) {
  return source.Examine(path) == PathKind::Directory;
}

Result<std::string> ReadSourceBounded(const ConfigSource& source, const std::string& path,
                                      std::uint64_t limit) {
  Result<SourceFile> f = source.Open(path);
  if (Failed(f.Err)) return {{}, f.Err};
  const auto tooLarge = [] {
    return MakeError(ErrKind::TooLarge, "el archivo supera el tamaño permitido");
  };
  if (f.Value.Size > limit) return {{}, tooLarge()};
  if (f.Value.Held) return {std::string(*f.Value.Held), {}};
  // Read straight into the result at the size the file had when opened, all of it asked at once
  // (on a share each read is a round trip). What comes beyond it (a file that grew, a pseudo file
  // that reads as zero bytes long) is read in pieces and refused past the limit.
  std::string out(static_cast<std::size_t>(f.Value.Size), '\0');
  std::size_t filled = 0;
  std::array<char, kExtraPieceBytes> more;
  while (true) {
    const bool beyond = filled == out.size();
    char* into = beyond ? more.data() : out.data() + filled;
    const std::size_t room = beyond ? more.size() : out.size() - filled;
    auto [got, err] = f.Value.Read(into, room);
    if (Failed(err)) return {{}, err};
    if (got == 0) {
      out.resize(filled);
      return {std::move(out), {}};
    }
    if (beyond) out.append(more.data(), got);
    filled += got;
    if (filled > limit) return {{}, tooLarge()};
  }
}

} // namespace corvanto
