// Writing inventories as new files, and loading inventory files of schemas 1 to 4 with the checks
// that make a file fit to be the baseline of a comparison.
#include <cmath>

#include "base/ascii.h"
#include "base/file_io.h"
#include "inventory/inventory.h"
#include "inventory/json_access.h"
#include "inventory/vocabulary.h"

namespace corvanto {

namespace json = boost::json;

namespace {

// Where a value sits in the file, as a chain of member names kept on the stack; turned into text
// only when a type error is reported.
struct Where {
  // Each level points at the Where of the enclosing value, which lives in a caller's stack frame,
  // so a Where must not outlive the call that made it.
  const Where* parent = nullptr;
  std::string_view name;

  // Joins the names from the top down with dots; the top Where has an empty name, so a nested path
  // reads "repositories.0.id" with no leading dot.
  std::string text() const {
    if (parent == nullptr) return std::string(name);
    std::string up = parent->text();
    return up.empty() ? std::string(name) : up + "." + std::string(name);
  }
};

// Views the member name without copying it; the view is valid only as long as the parsed document
// is.
std::string_view keyOf(const json::key_value_pair& kv) {
  return std::string_view(kv.key().data(), kv.key().size());
}

// Turns the generic value into records. Member names of records are matched ignoring ASCII
// letter case; when two members match the same field, the later one replaces the earlier one
// entirely (null included). Null empties a field; a value of another kind is a type error, and
// only the first one is kept.
class Decoder {
public:
  // The first type error. Once it is set, the list, map and record loops stop after the member
  // that failed.
  Error err;

  bool ok() const { return !Failed(err); }

  // Cleared first, so both null and a value of the wrong kind leave the text empty; only the wrong
  // kind records an error.
  void get(const json::value& v, std::string& out, const Where& at) {
    out.clear();
    if (v.is_null()) return;
    if (const json::string* s = v.if_string()) {
      out.assign(s->data(), s->size());
    } else {
      typeError(at, "un texto");
    }
  }

  void get(const json::value& v, bool& out, const Where& at) {
    out = false;
    if (v.is_null()) return;
    if (const bool* b = v.if_bool()) {
      out = *b;
    } else {
      typeError(at, "un valor lógico");
    }
  }

  // Numbers are held as doubles, so whole values beyond 2^53 arrive rounded.
  void get(const json::value& v, std::int64_t& out, const Where& at) {
    out = 0;
    if (v.is_null()) return;
    const double* d = v.if_double();
    // Accepts only whole values in [-2^63, 2^63); the upper bound is exclusive because 2^63 does
    // not fit. Example: 3.0 gives 3, while 3.5 or 1e19 give a type error and leave 0.
    if (d != nullptr && std::trunc(*d) == *d && *d >= -9223372036854775808.0 &&
        *d < 9223372036854775808.0) {
      out = static_cast<std::int64_t>(*d);
    } else {
      typeError(at, "un número entero");
    }
  }

  // Each element's Where is named by its index, so an error reads like "references.3.line". On the
  // first bad element the list keeps only the elements before it.
  template <class T> void get(const json::value& v, std::vector<T>& out, const Where& at) {
    out.clear();
    if (v.is_null()) return;
    const json::array* arr = v.if_array();
    if (arr == nullptr) return typeError(at, "una lista");
    out.reserve(arr->size());
    std::size_t index = 0;
    for (const json::value& e : *arr) {
      const std::string name = std::to_string(index++);
      T item{};
      get(e, item, Where{&at, name});
      if (!ok()) return;
      out.push_back(std::move(item));
    }
  }

  // Map keys keep their case, unlike record members. A key repeated in the object keeps the value
  // of its last occurrence, because each one assigns over the previous one.
  template <class T>
  void get(const json::value& v, std::map<std::string, T>& out, const Where& at) {
    out.clear();
    if (v.is_null()) return;
    const json::object* obj = v.if_object();
    if (obj == nullptr) return typeError(at, "un objeto");
    for (const auto& kv : *obj) {
      T item{};
      get(kv.value(), item, Where{&at, keyOf(kv)});
      if (!ok()) return;
      out[std::string(keyOf(kv))] = std::move(item);
    }
  }

