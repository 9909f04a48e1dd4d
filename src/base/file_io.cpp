// Bounded whole-file, tail and chunked reads on top of the platform's InputFile, and the one
// writer of new files on top of the platform's staged output files.
#include "base/file_io.h"

#include <algorithm>
#include <array>
#include <random>

#include "base/file_io_internal.h"
#include "base/utf8.h"

namespace corvanto {

// Ownership of the handle is the same on every platform; only close() differs.
InputFile::~InputFile() {
  close();
}

InputFile::InputFile(InputFile&& other) noexcept
    : handle_(other.handle_), openSize_(other.openSize_), position_(other.position_) {
  other.handle_ = -1;
}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = other.handle_;
    openSize_ = other.openSize_;
    position_ = other.position_;
    other.handle_ = -1;
  }
  return *this;
}

Result<std::uint64_t> InputFile::size() const {
  return {openSize_, {}};
}

Result<std::size_t> InputFile::read(char* buf, std::size_t n) {
  if (openSize_ > 0 && position_ >= openSize_) return {0, {}};
  Result<std::size_t> r = readFromSystem(buf, n);
  if (!Failed(r.Err)) position_ += r.Value;
  return r;
}

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

Error tooLarge() {
  return MakeError(ErrKind::TooLarge, "el archivo supera el tamaño permitido");
}

// Reads from the current position until end of file or until more than `limit` bytes arrived.
// Returns the TooLarge error in the second case.
Error readUpTo(InputFile& f, std::uint64_t limit, std::string& out) {
  std::array<char, kChunkBytes> buf;
  while (true) {
    const std::uint64_t room = limit + 1 - out.size();
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(room, buf.size()));
    auto [got, err] = f.read(buf.data(), want);
    if (Failed(err)) return err;
    if (got == 0) return {};
    out.append(buf.data(), got);
    if (out.size() > limit) return tooLarge();
  }
}

} // namespace

Result<std::string> ReadFileBounded(const std::string& path, std::uint64_t limit) {
  auto [f, err] = OpenRegularFile(path);
  if (Failed(err)) return {{}, err};
  return ReadAllBounded(f, limit);
}

Result<std::string> ReadAllBounded(InputFile& f, std::uint64_t limit) {
  auto [size, sizeErr] = f.size();
  if (Failed(sizeErr)) return {{}, sizeErr};
  if (size > limit) return {{}, tooLarge()};
  std::string out;
  out.reserve(static_cast<std::size_t>(size));
  if (Error e = readUpTo(f, limit, out); Failed(e)) return {{}, e};
  return {std::move(out), {}};
}

