// Detection of the inner archive's form and the decrypting layers of SecureTar v1, v2 and v3.
#include "backup/secure_tar.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include <gcrypt.h>

#include "backup/blake2b.h"
#include "backup/gcrypt_glue.h"
#include "backup/gzip_stream.h"
#include "backup/secretstream.h"

namespace corvanto {

const char* const kWrongKeyMessage = "la clave no corresponde a esta copia de seguridad";
const char* const kMissingKeyMessage = "la copia de seguridad está cifrada y falta su clave";
const char* const kUnknownVersionPrefix =
    "la copia de seguridad usa una versión de cifrado que no se conoce";

namespace {

constexpr std::size_t kPeekBytes = 512;
constexpr std::string_view kMagic = "SecureTar";
constexpr std::size_t kHeaderBytes = 32;
constexpr std::size_t kSaltBytes = 16;
constexpr int kV1Rounds = 100;
constexpr std::size_t kCbcChunk = 64 * 1024;
constexpr std::string_view kPersonal = "SecureTarv3";

bool isGzip(std::string_view head) {
  return head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0x1f &&
         static_cast<unsigned char>(head[1]) == 0x8b;
}

// A whole gzip member header (RFC 1952): the signature, deflate, no reserved flag, a known
// extra-flags value and operating system. Noise from a wrong key passes the signature alone once
// in 65,536 keys; all of it, about once in 10^12.
bool isGzipHeader(std::string_view head) {
  if (head.size() < 10 || !isGzip(head)) return false;
  const auto byte = [&head](std::size_t i) { return static_cast<unsigned char>(head[i]); };
  const bool deflate = byte(2) == 8;
  const bool noReservedFlag = (byte(3) & 0xE0) == 0;
  const bool knownExtra = byte(8) == 0 || byte(8) == 2 || byte(8) == 4;
  const bool knownSystem = byte(9) <= 13 || byte(9) == 255;
  return deflate && noReservedFlag && knownExtra && knownSystem;
}

bool isTar(std::string_view head) {
  return head.size() >= 262 && head.substr(257, 5) == "ustar";
}

// Bytes already read, handed out again before the rest of the stream.
struct Prefixed {
  std::string Head;
  std::size_t Pos = 0;
  ByteReader Rest;
  Result<std::size_t> read(char* buf, std::size_t n) {
    if (Pos < Head.size()) {
      const std::size_t count = std::min(n, Head.size() - Pos);
      std::memcpy(buf, Head.data() + Pos, count);
      Pos += count;
      return {count, {}};
    }
    return Rest(buf, n);
  }
};

// Decrypted bytes handed out from a buffer refilled by `fill`.
template <class Layer> ByteReader bufferedReader(Layer* layer) {
  return [layer](char* buf, std::size_t n) -> Result<std::size_t> {
    while (layer->Pos == layer->Ready.size() && !layer->Done) {
      if (Error e = layer->fill(); Failed(e)) return {0, e};
    }
    const std::size_t count = std::min(n, layer->Ready.size() - layer->Pos);
    std::memcpy(buf, layer->Ready.data() + layer->Pos, count);
    layer->Pos += count;
    return {count, {}};
  };
}

std::string sha256Rounds(std::string data) {
  for (int i = 0; i < kV1Rounds; ++i)
    data = Sha256Bytes(data);
  return data.substr(0, 16);
}

// AES-128-CBC with PKCS#7 padding (v1 and v2). The last block is held back until the input ends,
// since only then can its padding be removed.
struct CbcLayer {
  ByteReader Source;
  gcry_cipher_hd_t Hd = nullptr;
  std::optional<std::uint64_t> PlainSize; // v2 states it in its header
  bool ExpectGzip = false;
  bool First = true;
  std::uint64_t Delivered = 0;
  std::string Held;
  std::string Ready;
  std::size_t Pos = 0;
  bool Done = false;

  CbcLayer() = default;
  CbcLayer(const CbcLayer&) = delete;
  CbcLayer& operator=(const CbcLayer&) = delete;
  ~CbcLayer() {
    if (Hd) gcry_cipher_close(Hd);
  }