  // A record: `field(lowerName, value, where)` is called for each member of the object. The
  // record starts from `blank` (null leaves it so).
  template <class Record, class Field>
  void record(const json::value& v, Record& out, const Where& at, Field field,
              Record blank = Record{}) {
    // The record is reset to `blank` before any member is read. A repeated member overwrites the
    // field, because each get clears its target first.
    out = std::move(blank);
    if (v.is_null()) return;
    const json::object* obj = v.if_object();
    if (obj == nullptr) return typeError(at, "un objeto");
    for (const auto& kv : *obj) {
      // Lowering the key lets "Domain" and "domain" reach the same field; the Where keeps the
      // spelling found in the file, for the error text.
      field(LowerAscii(keyOf(kv)), kv.value(), Where{&at, keyOf(kv)});
      if (!ok()) return;
    }
  }

  // Members the lambda does not name are ignored without error. The same holds for every record
  // kind below.
  void get(const json::value& v, Component& out, const Where& at) {
    record(v, out, at, [&](const std::string& k, const json::value& m, const Where& w) {
      if (k == "classification") get(m, out.Classification, w);
      if (k == "manifest") get(m, out.Manifest, w);
      if (k == "init_py") get(m, out.Init, w);
      if (k == "domain") get(m, out.Domain, w);
      if (k == "version") get(m, out.Version, w);
      if (k == "error") get(m, out.Error, w);
    });
  }

  void get(const json::value& v, ConfigEntry& out, const Where& at) {
    record(v, out, at, [&](const std::string& k, const json::value& m, const Where& w) {
      if (k == "domain") get(m, out.Domain, w);
      if (k == "title") get(m, out.Title, w);
      if (k == "disabled") get(m, out.Disabled, w);
    });
  }

  void get(const json::value& v, Entity& out, const Where& at) {
    record(v, out, at, [&](const std::string& k, const json::value& m, const Where& w) {
      if (k == "unique_fingerprint") get(m, out.UniqueFingerprint, w);
      if (k == "platform") get(m, out.Platform, w);
      if (k == "disabled") get(m, out.Disabled, w);
    });
  }

  void get(const json::value& v, Resource& out, const Where& at) {
    record(v, out, at, [&](const std::string& k, const json::value& m, const Where& w) {
      if (k == "registered") get(m, out.Registered, w);
      if (k == "file_hash") get(m, out.FileHash, w);
      if (k == "element_names") get(m, out.ElementNames, w);
      if (k == "url") get(m, out.URL, w);
      if (k == "path") get(m, out.Path, w);
      if (k == "via") get(m, out.Via, w);
      if (k == "exists") get(m, out.Exists, w);
      if (k == "guarded_element_names") get(m, out.GuardedElementNames, w);
      if (k == "declared_in") get(m, out.DeclaredIn, w);
    });
  }

  void get(const json::value& v, Repair& out, const Where& at) {
    record(v, out, at, [&](const std::string& k, const json::value& m, const Where& w) {
      if (k == "domain") get(m, out.Domain, w);
      if (k == "id") get(m, out.ID, w);
      if (k == "severity") get(m, out.Severity, w);
    });
  }

  void get(const json::value& v, Repository& out, const Where& at) {
    record(v, out, at, [&](const std::string& k, const json::value& m, const Where& w) {
      if (k == "id") get(m, out.ID, w);
      if (k == "full_name") get(m, out.FullName, w);
      if (k == "category") get(m, out.Category, w);
      if (k == "origin") get(m, out.Origin, w);
      if (k == "removed") get(m, out.Removed, w);
      if (k == "installed") get(m, out.Installed, w);
      if (k == "archived") get(m, out.Archived, w);
    });
  }

  void get(const json::value& v, CodeReference& out, const Where& at) {
    record(v, out, at, [&](const std::string& k, const json::value& m, const Where& w) {
      if (k == "kind") get(m, out.Kind, w);
      if (k == "file") get(m, out.File, w);
      if (k == "line") get(m, out.Line, w);
    });
  }

  void get(const json::value& v, RuntimeSignal& out, const Where& at) {
    record(v, out, at, [&](const std::string& k, const json::value& m, const Where& w) {
      if (k == "code") get(m, out.Code, w);
      if (k == "count") get(m, out.Count, w);
      if (k == "origin") get(m, out.Origin, w);
    });
  }

