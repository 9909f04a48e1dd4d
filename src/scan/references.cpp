// YAML reference scan: lines of the configuration's YAML files that use the Telegram notify
// action, the legacy Telegram notify platform or templates naming the store's integration.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/dir_walk.h"
#include "base/read_buffer.h"
#include "scan/ascii_search.h"
#include "scan/extended_internal.h"
#include "scan/scan_patterns.h"

namespace corvanto {

namespace {

// Bounds of the walk, so a huge or hostile tree costs bounded time and memory.
constexpr int kMaxYamlFiles = 1500;
constexpr std::uint64_t kMaxYamlFileBytes = 4 * 1024 * 1024;
// A line must fit in this buffer together with its line feed; a longer one ends the file.
constexpr std::size_t kMaxLineBytes = 1024 * 1024;
constexpr std::size_t kMaxReferences = 2000;

bool isYamlName(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string ext = LowerAscii(name.substr(dot));
  return ext == ".yaml" || ext == ".yml";
}

// Folders that hold dependencies, web files, backups or other copies of the configuration.
bool isSkippedFolder(std::string_view name) {
  const std::string lower = LowerAscii(name);
  return lower.starts_with(".") || lower.find("backup") != std::string::npos ||
         lower.find("_old") != std::string::npos || lower.find(".disabled") != std::string::npos ||
         lower.starts_with("_mojibake_") || lower == "www" || lower == "custom_components" ||
         lower == "deps" || lower == "node_modules" || lower == "venv" || lower == "tts";
}

// The state of one walk.
struct ReferenceWalk {
  int Count = 0;
  bool LimitReached = false;
  std::vector<CodeReference> Out;
  ReadBuffer Buffer{kMaxLineBytes}; // one line buffer for all files
};

void addReference(ReferenceWalk& walk, std::string_view kind, const std::string& rel,
                  std::int64_t line) {
  if (walk.Out.size() >= kMaxReferences) return;
  std::string file = rel;
  std::replace(file.begin(), file.end(), '\\', '/');
  walk.Out.push_back(CodeReference{std::string(kind), std::move(file), line});
}

// Matches the complete lines of `text` (each ending in a line feed, except a final line at the
// end of the file). `linesBefore` counts the lines of the file before `text` and is advanced.
void scanLines(std::string_view text, const std::string& rel, std::int64_t& linesBefore,
               ReferenceWalk& walk) {
  // Every pattern needs one of these texts, so lines with neither are never matched.
  static const AsciiFinder telegram("telegram", /*ignoreCase=*/true);
  static const AsciiFinder integrationEntities("integration_entities", /*ignoreCase=*/true);
  std::size_t counted = 0; // line feeds before this offset are in linesBefore
  const auto lineFeedsUpTo = [&](std::size_t offset) {
    return std::count(text.begin() + static_cast<std::ptrdiff_t>(counted),
                      text.begin() + static_cast<std::ptrdiff_t>(offset), '\n');
  };
  forEachLineWith(text, telegram, integrationEntities, [&](std::size_t start, std::size_t end) {
    linesBefore += lineFeedsUpTo(start);
    counted = start;
    const std::string_view kind = referenceKind(TrimAscii(text.substr(start, end - start)));
    if (!kind.empty()) addReference(walk, kind, rel, linesBefore + 1);
  });
  linesBefore += lineFeedsUpTo(text.size());
}

// Reads one file line by line through a buffer of kMaxLineBytes, at most kMaxYamlFileBytes in
// all. A line that does not fit, or a read error, marks the walk as partial.
void scanYamlStream(const ReadSome& read, const std::string& rel, ReferenceWalk& walk) {
  ReadBuffer& buf = walk.Buffer;
  std::size_t filled = 0;
  std::uint64_t total = 0;
  std::int64_t linesBefore = 0;
  bool atEnd = false;
  while (true) {
    while (filled < buf.size() && !atEnd) {
      const std::uint64_t allowed = kMaxYamlFileBytes - total;
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::uint64_t>(buf.size() - filled, allowed));
      if (want == 0) {
        atEnd = true;
        break;
      }
      const std::optional<std::size_t> got = read(buf.data() + filled, want);
      if (!got) {
        walk.LimitReached = true;
        return;
      }
      if (*got == 0) {
        atEnd = true;
        break;
      }
      filled += *got;
      total += *got;
    }
    if (filled == 0) return;
    const std::string_view data(buf.data(), filled);
    const std::size_t lastFeed = data.rfind('\n');
    if (lastFeed == std::string_view::npos) {
      if (!atEnd) {
        walk.LimitReached = true; // a line longer than the buffer
        return;
      }
      scanLines(data, rel, linesBefore, walk); // the final line, without a line feed
      return;
    }
    const std::size_t complete = lastFeed + 1;
    scanLines(data.substr(0, complete), rel, linesBefore, walk);
    std::copy(buf.data() + complete, buf.data() + filled, buf.data());
    filled -= complete;
  }
}

// One YAML file met by the walk; it is counted whatever happens to it.
void scanYamlFile(const ConfigSource& source, const WalkEntry& entry, ReferenceWalk& walk) {
  // Regular files are read, reached through a link or not; the opener refuses anything else, so
  // a FIFO or a device never blocks.
  if (entry.Kind != EntryKind::File && entry.Kind != EntryKind::Link) return;
  // A named variable, not a structured binding: the lambda below captures it, which clang
  // accepts only from version 16 on.
  auto opened = source.Open(entry.Path);
  if (Failed(opened.Err)) return;
  auto& file = opened.Value;
  if (file.Size > kMaxYamlFileBytes) return;
  scanYamlStream(
      [&file](char* dst, std::size_t max) -> std::optional<std::size_t> {
        auto [got, err] = file.Read(dst, max);
        if (Failed(err)) return std::nullopt;
        return got;
      },
      entry.Rel, walk);
}

} // namespace

