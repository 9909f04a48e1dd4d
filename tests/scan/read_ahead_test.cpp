// Reading ahead: every question is answered with exactly what the source itself gives (bytes,
// sizes, errors), in whatever order the scanner asks; what waits in memory stays within its
// budget; a stop asked while the scanner waits ends the wait; and the source can go while its
// threads are in the middle of a call.
#include "scan/read_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/path_join.h"
#include "base/remote_folder.h"
#include "inventory/inventory.h"
#include "scan/scan.h"
#include "support/config_dir.h"

namespace corvanto {

using testing_support::ConfigDir;

namespace {

using namespace std::chrono_literals;

// One file of the in-memory source.
struct FakeFile {
  std::string Bytes;
  std::optional<Error> OpenErr{};          // the open fails with this
  std::optional<std::size_t> FailsAfter{}; // reads fail once this many bytes were given
  bool SaysEmpty = false;                  // reports size 0 and has bytes (a pseudo file)
};

// A source of files held in memory, callable from several threads, that counts what it is asked
// and can hold every open until released.
class FakeSource {
public:
  explicit FakeSource(std::map<std::string, FakeFile> files) : files_(std::move(files)) {
    source.Examine = [this](const std::string& path) {
      const auto found = files_.find(path);
      return found != files_.end() && !found->second.OpenErr ? PathKind::File : PathKind::Missing;
    };
    source.List = [](const std::string&) { return std::optional<std::vector<DirEntry>>(); };
    source.Walk = [](const std::string&, const WalkVisitor&, const WalkTrouble&,
                     const WalkOptions&) {};
    source.Open = [this](const std::string& path) { return open(path); };
  }

  // Opens wait until release() from now on.
  void hold() {
    const std::lock_guard<std::mutex> lock(mutex_);
    held_ = true;
  }
  void release() {
    const std::lock_guard<std::mutex> lock(mutex_);
    held_ = false;
    changed_.notify_all();
  }
  // Waits until `n` opens are held at the gate.
  bool waitUntilWaiting(int n) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, 30s, [&] { return waiting_ >= n; });
  }

  ConfigSource source;
  std::atomic<int> opens{0};
  std::atomic<int> opensEnded{0};
  std::atomic<std::size_t> bytesGiven{0};
  std::atomic<int> openNow{0};
  std::atomic<int> mostOpen{0};

private:
  Result<SourceFile> open(const std::string& path) {
    ++opens;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ++waiting_;
      changed_.notify_all();
      changed_.wait(lock, [&] { return !held_; });
      --waiting_;
    }
    ++opensEnded;
    const auto found = files_.find(path);
    if (found == files_.end()) return {{}, MakeError(ErrKind::System, "no existe: " + path)};
    const FakeFile& file = found->second;
    if (file.OpenErr) return {{}, *file.OpenErr};
    // Counts the open files: the last copy of a SourceFile closes it.
    struct Position {
      explicit Position(FakeSource& s) : Owner(s) {
        const int now = ++Owner.openNow;
        int most = Owner.mostOpen.load();
        while (now > most && !Owner.mostOpen.compare_exchange_weak(most, now)) {
        }
      }
      ~Position() { --Owner.openNow; }
      Position(const Position&) = delete;
      Position& operator=(const Position&) = delete;
      FakeSource& Owner;
      std::size_t At = 0;
    };
    auto at = std::make_shared<Position>(*this);
    SourceFile f;
    f.Size = file.SaysEmpty ? 0 : file.Bytes.size();
    f.Read = [this, &file, at](char* buf, std::size_t n) -> Result<std::size_t> {
      if (file.FailsAfter && at->At >= *file.FailsAfter)
        return {0, MakeError(ErrKind::System, "no se puede leer el archivo: E/S")};
      std::size_t end = file.Bytes.size();
      if (file.FailsAfter) end = std::min(end, *file.FailsAfter);
      const std::size_t count = std::min(n, end - at->At);
      std::copy_n(file.Bytes.data() + at->At, count, buf);
      at->At += count;
      bytesGiven += count;
      return {count, {}};
    };
    f.Seek = [at](std::uint64_t offset) {
      at->At = static_cast<std::size_t>(offset);
      return Error{};
    };
    return {std::move(f), {}};
  }

  const std::map<std::string, FakeFile> files_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  int waiting_ = 0;
};