  // The top level. `legacyEntities` receives the value of the last `community_entities` member
  // (schema 1), or stays null.
  void get(const json::value& v, Snapshot& out, const json::value*& legacyEntities) {
    // Members that the file lacks stay empty, the schema number included.
    Snapshot blank;
    // Cleared so that a file without `schema` reads as 0, which loadDocument refuses, and a
    // missing tool_version stays empty.
    blank.Schema = 0;
    blank.ToolVersion.clear();
    // Only components, plugins, config_entries, entities and resources set these flags, and only
    // when their value is not null.
    blank.Present = MemberPresence{false, false, false, false, false};
    // An unnamed top level makes an error about the whole value read "en el inventario" instead of
    // naming a member.
    const Where top;
    record(
        v, out, top,
        [&](const std::string& k, const json::value& m, const Where& w) {
          if (k == "repositories") get(m, out.Repositories, w);
          if (k == "references") get(m, out.References, w);
          if (k == "runtime_signals") get(m, out.RuntimeSignals, w);
          if (k == "extended_scan_status") get(m, out.ExtendedScanStatus, w);
          if (k == "core_version") get(m, out.CoreVersion, w);
          if (k == "instance_hash") get(m, out.InstanceHash, w);
          if (k == "schema") get(m, out.Schema, w);
          if (k == "tool_version") get(m, out.ToolVersion, w);
          if (k == "captured_utc") get(m, out.CapturedUTC, w);
          if (k == "storage_visible") get(m, out.StorageVisible, w);
          if (k == "storage_presence") get(m, out.StorageFiles, w);
          if (k == "components") {
            get(m, out.Components, w);
            // A member that is present but null counts as absent, so the completeness checks
            // refuse it just as they refuse a missing one.
            out.Present.Components = !m.is_null();
          }
          if (k == "plugins") {
            get(m, out.Plugins, w);
            out.Present.Plugins = !m.is_null();
          }
          if (k == "themes") get(m, out.Themes, w);
          if (k == "templates") get(m, out.Templates, w);
          if (k == "config_entries") {
            get(m, out.ConfigEntries, w);
            out.Present.ConfigEntries = !m.is_null();
          }
          if (k == "entities") {
            get(m, out.Entities, w);
            out.Present.Entities = !m.is_null();
          }
          if (k == "resources") {
            get(m, out.Resources, w);
            out.Present.Resources = !m.is_null();
          }
          if (k == "repairs") get(m, out.Repairs, w);
          if (k == "legacy_scripts") get(m, out.Legacy, w);
          if (k == "read_errors") get(m, out.ReadErrors, w);
          // Only a pointer into `doc` is kept, so the document must stay alive until loadDocument
          // has used it. A later community_entities member replaces the earlier pointer.
          if (k == "community_entities") legacyEntities = &m;
        },
        std::move(blank));
  }

private:
  // Only the first error is kept. Example message: "tipo de dato no válido en
  // "components.x.version": se esperaba un texto".
  void typeError(const Where& at, std::string_view expected) {
    if (!ok()) return;
    const std::string where = at.text();
    std::string text = where.empty() ? "tipo de dato no válido en el inventario"
                                     : "tipo de dato no válido en \"" + where + "\"";
    text.append(": se esperaba ").append(expected);
    err = MakeError(ErrKind::Other, std::move(text));
  }
};

// Refusals carry ErrKind::Refused, which keeps them apart from the type errors the Decoder reports
// as ErrKind::Other.
Error refused(std::string text) {
  return MakeError(ErrKind::Refused, std::move(text));
}

} // namespace

// The sink's failure is kept in `failure`, and the lambda returns false so that WriteInventory
// hands over no further pieces. The first failure is returned, or no error when every piece was
// accepted.
Error SaveSnapshot(const std::string& path, const Snapshot& s) {
  return WriteNewFile(path, [&s](const FileSink& sink) {
    Error failure;
    WriteInventory(s, [&](std::string_view piece) {
      failure = sink(piece);
      return !Failed(failure);
    });
    return failure;
  });
}

// The whole load; without `complete` the completeness checks are left out (a current scan may
// lack .storage or carry read errors and is still worth analysing).
static Result<Snapshot> loadDocument(const json::value& doc, bool complete) {
  Snapshot s;
  const json::value* legacyEntities = nullptr;
  Decoder decoder;
  decoder.get(doc, s, legacyEntities);
  // On a type error the partly filled snapshot is dropped and only the decoder's first error is
  // returned.
  if (!decoder.ok()) return {{}, decoder.err};
  // Derived from the status text alone: a snapshot counts as partial when that text contains
  // kPartialReadingWords.
  s.ReferencesPartial = s.ExtendedScanStatus.find(kPartialReadingWords) != std::string::npos;

  // A file without `schema` reaches this point as 0 and is refused with "(esquema 0)".
  if (s.Schema < 1 || s.Schema > 4) {
    return {{},
            refused("el archivo no contiene un formato de inventario compatible (esquema " +
                    std::to_string(s.Schema) + ")")};
  }
  // Schema 1 keeps its entities under community_entities. They replace whatever `entities` member
  // the file had, and each one keeps only its platform and disabled state, read through objMap,
  // str and isDisabled instead of the Decoder.
  if (s.Schema == 1) {
    if (legacyEntities == nullptr || !legacyEntities->is_object()) {
      return {{}, refused("captura antigua incompleta: faltan entidades comunitarias")};
    }
    if (!s.Present.Components || !s.Present.ConfigEntries || !s.StorageVisible) {
      return {{}, refused("captura antigua incompleta: faltan datos de configuración o .storage")};
    }
    s.Entities.clear();
    for (const auto& kv : legacyEntities->get_object()) {
      const json::object& e = objMap(kv.value());
      Entity entity;
      entity.Platform = str(e.if_contains("platform"));
      entity.Disabled = isDisabled(e.if_contains("disabled"));
      s.Entities[std::string(keyOf(kv))] = std::move(entity);
    }
    // Set by hand so that a converted schema 1 file passes the entities part of the completeness
    // check below.
    s.Present.Entities = true;
  }
  // The unchecked load still applies the decoding, schema and schema 1 refusals above.
  if (!complete) return {std::move(s), {}};
  const MemberPresence& p = s.Present;
  // Plugins and Resources are required here but not in the schema 1 check, so a schema 1 file
  // needs both to pass LoadSnapshot.
  if (!s.StorageVisible || !p.Components || !p.ConfigEntries || !p.Entities || !p.Plugins ||
      !p.Resources) {
    return {{},
            refused("captura incompleta: faltan datos esenciales y no se puede comparar de "
                    "forma fiable")};
  }
  // Any recorded read error refuses the whole file, even when every essential member is present.
  if (!s.ReadErrors.empty()) {
    return {{}, refused("captura incompleta: contiene errores de lectura")};
  }
  return {std::move(s), {}};
}

static Result<Snapshot> loadSnapshot(const std::string& path, bool complete) {
  auto [doc, readErr] = readJsonFile(path);
  if (Failed(readErr)) return {{}, readErr};
  return loadDocument(doc, complete);
}

Result<Snapshot> LoadSnapshot(const std::string& path) {
  return loadSnapshot(path, true);
}

Result<Snapshot> LoadSnapshotUnchecked(const std::string& path) {
  return loadSnapshot(path, false);
}

// The size bound is tested on the bytes as given, byte-order mark included. The mark is removed
// before parsing, and its length is passed on to parseJson.
Result<Snapshot> LoadSnapshotBytes(std::string_view bytes) {
  // The reader's bound and byte-order-mark rule, as readObj applies them to a file.
  if (bytes.size() > kMaxJsonBytes) {
    return {{}, MakeError(ErrKind::TooLarge, "archivo superior a 32 MB")};
  }
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  const std::size_t skip = bytes.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  auto [doc, parseErr] = parseJson(bytes.substr(skip), skip);
  if (Failed(parseErr)) return {{}, parseErr};
  return loadDocument(doc, true);
}

// The text is parsed as it is, with no byte-order mark skipped, and then fully checked; only the
// error of the load is kept.
Error CheckSnapshotText(std::string_view text) {
  // The reader's bound, tested the way the reader tests a file's size.
  if (text.size() > kMaxJsonBytes) return MakeError(ErrKind::TooLarge, "archivo superior a 32 MB");
  auto [doc, parseErr] = parseJson(text);
  if (Failed(parseErr)) return parseErr;
  return loadDocument(doc, true).Err;
}

} // namespace corvanto