std::vector<CodeReference> yamlFileReferences(const ReadSome& read, const std::string& rel,
                                              bool& partial) {
  ReferenceWalk walk;
  scanYamlStream(read, rel, walk);
  partial = walk.LimitReached;
  return std::move(walk.Out);
}

ReferenceScan scanReferences(const std::string& root, const ConfigSource& source) {
  ReferenceWalk walk;
  // The folder the user named is walked even when it is itself a link (/config -> /data/config).
  WalkOptions options;
  options.EnterStartLink = true;
  // What the visitor below enters and reads, for a source that reads ahead.
  options.Intent.Enters = [](const WalkEntry& e) { return !isSkippedFolder(e.Name); };
  options.Intent.Reads = [](const WalkEntry& e) {
    return (e.Kind == EntryKind::File || e.Kind == EntryKind::Link) && isYamlName(e.Name);
  };
  source.Walk(
      root,
      [&walk, &source](const WalkEntry& entry) {
        if (entry.Kind == EntryKind::Directory)
          return isSkippedFolder(entry.Name) ? WalkStep::SkipDir : WalkStep::Continue;
        if (!isYamlName(entry.Name)) return WalkStep::Continue;
        if (++walk.Count > kMaxYamlFiles) {
          walk.LimitReached = true;
          return WalkStep::Stop;
        }
        scanYamlFile(source, entry, walk);
        return WalkStep::Continue;
      },
      [&walk](const std::string&) { walk.LimitReached = true; }, options);

  ReferenceScan result;
  result.Status = std::to_string(walk.Count) + " archivos YAML examinados";
  result.Partial = walk.LimitReached;
  if (walk.LimitReached) result.Status += kPartialReadingNote;
  if (walk.Out.size() >= kMaxReferences) result.Status += "; límite de 2000 referencias alcanzado";
  result.References = std::move(walk.Out);
  return result;
}

std::string_view referenceKind(std::string_view trimmedLine) {
  if (trimmedLine.empty() || trimmedLine.front() == '#') return {};
  const char* first = trimmedLine.data();
  const char* last = trimmedLine.data() + trimmedLine.size();
  try {
    if (boost::regex_search(first, last, notifyTelegramRE())) return kKindNotifyTelegram;
    if (boost::regex_search(first, last, legacyTelegramPlatformRE())) return kKindLegacyPlatform;
    if (boost::regex_search(first, last, hacsTemplateRE())) return kKindHacsTemplate;
  } catch (const std::exception&) {
    // The pattern engine gave up on this line: no reference.
  }
  return {};
}

} // namespace corvanto