  Error fill() {
    std::string data(kCbcChunk, '\0');
    auto [got, err] = ReadFull(Source, data.data(), data.size());
    if (Failed(err)) return err;
    data.resize(got);
    const bool end = got < kCbcChunk;
    if (got % 16 != 0) return DamagedBackup("datos cifrados cortados");
    if (got > 0 && gcry_cipher_decrypt(Hd, data.data(), data.size(), nullptr, 0) != 0) {
      return DamagedBackup("no se pueden descifrar los datos");
    }
    data.insert(0, Held);
    Held.clear();
    if (First && !data.empty()) {
      First = false;
      // A wrong key turns the first block into noise: the gzip header would be gone.
      if (ExpectGzip && !isGzipHeader(data)) return MakeError(ErrKind::Refused, kWrongKeyMessage);
    }
    if (!end) {
      Held = data.substr(data.size() - 16);
      data.resize(data.size() - 16);
    } else {
      if (data.empty()) return DamagedBackup("datos cifrados cortados");
      const auto pad = static_cast<unsigned char>(data.back());
      if (pad < 1 || pad > 16 || !std::all_of(data.end() - pad, data.end(), [pad](char c) {
            return static_cast<unsigned char>(c) == pad;
          })) {
        return DamagedBackup("relleno de cifrado no válido");
      }
      data.resize(data.size() - pad);
      Done = true;
    }
    if (PlainSize) {
      const std::uint64_t left = *PlainSize - std::min(*PlainSize, Delivered);
      if (data.size() > left || (Done && data.size() != left)) {
        return DamagedBackup("tamaño descifrado distinto del anunciado");
      }
    }
    Delivered += data.size();
    Ready = std::move(data);
    Pos = 0;
    return {};
  }
};

// The v3 body: secret-stream messages of kV3ChunkBytes plaintext each, the last tagged final.
struct StreamLayer {
  ByteReader Source;
  SecretStreamPull State;
  std::uint64_t PlainSize = 0;
  std::uint64_t Delivered = 0;
  std::string In;
  std::string Ready;
  std::size_t Pos = 0;
  bool Done = false;

