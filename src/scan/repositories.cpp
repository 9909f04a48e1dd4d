// Store repositories: repository-like objects found anywhere in the store's storage files,
// kept when installed or named by a repair issue, merged and sorted.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <map>
#include <string>
#include <string_view>

#include "base/dir_walk.h"
#include "base/path_join.h"
#include "inventory/inventory.h"
#include "inventory/json_access.h"
#include "scan/ascii_search.h"
#include "scan/extended_internal.h"
#include "scan/scan_patterns.h"
#include "scan/source_json.h"

namespace corvanto {

namespace {

// Finds repository records in the store's storage files: each file under `.storage` whose name
// starts with "hacs." or "marketplace." is read as JSON and walked recursively, and every object
// that names a repository or carries a qualifying id becomes a Repository tagged with that file's
// name. walkObject and scanRepositoryObjects call each other, sharing one output vector whose
// size, like the nesting depth, stops the recursion. mergeRepositories then keeps only installed
// or repair-named records, folds duplicates together and sorts them by full name.
constexpr std::size_t kMaxFullNameBytes = 180;
constexpr std::size_t kCategoryLimitBytes = 45; // a category must be shorter than this
constexpr std::size_t kMaxIdTextBytes = 59;
constexpr double kMaxNumericId = 9e15; // ids at or above this cannot be exact doubles
// The walk stops descending here: store files nest repositories two or three levels deep.
constexpr int kMaxRepositoryDepth = 14;
// A walk step does nothing once more records than this have been collected.
constexpr std::size_t kMaxRepositoryRecords = 10000;

// An empty text is not all digits, so it never becomes an id or counts as a numeric member name.
bool allAsciiDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The text of a member, or nothing when it is absent or not text.
const boost::json::string* textMember(const boost::json::object& m, std::string_view key) {
  const auto* v = m.if_contains(key);
  return v != nullptr ? v->if_string() : nullptr;
}

std::string_view view(const boost::json::string& s) {
  return {s.data(), s.size()};
}

std::optional<bool> boolMember(const boost::json::object& m, std::string_view key) {
  const auto* v = m.if_contains(key);
  if (v != nullptr && v->is_bool()) return v->get_bool();
  return std::nullopt;
}

// The id a member gives: a number in (0, 9e15) truncated, or a text of 1 to 59 ASCII digits.
std::string idFrom(const boost::json::value& v) {
  if (v.is_number()) {
    double d = 0;
    if (v.is_int64())
      d = static_cast<double>(v.get_int64());
    else if (v.is_uint64())
      d = static_cast<double>(v.get_uint64());
    else
      d = v.get_double();
    // The negated test also rejects NaN; 12.9 gives "12", while 0 and -3 give no id.
    if (!(d > 0 && d < kMaxNumericId)) return {};
    return std::to_string(static_cast<std::int64_t>(std::trunc(d)));
  }
  // A text id keeps its leading zeros, so "007" and the number 7 give different ids.
  if (const auto* s = v.if_string()) {
    if (s->size() <= kMaxIdTextBytes && allAsciiDigits(view(*s))) return std::string(view(*s));
  }
  return {};
}

// Case-insensitive substring test, so "API_Key" matches and so does any key merely containing one
// of the words, such as "keyboard".
bool containsCredentialWord(std::string_view key) {
  const std::string lower = LowerAscii(key);
  for (std::string_view word : {"token", "secret", "auth", "password", "key"}) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
}

} // namespace

// A matched GitHub address becomes its two captured parts joined by "/", any other text is taken
// as it stands; either way the result must be at most 180 bytes and match the name pattern,
// otherwise, or when the pattern engine throws, it is empty.
std::string safeRepositoryName(std::string_view v) {
  if (v.ends_with(".git")) v.remove_suffix(4);
  v = TrimAscii(v);
  std::string candidate;
  try {
    boost::cmatch address;
    if (boost::regex_search(v.data(), v.data() + v.size(), address, githubAddressRE()))
      candidate = address.str(1) + "/" + address.str(2);
    else
      candidate = std::string(v);
    if (candidate.size() > kMaxFullNameBytes ||
        !boost::regex_match(candidate.data(), candidate.data() + candidate.size(),
                            repositoryNameRE()))
      return {};
  } catch (const std::exception&) {
    return {};
  }
  return candidate;
}

std::optional<Repository> normalizedRepoMap(const boost::json::object& m,
                                            const std::string& origin) {
  Repository r;
  r.Origin = origin;
  // The first of these keys whose text yields a valid name wins; an invalid text does not stop the
  // search.
  for (std::string_view key : {"full_name", "repository", "repository_name", "fullName",
                               "repository_url", "url", "github_url"}) {
    if (const auto* text = textMember(m, key)) {
      r.FullName = safeRepositoryName(view(*text));
      if (!r.FullName.empty()) break;
    }
  }
  if (r.FullName.empty()) {
    // Without a usable name key, the name is built from "owner" and "name", where an owner
    // object's "login" takes precedence over an owner text.
    std::string owner, name;
    if (const auto* text = textMember(m, "owner")) owner = view(*text);
    if (const auto* v = m.if_contains("owner"); v != nullptr && v->is_object()) {
      if (const auto* login = textMember(v->get_object(), "login")) owner = view(*login);
    }
    if (const auto* text = textMember(m, "name")) name = view(*text);
    r.FullName = safeRepositoryName(owner + "/" + name);
  }
  for (std::string_view key : {"repository_id", "id", "repositoryId"}) {
    if (const auto* v = m.if_contains(key)) {
      r.ID = idFrom(*v);
      if (!r.ID.empty()) break;
    }
  }
  // A category of 45 bytes or more is dropped, not cut.
  if (const auto* text = textMember(m, "category");
      text != nullptr && text->size() < kCategoryLimitBytes)
    r.Category = view(*text);
  r.Installed = boolMember(m, "installed").value_or(false);
  r.Archived = boolMember(m, "archived").value_or(false);
  r.Removed = boolMember(m, "removed").value_or(false);
  // Removal is sticky: any one of the three signals marks the record removed.
  if (boolMember(m, "is_removed").value_or(false)) r.Removed = true;
  if (const auto* status = textMember(m, "status");
      status != nullptr && LowerAscii(view(*status)) == "removed")
    r.Removed = true;

  const auto present = [&m](std::string_view key) {
    const auto* v = m.if_contains(key);
    return v != nullptr && !v->is_null();
  };
  // An id alone is not enough, because ordinary objects carry "id" too; it counts only beside a
  // non-null "repository_id" or "category".
  if (!r.FullName.empty() || (!r.ID.empty() && (present("repository_id") || present("category"))))
    return r;
  return std::nullopt;
}

namespace {

void walkObject(const boost::json::object& obj, const std::string& origin,
                std::vector<Repository>& out, int depth) {
  if (depth > kMaxRepositoryDepth || out.size() > kMaxRepositoryRecords) return;
  if (auto r = normalizedRepoMap(obj, origin)) out.push_back(std::move(*r));
  for (const auto& member : obj) {
    const std::string_view key(member.key().data(), member.key().size());
    const boost::json::value& val = member.value();
    // An object under a numeric member name is recorded here only when it has a name but no id,
    // taking the member name as id; the recursion below records the same object again without that
    // id, and the merge folds the two together by name.
    if (val.is_object() && allAsciiDigits(key)) {
      // A repository stored under its numeric id as the member name.
      if (auto r = normalizedRepoMap(val.get_object(), origin); r && r->ID.empty()) {
        r->ID = std::string(key);
        out.push_back(std::move(*r));
      }
    }
    // Only the descent is skipped; the numeric-name check above has already run, though a
    // digits-only key can never contain these words.
    if (containsCredentialWord(key)) continue; // never look inside what may hold credentials
    if (val.is_object() || val.is_array()) scanRepositoryObjects(val, origin, out, depth + 1);
  }
}

} // namespace

void scanRepositoryObjects(const boost::json::value& v, const std::string& origin,
                           std::vector<Repository>& out, int depth) {
  // Array elements count one level deeper, so arrays nested in arrays use up the depth limit as
  // objects do.
  if (depth > kMaxRepositoryDepth || out.size() > kMaxRepositoryRecords || v.is_null()) return;
  if (const auto* obj = v.if_object()) {
    walkObject(*obj, origin, out, depth);
  } else if (const auto* arr = v.if_array()) {
    for (const auto& element : *arr)
      scanRepositoryObjects(element, origin, out, depth + 1);
  }
}

std::vector<Repository> mergeRepositories(const std::vector<Repository>& collected,
                                          const std::vector<Repair>& repairs) {
  std::vector<Repository> kept;
  std::map<std::string, std::size_t> byKey;
  // Each record is copied, so marking it removed leaves `collected` unchanged.
  for (Repository r : collected) {
    // Known to the store but neither installed nor named by a repair: not the user's concern.
    const bool named = repositoryInRepairs(r, repairs);
    if (named) r.Removed = true;
    if (!r.Installed && !named) continue;
    // Names merge case-insensitively ("Owner/Repo" meets "owner/repo"); a nameless record merges
    // only with others of the same id, never with a named record of that id.
    const std::string key = r.FullName.empty() ? "#" + r.ID : LowerAscii(r.FullName);
    const auto [it, added] = byKey.emplace(key, kept.size());
    if (added) {
      kept.push_back(std::move(r));
      continue;
    }
    Repository& stored = kept[it->second];
    // Later non-empty fields overwrite earlier ones and flags are ORed, so the merged record
    // reflects every sighting.
    if (!r.FullName.empty()) stored.FullName = r.FullName;
    if (!r.ID.empty()) stored.ID = r.ID;
    if (!r.Category.empty()) stored.Category = r.Category;
    stored.Removed = stored.Removed || r.Removed;
    stored.Installed = stored.Installed || r.Installed;
    stored.Archived = stored.Archived || r.Archived;
    // With hacs. files read first, a record also found in a marketplace. file ends up with the
    // marketplace origin.
    if (r.Origin.starts_with("marketplace.")) stored.Origin = r.Origin;
  }
  // Stable, so records with equal names, including all nameless ones that sort first, keep their
  // first-seen order.
  std::stable_sort(kept.begin(), kept.end(), [](const Repository& a, const Repository& b) {
    return a.FullName < b.FullName;
  });
  return kept;
}

std::vector<Repository> scanRepositories(const std::string& root,
                                         const std::vector<Repair>& repairs,
                                         const ConfigSource& source) {
  const std::string storage = JoinPath(root, ".storage");
  const auto listing = source.List(storage); // ascending, so hacs. files come before marketplace.
  // No storage folder, or one that cannot be listed, means no repositories.
  if (!listing) return {};
  std::vector<Repository> collected;
  for (const DirEntry& entry : *listing) {
    if (entry.Kind == EntryKind::Directory ||
        (!entry.Name.starts_with("hacs.") && !entry.Name.starts_with("marketplace.")))
      continue;
    // Checked before each file, so a file is never started once the record cap is passed.
    if (collected.size() > kMaxRepositoryRecords) break;
    const auto [doc, err] = readObj(JoinPath(storage, entry.Name), source);
    // An unreadable or unparsable file is skipped, and the others are still scanned.
    if (Failed(err)) continue;
    walkObject(dataMap(doc), entry.Name, collected, 0);
  }
  return mergeRepositories(collected, repairs);
}

} // namespace corvanto
