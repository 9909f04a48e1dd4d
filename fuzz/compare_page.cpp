// The comparison and the page: for any two loadable inventories (the input holds the before- and
// the after-inventory separated by "\n\f\n"; without the separator there is no before-inventory)
// the page and the report JSON are valid UTF-8, the report JSON parses, and no value reaches the
// page unescaped: every '<' opens a tag the page itself uses, every attribute value is quoted and
// every '&' starts a character reference.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/analysis.h"
#include "base/utf8.h"
#include "fuzz_support.h"
#include "html/page.h"
#include "inventory/inventory.h"
#include "inventory/json_access.h"

namespace corvanto::fuzz {

namespace {

// The elements the fixed page text writes; any other tag came from a value.
constexpr std::string_view kPageTags[] = {
    "a",     "b",      "bdi",  "body",    "details", "div",   "footer", "h1",
    "h2",    "h3",     "head", "header",  "html",    "label", "li",     "meta",
    "ol",    "option", "p",    "section", "select",  "span",  "style",  "summary",
    "table", "tbody",  "td",   "th",      "thead",   "time",  "title",  "tr"};

bool isLower(char c) {
  return c >= 'a' && c <= 'z';
}
bool isNameChar(char c) {
  return isLower(c) || (c >= '0' && c <= '9') || c == '-';
}

// Checks one tag starting at page[i] == '<'; returns the index after its '>'.
std::size_t checkTag(std::string_view page, std::size_t i) {
  if (page.substr(i).starts_with("<!DOCTYPE html>")) return i + 15;
  std::size_t k = i + 1;
  if (k < page.size() && page[k] == '/') ++k;
  const std::size_t nameStart = k;
  while (k < page.size() && isNameChar(page[k]))
    ++k;
  const std::string_view name = page.substr(nameStart, k - nameStart);
  check(std::find(std::begin(kPageTags), std::end(kPageTags), name) != std::end(kPageTags),
        "a tag the page does not write", page.substr(i, 80));
  while (true) {
    check(k < page.size(), "a tag that does not end", page.substr(i, 80));
    if (page[k] == '>') return k + 1;
    check(page[k] == ' ', "unexpected text inside a tag", page.substr(i, 80));
    ++k;
    const std::size_t attrStart = k;
    while (k < page.size() && isNameChar(page[k]))
      ++k;
    check(k > attrStart, "an attribute without a name", page.substr(i, 80));
    if (k < page.size() && page[k] == '=') {
      check(k + 1 < page.size() && page[k + 1] == '"', "an unquoted attribute value",
            page.substr(i, 80));
      const std::size_t close = page.find('"', k + 2);
      check(close != std::string_view::npos, "an attribute value that does not end",
            page.substr(i, 80));
      const std::string_view value = page.substr(k + 2, close - k - 2);
      check(value.find_first_of("<>") == std::string_view::npos, "markup inside an attribute value",
            value);
      k = close + 1;
    }
  }
}

void checkReference(std::string_view page, std::size_t i) {
  std::size_t k = i + 1;
  if (k < page.size() && page[k] == '#') ++k;
  const std::size_t start = k;
  while (k < page.size() && (isLower(page[k]) || (page[k] >= '0' && page[k] <= '9')))
    ++k;
  check(k > start && k < page.size() && page[k] == ';', "a bare '&' on the page",
        page.substr(i, 40));
}

// The style element holds fixed CSS, which may contain '>' and '&' of its own.
void checkPage(std::string_view page) {
  std::size_t i = 0;
  while (i < page.size()) {
    const char c = page[i];
    if (c == '<') {
      const bool style = page.substr(i).starts_with("<style");
      i = checkTag(page, i);
      if (style) {
        const std::size_t end = page.find("</style>", i);
        check(end != std::string_view::npos, "a style element that does not end");
        i = end;
      }
      continue;
    }
    if (c == '&') checkReference(page, i);
    ++i;
  }
}

Result<Snapshot> load(int slot, std::string_view bytes) {
  return LoadSnapshotUnchecked(scratchFile(slot, bytes));
}

} // namespace

int testOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = input.find("\n\f\n");
  Result<Snapshot> before;
  std::string_view afterText = input;
  if (cut != std::string_view::npos) {
    before = load(0, input.substr(0, cut));
    if (Failed(before.Err)) return 0;
    afterText = input.substr(cut + 3);
  }
  Result<Snapshot> after = load(1, afterText);
  if (Failed(after.Err)) return 0;

  const Report report =
      Analyze(cut == std::string_view::npos ? nullptr : &before.Value, std::move(after.Value));
  std::string page;
  PageWriter writer([&page](std::string_view chunk) {
    page.append(chunk);
    return Error{};
  });
  writePage(writer, report);
  check(!Failed(writer.finish()), "the page writer failed");
  check(IsValidUtf8(page), "the page is not valid UTF-8");
  checkPage(page);

  const std::string json = ReportJSON(report);
  check(IsValidUtf8(json), "the report JSON is not valid UTF-8", json);
  const Result<boost::json::value> parsed = ParseJson(json);
  check(!Failed(parsed.Err), "the report JSON does not parse", parsed.Err.Message);
  return 0;
}

} // namespace corvanto::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return corvanto::fuzz::testOneInput(data, size);
}