  Error fill() {
    In.resize(kV3ChunkBytes + kSecretStreamOverheadBytes);
    auto [got, err] = ReadFull(Source, In.data(), In.size());
    if (Failed(err)) return err;
    if (got == 0) return DamagedBackup("datos cifrados cortados");
    auto [tag, pullErr] = SecretStreamPullMessage(State, std::string_view(In.data(), got), Ready);
    if (Failed(pullErr)) return pullErr;
    Pos = 0;
    Delivered += Ready.size();
    if (tag == kSecretStreamTagFinal) {
      Done = true;
      if (Delivered != PlainSize) return DamagedBackup("tamaño descifrado distinto del anunciado");
    } else if (got < In.size()) {
      return DamagedBackup("datos cifrados cortados"); // a short message must be the last one
    }
    return {};
  }
};

std::uint64_t loadBigEndian64(std::string_view p) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < 8; ++i)
    v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

Result<std::string> askKey(const BackupKeySource& key) {
  if (!key) return {{}, MakeError(ErrKind::Refused, kMissingKeyMessage)};
  auto [text, err] = key();
  if (Failed(err)) return {{}, err};
  if (text.empty()) return {{}, MakeError(ErrKind::Refused, kMissingKeyMessage)};
  return {std::move(text), {}};
}

// Opens AES-128-CBC for v1 and v2 over `rest` (the bytes after the salt).
Result<ByteReader> openCbc(InnerStream& out, ByteReader rest, std::string_view salt,
                           const std::string& keyText, std::optional<std::uint64_t> plainSize,
                           bool expectGzip) {
  if (!GcryptReady()) return {{}, DamagedBackup("biblioteca de cifrado no disponible")};
  const std::string key = sha256Rounds(keyText);
  const std::string iv = sha256Rounds(key + std::string(salt));
  auto layer = std::make_shared<CbcLayer>();
  if (gcry_cipher_open(&layer->Hd, GCRY_CIPHER_AES128, GCRY_CIPHER_MODE_CBC, 0) != 0 ||
      gcry_cipher_setkey(layer->Hd, key.data(), key.size()) != 0 ||
      gcry_cipher_setiv(layer->Hd, iv.data(), iv.size()) != 0) {
    return {{}, DamagedBackup("no se puede preparar el descifrado")};
  }
  layer->Source = std::move(rest);
  layer->PlainSize = plainSize;
  layer->ExpectGzip = expectGzip;
  ByteReader reader = bufferedReader(layer.get());
  out.Layers.push_back(layer);
  return {std::move(reader), {}};
}

Result<ByteReader> openV3(InnerStream& out, ByteReader rest, std::string_view params,
                          const std::string& keyText, std::uint64_t plainSize) {
  const std::string_view rootSalt = params.substr(0, 16);
  const std::string_view checkSalt = params.substr(16, 16);
  const std::string_view checkKey = params.substr(32, 32);
  const std::string_view deriveSalt = params.substr(64, 16);
  const std::string_view header = params.substr(80, kSecretStreamHeaderBytes);
  auto [root, err] = Argon2id(keyText, rootSalt, kV3ArgonPasses, kV3ArgonMemoryKiB, 32);
  if (Failed(err)) return {{}, err};
  // The stored validation key settles a wrong key before a single byte is decrypted.
  const std::string check = Blake2b({}, 32, root, checkSalt, kPersonal);
  unsigned char diff = 0;
  for (std::size_t i = 0; i < 32; ++i)
    diff |= static_cast<unsigned char>(check[i] ^ checkKey[i]);
  if (diff != 0) return {{}, MakeError(ErrKind::Refused, kWrongKeyMessage)};
  const std::string streamKey = Blake2b({}, 32, root, deriveSalt, kPersonal);
  auto layer = std::make_shared<StreamLayer>();
  layer->Source = std::move(rest);
  layer->State = SecretStreamInit(streamKey, header);
  layer->PlainSize = plainSize;
  ByteReader reader = bufferedReader(layer.get());
  out.Layers.push_back(layer);
  return {std::move(reader), {}};
}

// Puts the peeked bytes back in front of the stream they came from.
ByteReader prefixed(InnerStream& out, std::string head, ByteReader rest) {
  auto layer = std::make_shared<Prefixed>();
  layer->Head = std::move(head);
  layer->Rest = std::move(rest);
  Prefixed* p = layer.get();
  out.Layers.push_back(layer);
  return [p](char* buf, std::size_t n) { return p->read(buf, n); };
}

// Bytes of a tar header: once a whole one came through, the data made sense from its start.
constexpr std::uint64_t kTarHeaderBytes = 512;

// Under AES-CBC nothing authenticates the data: a wrong key that happens to leave a gzip header in
// place shows as compressed data that makes no sense from the start. Refused before the first tar
// header is whole, it is the key's fault; later, the archive's.
struct KeyCheckedGzip {
  std::shared_ptr<GzipStream> Gzip;
  ByteReader Inner;
  std::uint64_t Delivered = 0;
  Result<std::size_t> read(char* buf, std::size_t n) {
    // The first header is asked for alone: a larger first read could run into damage far beyond
    // it before anything is delivered, and blame the key for it.
    if (Delivered < kTarHeaderBytes) n = std::min<std::size_t>(n, kTarHeaderBytes - Delivered);
    auto [count, err] = Inner(buf, n);
    if (Failed(err)) {
      if (Delivered < kTarHeaderBytes && Gzip->RefusedData()) {
        return {0, MakeError(ErrKind::Refused, kWrongKeyMessage)};
      }
      return {0, err};
    }
    Delivered += count;
    return {count, {}};
  }
};

// Gunzips `plain` when it starts with the gzip signature; passes a tar through.
Error finish(InnerStream& out, ByteReader plain) {
  std::string head(2, '\0');
  auto [got, err] = ReadFull(plain, head.data(), head.size());
  if (Failed(err)) return err;
  head.resize(got);
  ByteReader all = prefixed(out, head, std::move(plain));
  if (isGzip(head)) {
    auto gz = std::make_shared<GzipStream>(std::move(all));
    out.Layers.push_back(gz);
    if (out.Encryption == InnerEncryption::SecureTarV1 ||
        out.Encryption == InnerEncryption::SecureTarV2) {
      auto checked = std::make_shared<KeyCheckedGzip>();
      checked->Gzip = gz;
      checked->Inner = gz->Reader();
      KeyCheckedGzip* c = checked.get();
      out.Layers.push_back(checked);
      out.Tar = [c](char* buf, std::size_t n) { return c->read(buf, n); };
    } else {
      out.Tar = gz->Reader();
    }
  } else {
    out.Tar = std::move(all);
  }
  return {};
}

} // namespace