namespace {

// Attempts at a fresh temporary name before giving up: each has 48 random bits, so a second
// attempt is already a sign of a folder that refuses every name.
constexpr int kTemporaryNameAttempts = 8;
// The final name is kept in the temporary one only this far, so it stays within every file
// system's limit on one name.
constexpr std::size_t kTemporaryNameKeeps = 96;
constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kRandomDigits = 12;

// "." + the final name (clipped at a character boundary) + ".tmp-" + 12 random hexadecimal
// digits: hidden, and never the name of a saved file.
std::string temporaryName(std::string_view name, std::mt19937_64& random) {
  std::size_t keep = 0;
  while (keep < name.size()) {
    const std::size_t next = keep + DecodeUtf8(name, keep).Length;
    if (next > kTemporaryNameKeeps) break;
    keep = next;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "." + std::string(name.substr(0, keep)) + std::string(kTemporaryMark);
  std::uint64_t bits = random();
  for (std::size_t i = 0; i < kRandomDigits; ++i, bits >>= 4)
    out.push_back(kHex[bits & 0xF]);
  return out;
}

std::mt19937_64 seededRandom() {
  std::random_device device;
  const std::uint64_t seed = (static_cast<std::uint64_t>(device()) << 32) ^ device();
  return std::mt19937_64(seed);
}

} // namespace

bool IsTemporaryOutputName(std::string_view name) {
  if (name.size() < 1 + kTemporaryMark.size() + kRandomDigits || name.front() != '.') return false;
  const std::string_view tail = name.substr(name.size() - kRandomDigits);
  const std::string_view mark =
      name.substr(name.size() - kRandomDigits - kTemporaryMark.size(), kTemporaryMark.size());
  return mark == kTemporaryMark && std::all_of(tail.begin(), tail.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

StagedFile::StagedFile() = default;

StagedFile::~StagedFile() {
  if (state_ && !state_->Published) output_platform::dropTemporary(*state_);
}

StagedFile::StagedFile(StagedFile&& other) noexcept = default;

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
  if (this != &other) {
    if (state_ && !state_->Published) output_platform::dropTemporary(*state_);
    state_ = std::move(other.state_);
  }
  return *this;
}

const std::string& StagedFile::path() const {
  static const std::string kNone;
  return state_ ? state_->Path : kNone;
}

namespace {

// The folder judged through its opened handle; a refusal of the check is returned as it is.
Error judgeFolder(const StagedFile::State& state) {
  if (!state.Check) return {};
  Result<std::vector<ObjectIdentity>> chain = output_platform::folderChain(state);
  if (Failed(chain.Err)) return chain.Err;
  return state.Check(chain.Value);
}

} // namespace

Result<StagedFile> StageNewFile(const std::string& path, const FileProducer& produce,
                                const FolderCheck& check) {
  StagedFile staged;
  staged.state_ = std::make_unique<StagedFile::State>();
  StagedFile::State& state = *staged.state_;
  state.Path = path;
  state.Check = check;
  output_platform::splitPath(path, state.Folder, state.Name);
  if (state.Name.empty()) {
    return {{},
            MakeError(ErrKind::System, "no se puede crear el archivo: la ruta no nombra un "
                                       "archivo")};
  }
  if (Error e = output_platform::openFolder(state); Failed(e)) return {{}, e};
  if (Error e = judgeFolder(state); Failed(e)) return {{}, e};
  // Something already there is refused before anything is made; the naming step refuses again
  // whatever appears meanwhile.
  if (Error e = output_platform::nameFree(state, state.Name); Failed(e)) return {{}, e};

  std::mt19937_64 random = seededRandom();
  Error created;
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    state.Temporary = temporaryName(state.Name, random);
    created = output_platform::createTemporary(state);
    if (created.Kind != ErrKind::Exists) break;
  }
  if (Failed(created)) return {{}, created};

  Error sinkFailure;
  const FileSink sink = [&state, &sinkFailure](std::string_view piece) {
    if (!Failed(sinkFailure)) sinkFailure = output_platform::writeTemporary(state, piece);
    return sinkFailure;
  };
  Error failure = produce(sink);
  if (!Failed(failure)) failure = sinkFailure;
  if (!Failed(failure)) failure = output_platform::syncTemporary(state);
  // The temporary file goes with `staged` on every failure.
  if (Failed(failure)) return {{}, failure};
  return {std::move(staged), {}};
}

Error StagedFile::publish() {
  if (!state_ || state_->Published) return {};
  // The folder may have been moved since it was judged: it is judged again where it is now.
  if (Error e = judgeFolder(*state_); Failed(e)) return e;
  if (Error e = output_platform::nameTemporary(*state_); Failed(e)) return e;
  state_->Published = true;
  return {};
}

Error StagedFile::withdraw() {
  if (!state_ || !state_->Published) return {};
  Error e = output_platform::removePublished(*state_);
  if (!Failed(e)) state_->Published = false;
  return e;
}

Error WriteNewFile(const std::string& path, const FileProducer& produce, const FolderCheck& check) {
  Result<StagedFile> staged = StageNewFile(path, produce, check);
  if (Failed(staged.Err)) return staged.Err;
  return staged.Value.publish();
}

Error WriteNewFile(const std::string& path, std::string_view bytes, const FolderCheck& check) {
  return WriteNewFile(
      path, [bytes](const FileSink& sink) { return sink(bytes); }, check);
}

} // namespace corvanto