// What a reader makes of one open: the bytes read in small pieces to the end, the error met, and
// whether the bytes offered whole matched them.
struct Answer {
  bool Opened = false;
  std::uint64_t Size = 0;
  std::string Bytes;
  ErrKind Kind = ErrKind::None;
  std::string Message;
  bool HeldMatches = true;
  bool operator==(const Answer&) const = default;
};

Answer readThrough(const ConfigSource& source, const std::string& path) {
  Answer a;
  auto [file, err] = source.Open(path);
  if (Failed(err)) {
    a.Kind = err.Kind;
    a.Message = err.Message;
    return a;
  }
  a.Opened = true;
  a.Size = file.Size;
  char piece[777];
  while (true) {
    auto [got, readErr] = file.Read(piece, sizeof(piece));
    if (Failed(readErr)) {
      a.Kind = readErr.Kind;
      a.Message = readErr.Message;
      break;
    }
    if (got == 0) break;
    a.Bytes.append(piece, got);
  }
  if (file.Held) a.HeldMatches = *file.Held == a.Bytes;
  return a;
}

std::string pattern(std::size_t size, char seed) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    s[i] = static_cast<char>(seed + static_cast<char>(i % 61));
  return s;
}

std::map<std::string, FakeFile> mixedFiles() {
  std::map<std::string, FakeFile> files;
  files["/c/small"] = {pattern(100, 'a')};
  files["/c/empty"] = {""};
  files["/c/pseudo"] = {pattern(3000, 'b'), std::nullopt, std::nullopt, true};
  files["/c/large"] = {pattern(300'000, 'c')}; // more than half the budget below
  files["/c/refused"] = {"", MakeError(ErrKind::System, "no se puede abrir el archivo: acceso")};
  files["/c/broken"] = {pattern(5000, 'd'), std::nullopt, 1234};
  files["/c/second"] = {pattern(70'000, 'e')};
  files["/c/unhinted"] = {pattern(10, 'f')};
  return files;
}

// Each case: what is hinted, then what the scanner opens, in that order.
struct OrderCase {
  const char* Name;
  std::vector<std::string> Hinted;
  std::vector<std::string> Asked;
};

TEST(ReadAhead, AnswersExactlyAsTheSourceInAnyOrderAsked) {
  const std::vector<std::string> all = {"/c/small",   "/c/empty",  "/c/pseudo", "/c/large",
                                        "/c/refused", "/c/broken", "/c/second", "/c/missing"};
  const std::vector<OrderCase> cases = {
      {"in the order hinted", all, all},
      {"some skipped, one unhinted, one twice",
       all,
       {"/c/empty", "/c/broken", "/c/unhinted", "/c/second", "/c/second", "/c/small"}},
      {"backwards", all, {all.rbegin(), all.rend()}},
      {"nothing hinted", {}, all},
  };
  for (const OrderCase& c : cases) {
    FakeSource direct(mixedFiles());
    FakeSource inner(mixedFiles());
    const ConfigSource ahead =
        WithReadAhead(inner.source, {.Threads = 3, .BudgetBytes = 512 * 1024});
    ExpectReads(ahead, ReadHint{c.Hinted, {}});
    for (const std::string& path : c.Asked) {
      EXPECT_EQ(ahead.Examine(path), direct.source.Examine(path)) << c.Name << ": " << path;
      const Answer got = readThrough(ahead, path);
      EXPECT_EQ(got, readThrough(direct.source, path)) << c.Name << ": " << path;
      EXPECT_TRUE(got.HeldMatches) << c.Name << ": " << path;
    }
  }
}

// The bytes read ahead are whole in memory: a reader may take them at once.
TEST(ReadAhead, OffersAFileReadAheadWhole) {
  FakeSource inner(mixedFiles());
  const ConfigSource ahead = WithReadAhead(inner.source, {.Threads = 2, .BudgetBytes = 512 * 1024});
  ExpectReads(ahead, ReadHint{{"/c/small", "/c/second"}, {}});
  for (const std::string path : {"/c/small", "/c/second"}) {
    auto [file, err] = ahead.Open(path);
    ASSERT_FALSE(Failed(err)) << path;
    ASSERT_TRUE(file.Held.has_value()) << path;
    EXPECT_EQ(std::string(*file.Held), mixedFiles()[path].Bytes);
  }
}

// Many files hinted and none taken: what is read ahead stops at the budget, and a file too large
// for it is left open for its reader without holding more than a bounded number open.
TEST(ReadAhead, HoldsNoMoreThanItsBudget) {
  constexpr std::size_t kBudget = 64 * 1024;
  std::map<std::string, FakeFile> files;
  std::vector<std::string> paths;
  for (int i = 0; i < 100; ++i) {
    const std::string path = "/c/f" + std::to_string(1000 + i);
    files[path] = {pattern(i % 2 == 0 ? 10'000 : 40'000, static_cast<char>('a' + i % 20))};
    paths.push_back(path);
  }
  FakeSource inner(files);
  const ConfigSource ahead = WithReadAhead(inner.source, {.Threads = 4, .BudgetBytes = kBudget});
  ExpectReads(ahead, ReadHint{paths, {}});
  // Until something was read ahead, then until nothing more is for a while.
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (inner.bytesGiven == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(1ms);
  std::size_t last = 0;
  for (int still = 0; still < 10; std::this_thread::sleep_for(20ms)) {
    const std::size_t now = inner.bytesGiven;
    still = now == last ? still + 1 : 0;
    last = now;
  }
  EXPECT_GT(inner.bytesGiven, 0u) << "nothing was read ahead";
  EXPECT_LE(inner.bytesGiven, kBudget);
  EXPECT_LE(inner.mostOpen, 32 + 4) << "files held open for their readers are bounded";
  // Everything is still answered, in order, with its own bytes.
  for (const std::string& path : paths)
    EXPECT_EQ(readThrough(ahead, path).Bytes, files[path].Bytes) << path;
}

// A scanner waiting for a file that is slow to open stops waiting once the user asks to stop; the
// source goes while its thread is still inside the open, and waits for it.
TEST(ReadAhead, AStopEndsTheWaitAndTheSourceWaitsForCallsUnderWay) {
  FakeSource inner(mixedFiles());
  inner.hold();
  std::atomic<bool> stop{false};
  std::thread releaser;
  {
    const ConfigSource ahead = WithReadAhead(
        inner.source,
        {.Threads = 2, .BudgetBytes = 512 * 1024, .Stop = [&] { return stop.load(); }});
    ExpectReads(ahead, ReadHint{{"/c/small", "/c/second"}, {}});
    ASSERT_TRUE(inner.waitUntilWaiting(2));
    std::thread stopper([&] {
      std::this_thread::sleep_for(50ms);
      stop = true;
    });
    const auto before = std::chrono::steady_clock::now();
    auto [file, err] = ahead.Open("/c/small");
    stopper.join();
    EXPECT_TRUE(Failed(err)) << "the open under way was not waited for";
    EXPECT_LT(std::chrono::steady_clock::now() - before, 10s);
    EXPECT_EQ(ahead.Examine("/c/second"), PathKind::Missing) << "nothing is waited for any more";
    // The opens stay held while the source goes: its destruction must wait for them.
    releaser = std::thread([&] {
      std::this_thread::sleep_for(50ms);
      inner.release();
    });
  }
  EXPECT_EQ(inner.opensEnded, inner.opens) << "the source went before its calls ended";
  releaser.join();
  EXPECT_EQ(inner.openNow, 0) << "a file opened ahead was left open";
}

// Destroyed with reads queued, under way and waiting in memory: nothing is left open or running.
TEST(ReadAhead, GoesCleanlyWithWorkLeft) {
  std::map<std::string, FakeFile> files;
  std::vector<std::string> paths;
  for (int i = 0; i < 50; ++i) {
    const std::string path = "/c/g" + std::to_string(100 + i);
    files[path] = {pattern(20'000, 'k')};
    paths.push_back(path);
  }
  FakeSource inner(files);
  for (int round = 0; round < 20; ++round) {
    {
      const ConfigSource ahead =
          WithReadAhead(inner.source, {.Threads = 4, .BudgetBytes = 100'000});
      ExpectReads(ahead, ReadHint{paths, {}});
      EXPECT_EQ(readThrough(ahead, paths[static_cast<std::size_t>(round)]).Bytes,
                files[paths[static_cast<std::size_t>(round)]].Bytes);
    }
    EXPECT_EQ(inner.openNow, 0) << "round " << round;
    EXPECT_EQ(inner.opensEnded, inner.opens) << "round " << round;
  }
}

// A walk that says what it enters and reads, on the folder on disk: the same entries in the same
// order as the walk without reading ahead, and the files it reads with their own bytes.
TEST(ReadAhead, AWalkWithIntentVisitsAsWithout) {
  ConfigDir dir;
  dir.put("a.yaml", "a").put("b/c.yaml", "c").put("b/d.txt", "d").put("b/e/f.yaml", "f");
  dir.put("skip/g.yaml", "g").put("z.yaml", pattern(200'000, 'z')).mkdirs("b/empty");
  dir.putLink("loop", dir.root()); // where links are allowed
  const auto isYaml = [](const WalkEntry& e) {
    return e.Kind != EntryKind::Directory && e.Name.ends_with(".yaml");
  };
  WalkOptions options;
  options.Intent.Enters = [](const WalkEntry& e) { return e.Name != "skip"; };
  options.Intent.Reads = isYaml;
  const auto walkWith = [&](const ConfigSource& source) {
    std::vector<std::string> seen;
    source.Walk(
        dir.root(),
        [&](const WalkEntry& e) {
          std::string line = e.Rel + " " + std::to_string(static_cast<int>(e.Kind));
          if (isYaml(e)) line += " " + readThrough(source, e.Path).Bytes.substr(0, 8);
          seen.push_back(line);
          return e.Name == "skip" ? WalkStep::SkipDir : WalkStep::Continue;
        },
        [&](const std::string& path) { seen.push_back("trouble " + path); }, options);
    return seen;
  };
  const std::vector<std::string> plain = walkWith(FolderSource());
  const ConfigSource ahead = WithReadAhead(FolderSource(), {.Threads = 3});
  EXPECT_EQ(walkWith(ahead), plain);
  EXPECT_EQ(walkWith(ahead), plain) << "a second walk of the same tree";
  EXPECT_GE(plain.size(), 9u);
}

// A whole scan through the read-ahead (as on a share) gives the inventory of a scan without it,
// byte for byte: the bundled examples and a folder of links and a loop.
TEST(ReadAhead, AScanReadAheadGivesTheSameInventory) {
  ConfigDir links;
  links.minimalConfig().put("packages/a.yaml", "automation: []").put("www/x.js", "x");
  links.putLink("packages/up", "..");
  links.putLink("www/community", links.path("www"));
  const std::vector<std::string> folders = {CORVANTO_SOURCE_DIR "/examples/before",
                                            CORVANTO_SOURCE_DIR "/examples/after", links.root()};
  for (const std::string& folder : folders) {
    Result<Snapshot> plain = Scan(FolderSource(), folder, {});
    const ConfigSource ahead =
        WithReadAhead(FolderSource(), {.Threads = 4, .BudgetBytes = 256 * 1024});
    Result<Snapshot> overlapped = Scan(ahead, folder, {});
    ASSERT_FALSE(Failed(plain.Err) || Failed(overlapped.Err)) << folder;
    plain.Value.CapturedUTC = overlapped.Value.CapturedUTC = "";
    EXPECT_EQ(InventoryText(overlapped.Value), InventoryText(plain.Value)) << folder;
  }
}

// A folder on the local disk is not taken for a share (where the scan would read ahead).
TEST(ReadAhead, ATemporaryFolderIsLocal) {
  ConfigDir dir;
  EXPECT_FALSE(FolderIsRemote(dir.root()));
  EXPECT_FALSE(FolderIsRemote(dir.path("missing")));
}

} // namespace

} // namespace corvanto