Error NotAnArchive() {
  return DamagedBackup("la configuración guardada no es un archivo tar ni gzip");
}

Result<InnerStream> OpenInnerStream(ByteReader member, const std::string& name,
                                    const BackupKeySource& key, const InnerHints& hints) {
  InnerStream out;
  std::string head(kPeekBytes, '\0');
  auto [got, err] = ReadFull(member, head.data(), head.size());
  if (Failed(err)) return {{}, err};
  head.resize(got);
  const bool expectGzip = name.size() >= 3 && name.compare(name.size() - 3, 3, ".gz") == 0;

  if (isGzip(head) || isTar(head)) {
    if (Error e = finish(out, prefixed(out, head, std::move(member))); Failed(e)) return {{}, e};
    return {std::move(out), {}};
  }

  ByteReader plain;
  if (std::string_view(head).substr(0, kMagic.size()) == kMagic) {
    if (head.size() < kHeaderBytes) return {{}, DamagedBackup("cabecera de cifrado cortada")};
    const int version = static_cast<unsigned char>(head[kMagic.size()]);
    const std::uint64_t plainSize = loadBigEndian64(std::string_view(head).substr(16, 8));
    if (version != 2 && version != 3) {
      return {{},
              MakeError(ErrKind::Refused, std::string(kUnknownVersionPrefix) + " (SecureTar " +
                                              std::to_string(version) + ")")};
    }
    const std::size_t paramBytes =
        version == 2 ? kSaltBytes : 16 + 16 + 32 + 16 + kSecretStreamHeaderBytes;
    if (head.size() < kHeaderBytes + paramBytes) {
      return {{}, DamagedBackup("cabecera de cifrado cortada")};
    }
    auto [keyText, keyErr] = askKey(key);
    if (Failed(keyErr)) return {{}, keyErr};
    const std::string params = head.substr(kHeaderBytes, paramBytes);
    ByteReader rest = prefixed(out, head.substr(kHeaderBytes + paramBytes), std::move(member));
    if (version == 2) {
      out.Encryption = InnerEncryption::SecureTarV2;
      auto [r, e] = openCbc(out, std::move(rest), params, keyText, plainSize, expectGzip);
      if (Failed(e)) return {{}, e};
      plain = std::move(r);
    } else {
      out.Encryption = InnerEncryption::SecureTarV3;
      auto [r, e] = openV3(out, std::move(rest), params, keyText, plainSize);
      if (Failed(e)) return {{}, e};
      plain = std::move(r);
    }
  } else {
    // v1 has no header: 16 bytes of salt, then whole cipher blocks. Bytes of another length, or of
    // a backup declared unprotected, are no archive at all, and no key is asked for them.
    const bool wholeBlocks = hints.Size >= kSaltBytes + 16 && (hints.Size - kSaltBytes) % 16 == 0;
    if (hints.Protected == false || !wholeBlocks) return {{}, NotAnArchive()};
    if (head.size() < kSaltBytes + 16) return {{}, DamagedBackup("datos cifrados cortados")};
    out.TakenForV1 = true;
    auto [keyText, keyErr] = askKey(key);
    if (Failed(keyErr)) return {std::move(out), keyErr};
    out.Encryption = InnerEncryption::SecureTarV1;
    ByteReader rest = prefixed(out, head.substr(kSaltBytes), std::move(member));
    auto [r, e] = openCbc(out, std::move(rest), std::string_view(head).substr(0, kSaltBytes),
                          keyText, std::nullopt, expectGzip);
    if (Failed(e)) return {{}, e};
    plain = std::move(r);
  }
  // The wrong-key refusal of the first decrypted block comes from here: it keeps the guess said.
  if (Error e = finish(out, std::move(plain)); Failed(e)) return {std::move(out), e};
  return {std::move(out), {}};
}

} // namespace corvanto
