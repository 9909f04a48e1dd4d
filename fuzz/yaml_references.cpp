// The YAML reference scanner against a plain line-by-line reading: the file arrives in reads of
// sizes the input chooses, and the references found (kind, file, line) are exactly those of
// reading the text line by line and matching each trimmed line.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "base/ascii.h"
#include "fuzz_support.h"
#include "scan/ascii_search.h"
#include "scan/extended_internal.h"

namespace corvanto::fuzz {

namespace {

// Lines are split on '\n' and numbered from 1. A final newline adds no empty line because the loop
// stops once start reaches the end. The list stops at 2000 entries, so the streamed result must
// stop at the same count.
std::vector<CodeReference> lineByLine(std::string_view text, const std::string& rel) {
  std::vector<CodeReference> out;
  std::int64_t number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    ++number;
    const std::string_view kind = referenceKind(TrimAscii(text.substr(start, end - start)));
    if (!kind.empty() && out.size() < 2000)
      out.push_back(CodeReference{std::string(kind), rel, number});
    start = end + 1;
  }
  return out;
}

// The result is used only in the failure message: one "kind @line" per reference.
std::string describe(const std::vector<CodeReference>& refs) {
  std::string out;
  for (const CodeReference& r : refs)
    out += r.Kind + " @" + std::to_string(r.Line) + "\n";
  return out;
}

} // namespace

int testOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  std::vector<std::size_t> reads;
  // Up to 8 read sizes of 1 to 64 bytes are taken. With none, each read is limited only by the
  // space the scanner offers.
  for (int k = in.ConsumeIntegralInRange(0, 8); k > 0; --k)
    reads.push_back(in.ConsumeIntegralInRange<std::size_t>(1, 64));
  const std::string text = in.ConsumeRemainingBytesAsString();

  std::size_t offset = 0;
  std::size_t call = 0;
  const ReadSome read = [&](char* dst, std::size_t max) -> std::optional<std::size_t> {
    std::size_t n = std::min(max, text.size() - offset);
    // Calls cycle through the sizes: with {3, 5} the reads are 3, 5, 3, 5 bytes until the text
    // runs out.
    if (!reads.empty()) n = std::min(n, reads[call++ % reads.size()]);
    std::memcpy(dst, text.data() + offset, n);
    offset += n;
    return n;
  };
  const std::string rel = "packages/x.yaml";
  // The scanner sets this flag. Here the whole text is always available, so it must stay false.
  bool partial = false;
  const std::vector<CodeReference> streamed = yamlFileReferences(read, rel, partial);
  check(!partial, "a short text read as partial");
  const std::vector<CodeReference> expected = lineByLine(text, rel);
  // References must agree in order, with the same kind, file and line at each position.
  bool same = streamed.size() == expected.size();
  for (std::size_t k = 0; same && k < streamed.size(); ++k)
    same = streamed[k].Kind == expected[k].Kind && streamed[k].File == expected[k].File &&
           streamed[k].Line == expected[k].Line;
  check(same, "the scanner and the line-by-line reading disagree",
        describe(streamed) + "--\n" + describe(expected));
  return 0;
}

} // namespace corvanto::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return corvanto::fuzz::testOneInput(data, size);
}
