// Reading ahead of the scanners: the hints become tasks for a small pool, taken in the order the
// scanners will need them; the answers wait in one ring of memory until asked for.
#include "scan/read_ahead.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "base/byte_ring.h"
#include "base/folder_repeat.h"
#include "base/path_join.h"
#include "base/work_pool.h"

namespace corvanto {

namespace {

// Folders listed ahead for one tree: far above any real configuration; a huge tree is listed
// ahead this far and walked as it comes beyond.
constexpr std::size_t kMaxFoldersAhead = 20000;
// Files of one hint read ahead; the others are read as they come.
constexpr std::size_t kMaxFilesAhead = 10000;
// Folders kept open at once to open their subfolders relative to them (the walk's own bound);
// others are reached by their path, so a wide tree never runs out of descriptors.
constexpr int kMaxHeldFolders = 64;
// Files opened ahead but left for their reader to read (too large for the ring), open at once.
constexpr int kMaxHeldFiles = 32;
// How often a scanner waiting for something read ahead asks whether the user wants to stop.
constexpr auto kStopPoll = std::chrono::milliseconds(20);

Error stoppedError() {
  return MakeError(ErrKind::System, "lectura detenida");
}

// A folder listed ahead, kept open for opening its subfolders relative to it.
struct HeldFolder {
  HeldFolder(OpenFolder f, std::atomic<int>& count) : Folder(std::move(f)), Count(count) {
    ++Count;
  }
  ~HeldFolder() { --Count; }
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;
  OpenFolder Folder;
  std::atomic<int>& Count;
};

// The folders from the start of a tree down to a folder being listed, for the walk's loop tests.
struct Ancestry {
  FolderId Id;
  std::uint64_t Print = 0;
  std::shared_ptr<const Ancestry> Up;
};

bool amongAncestors(const Ancestry* a, const FolderId& id) {
  for (; a != nullptr; a = a->Up.get())
    if (a->Id == id) return true;
  return false;
}

bool printAmongAncestors(const Ancestry* a, std::uint64_t print) {
  for (; a != nullptr; a = a->Up.get())
    if (a->Print == print) return true;
  return false;
}

// A folder tree listed ahead of its walk.
struct Tree {
  std::string Start;
  bool EnterStartLink = false;
  std::size_t MaxDepth = 0;
  std::function<bool(const WalkEntry&)> Enters; // empty: every folder
  // The walk's memo, read by the listing threads only while the walk waits for this tree (no one
  // writes it meanwhile); null for a tree hinted ahead of its walk.
  const WalkMemo* Memo = nullptr;
  std::uint64_t Rank = 0;
  std::size_t Pending = 0; // listing tasks not finished
  bool Dropped = false;
  std::optional<WalkMemo::Folder> StartFolder; // the start's own listing
  std::vector<std::pair<std::string, WalkMemo::Folder>> Listed;
};

// One file a scanner said it will read.
struct Ahead {
  enum class Stage { Queued, Opening, Opened, Done };
  std::string Path;
  std::uint64_t Order = 0; // among all files expected, for taking room in the ring in turn
  Stage At = Stage::Queued;
  bool Taken = false;   // its reader has asked for it
  bool Dropped = false; // never to be asked for: whatever it holds is given back
  bool Decided = false; // its turn for room in the ring has passed
  bool Handle = false;  // holds an open file for its reader (one of kMaxHeldFiles)
  bool Closed = false;  // opened ahead and closed again (too many open): its reader opens it
  Result<SourceFile> Opened;
  std::optional<ByteRing::Region> Bytes;
  std::size_t Length = 0; // bytes read into Bytes
  Error ReadErr;          // the failure met after Length bytes
};

// A task of the pool: list one folder of a tree, or open and read one file.
struct ListTask {
  std::shared_ptr<Tree> Of;
  std::string Path;
  std::string Rel;
  std::size_t Depth = 0;
  std::shared_ptr<HeldFolder> Parent; // open parent, when held
  std::string Name;                   // the folder's name in its parent
  std::shared_ptr<const Ancestry> Up;
};

struct Task {
  std::shared_ptr<Ahead> File; // or
  std::optional<ListTask> List;
};

class State {
public:
  State(const ConfigSource& inner, ReadAheadPlan plan)
      : inner_(inner), plan_(std::move(plan)), ring_(plan_.BudgetBytes) {}

  ~State() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      cancel();
    }
    pool_.reset(); // waits for the calls under way; nothing else of this object is used after
    for (auto& [order, a] : files_)
      releaseFile(*a);
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  void expect(const ReadHint& hint) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (cancelled_) return;
    dropAll();
    for (const std::string& start : hint.Trees) {
      auto tree = std::make_shared<Tree>();
      tree->Start = start;
      tree->MaxDepth = WalkOptions{}.MaxDepth;
      startTree(tree);
    }
    queueFiles(hint.Files);
  }

  PathKind examine(const std::string& path) {
    std::unique_lock<std::mutex> lock(mutex_);
    const std::shared_ptr<Ahead> a = untaken(path);
    if (a != nullptr) {
      if (!waitFor(lock, [&] { return a->At >= Ahead::Stage::Opened || a->Dropped; }))
        return PathKind::Missing;
      // An open that found a regular file (links followed) answers the question; a failed one
      // leaves it to the source.
      if (a->At >= Ahead::Stage::Opened && !Failed(a->Opened.Err)) return PathKind::File;
    }
    lock.unlock();
    return inner_.Examine(path);
  }

  Result<SourceFile> open(const std::string& path, const std::shared_ptr<State>& self) {
    std::unique_lock<std::mutex> lock(mutex_);
    const std::shared_ptr<Ahead> a = untaken(path);
    if (a == nullptr) {
      lock.unlock();
      return inner_.Open(path);
    }
    a->Taken = true;
    // The files expected before this one are past: their reader went on without them.
    for (auto& [order, earlier] : files_) {
      if (order >= a->Order) break;
      if (!earlier->Taken) drop(*earlier);
    }
    changed_.notify_all();
    if (!waitFor(lock, [&] { return a->At == Ahead::Stage::Done; })) return {{}, stoppedError()};
    files_.erase(a->Order);
    byPath_.erase(path);
    if (a->Closed) {
      lock.unlock();
      return inner_.Open(path);
    }
    if (Failed(a->Opened.Err)) return {{}, a->Opened.Err};
    if (!a->Bytes) {
      if (a->Handle) --heldFiles_;
      a->Handle = false;
      return std::move(a->Opened);
    }
    Result<SourceFile> out;
    out.Value = served(a, self);
    return out;
  }

  void walk(const std::string& start, const WalkVisitor& visit, const WalkTrouble& trouble,
            const WalkOptions& options) {
    WalkMemo ownMemo;
    WalkOptions passed = options;
    if (passed.Memo == nullptr) passed.Memo = &ownMemo;
    std::unique_lock<std::mutex> lock(mutex_);
    std::shared_ptr<Tree> tree = hintedTree(start);
    const bool intended = options.Intent.Enters || options.Intent.Reads;
    if (tree == nullptr && intended && !cancelled_) {
      // A walk that says what it will do is its own hint.
      dropAll();
      tree = std::make_shared<Tree>();
      tree->Start = start;
      tree->EnterStartLink = options.EnterStartLink;
      tree->MaxDepth = options.MaxDepth;
      tree->Enters = options.Intent.Enters;
      tree->Memo = passed.Memo;
      startTree(tree);
    }
    if (tree != nullptr) {
      if (!waitFor(lock, [&] { return tree->Pending == 0; })) {
        // Stopped: the listings under way may still read the walk's memo, which is gone once
        // the scan returns; they end with their current call.
        changed_.wait(lock, [&] { return tree->Pending == 0; });
        return;
      }
      const auto hinted = std::find(trees_.begin(), trees_.end(), tree);
      if (hinted != trees_.end()) trees_.erase(hinted);
      // Handed to the walk: from here on it takes these listings instead of making them.
      for (auto& [path, folder] : tree->Listed)
        passed.Memo->keep(path, std::move(folder));
      tree->Listed.clear();
      if (options.Intent.Reads) queueFiles(filesInWalkOrder(*tree, options, *passed.Memo));
    }
    lock.unlock();
    inner_.Walk(start, visit, trouble, passed);
    if (tree != nullptr && options.Intent.Reads) {
      lock.lock();
      dropAll(); // what the walk did not read after all
    }
  }

private:
  // Waits on the lock until `done`; false when the user asked to stop (asked every kStopPoll) or
  // the reading was called off.
  template <class Done> bool waitFor(std::unique_lock<std::mutex>& lock, Done done) {
    while (!done()) {
      if (cancelled_) return false;
      changed_.wait_for(lock, kStopPoll);
      if (!done() && plan_.Stop && plan_.Stop()) {
        cancel();
        return false;
      }
    }
    return true;
  }

  // Calls everything off: nothing queued runs, waits end.
  void cancel() {
    cancelled_ = true;
    for (auto& [key, task] : tasks_)
      if (task.List) --task.List->Of->Pending;
    tasks_.clear();
    changed_.notify_all();
  }

  // ---- Tasks ----

  void post(std::uint64_t rank, Task task) {
    tasks_.emplace(std::make_pair(rank, nextTask_++), std::move(task));
    if (!pool_) pool_ = std::make_unique<WorkPool>(plan_.Threads);
    pool_->post([this] { runOne(); });
  }

  // Runs the task that is needed first.
  void runOne() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (tasks_.empty() || cancelled_) return;
    Task task = std::move(tasks_.begin()->second);
    tasks_.erase(tasks_.begin());
    if (task.File)
      readFile(lock, task.File);
    else
      listFolder(lock, std::move(*task.List));
  }

  // ---- Files ----

  std::shared_ptr<Ahead> untaken(const std::string& path) const {
    const auto found = byPath_.find(path);
    if (found == byPath_.end()) return nullptr;
    const std::shared_ptr<Ahead>& a = found->second;
    return a->Taken || a->Dropped ? nullptr : a;
  }

  void queueFiles(const std::vector<std::string>& paths) {
    const std::size_t count = std::min(paths.size(), kMaxFilesAhead);
    for (std::size_t i = 0; i < count; ++i) {
      if (byPath_.contains(paths[i])) continue; // the first mention is the one read ahead
      auto a = std::make_shared<Ahead>();
      a->Path = paths[i];
      a->Order = nextOrder_++;
      files_.emplace(a->Order, a);
      byPath_.emplace(a->Path, a);
      post(a->Order, Task{a, std::nullopt});
    }
  }

  // Settles a file's turn for room in the ring.
  void decide(Ahead& a) {
    a.Decided = true;
    advanceTurn();
    changed_.notify_all();
  }

  // Passes the turn on past every rank that is not a file still waiting for its turn (settled,
  // dropped, or a tree's).
  void advanceTurn() {
    while (turn_ < nextOrder_) {
      const auto next = files_.find(turn_);
      if (next != files_.end() && !next->second->Decided) return;
      ++turn_;
    }
  }

  void releaseFile(Ahead& a) {
    if (a.Bytes) ring_.give(*a.Bytes);
    a.Bytes.reset();
    if (a.Handle) --heldFiles_;
    a.Handle = false;
    a.Opened = {}; // closes a file held open
  }

  void drop(Ahead& a) {
    a.Dropped = true;
    if (!a.Decided) decide(a);
    if (a.At == Ahead::Stage::Done || a.At == Ahead::Stage::Queued) releaseFile(a);
    byPath_.erase(a.Path);
  }

  // Drops every file and tree not yet asked for.
  void dropAll() {
    for (auto it = files_.begin(); it != files_.end();) {
      if (it->second->Taken) {
        ++it;
        continue;
      }
      drop(*it->second);
      it = files_.erase(it);
    }
    for (const std::shared_ptr<Tree>& t : trees_)
      t->Dropped = true;
    trees_.clear();
    changed_.notify_all();
  }

  void readFile(std::unique_lock<std::mutex>& lock, const std::shared_ptr<Ahead>& a) {
    if (a->Dropped) return;
    a->At = Ahead::Stage::Opening;
    lock.unlock();
    Result<SourceFile> opened = inner_.Open(a->Path);
    lock.lock();
    a->Opened = std::move(opened);
    a->At = Ahead::Stage::Opened;
    changed_.notify_all();
    const std::uint64_t size = a->Opened.Value.Size;
    // A file that read as empty (the system's pseudo files say so) is read to its end by its
    // reader; one too large for the ring is left open for it.
    const bool toRead = !Failed(a->Opened.Err) && size > 0 && size <= ring_.capacity() / 2;
    std::optional<ByteRing::Region> region;
    while (toRead && !a->Dropped && !cancelled_) {
      advanceTurn();
      if (turn_ == a->Order) {
        region = ring_.take(static_cast<std::size_t>(size));
        // No room while its reader waits for it: the reader reads it itself.
        if (region || a->Taken) break;
      }
      changed_.wait(lock);
    }
    if (!a->Decided) decide(*a);
    if (a->Dropped || cancelled_) {
      if (region) ring_.give(*region);
      a->At = Ahead::Stage::Done;
      releaseFile(*a);
      return;
    }
    if (!region) {
      if (!Failed(a->Opened.Err) && heldFiles_ < kMaxHeldFiles) {
        a->Handle = true;
        ++heldFiles_;
      } else if (!Failed(a->Opened.Err)) {
        a->Opened = {};
        a->Closed = true;
      }
      a->At = Ahead::Stage::Done;
      changed_.notify_all();
      return;
    }
    lock.unlock();
    std::size_t length = 0;
    Error readErr;
    SourceFile& file = a->Opened.Value;
    while (length < region->Size && !cancelled_) {
      auto [got, err] = file.Read(region->Data + length, region->Size - length);
      if (Failed(err)) {
        readErr = err;
        break;
      }
      if (got == 0) break;
      length += got;
    }
    lock.lock();
    a->Bytes = region;
    a->Length = length;
    a->ReadErr = readErr;
    a->Opened.Value.Read = nullptr; // the file is closed; its bytes are here
    a->Opened.Value.Seek = nullptr;
    a->At = Ahead::Stage::Done;
    if (a->Dropped || cancelled_) releaseFile(*a);
    changed_.notify_all();
  }

  // A file read ahead, served from the ring until the last copy of it goes.
  struct Serve {
    std::shared_ptr<State> Owner;
    std::shared_ptr<Ahead> File;
    std::uint64_t At = 0;
    ~Serve() {
      const std::lock_guard<std::mutex> lock(Owner->mutex_);
      Owner->releaseFile(*File);
      Owner->changed_.notify_all();
    }
    Serve() = default;
    Serve(const Serve&) = delete;
    Serve& operator=(const Serve&) = delete;
  };

  static SourceFile served(const std::shared_ptr<Ahead>& a, const std::shared_ptr<State>& self) {
    auto serve = std::make_shared<Serve>();
    serve->Owner = self;
    serve->File = a;
    SourceFile f;
    f.Size = a->Opened.Value.Size;
    const char* bytes = a->Bytes->Data;
    const std::size_t length = a->Length;
    f.Read = [serve, bytes, length](char* buf, std::size_t n) -> Result<std::size_t> {
      if (serve->At >= length) return {0, serve->File->ReadErr};
      const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(n, length - serve->At));
      std::memcpy(buf, bytes + serve->At, count);
      serve->At += count;
      return {count, {}};
    };
    f.Seek = [serve](std::uint64_t offset) {
      serve->At = offset;
      return Error{};
    };
    if (!Failed(a->ReadErr)) f.Held = std::string_view(bytes, length);
    return f;
  }

  // ---- Trees ----

  std::shared_ptr<Tree> hintedTree(const std::string& start) const {
    for (const std::shared_ptr<Tree>& t : trees_)
      if (t->Start == start) return t;
    return nullptr;
  }

  void startTree(const std::shared_ptr<Tree>& tree) {
    tree->Rank = nextOrder_++;
    trees_.push_back(tree);
    ++tree->Pending;
    post(tree->Rank, Task{nullptr, ListTask{tree, tree->Start, "", 0, nullptr, "", nullptr}});
  }

  void listFolder(std::unique_lock<std::mutex>& lock, ListTask task) {
    Tree& tree = *task.Of;
    const auto finish = [&] {
      if (--tree.Pending == 0) changed_.notify_all();
    };
    if (tree.Dropped || tree.Listed.size() >= kMaxFoldersAhead) return finish();
    lock.unlock();
    // What the walk would take from its memo; otherwise the folder is opened as the walk opens it.
    const WalkMemo::Folder* kept = tree.Memo ? tree.Memo->find(task.Path) : nullptr;
    std::optional<WalkMemo::Folder> listed;
    std::shared_ptr<HeldFolder> held;
    if (kept == nullptr) {
      Result<OpenFolder> opened = task.Depth == 0 ? OpenFolderAt(task.Path, tree.EnterStartLink)
                                  : task.Parent   ? task.Parent->Folder.openChild(task.Name)
                                                  : OpenFolderAt(task.Path, /*followLink=*/false);
      task.Parent.reset();
      if (Failed(opened.Err) ||
          (task.Depth > 0 && amongAncestors(task.Up.get(), opened.Value.id()))) {
        lock.lock();
        return finish(); // the walk meets the same trouble, or the same loop, itself
      }
      listed = WalkMemo::Folder{opened.Value.id(), opened.Value.list()};
      if (listedHasFolders(*listed) && heldFolders_ < kMaxHeldFolders)
        held = std::make_shared<HeldFolder>(std::move(opened.Value), heldFolders_);
    } else if (task.Depth > 0 && amongAncestors(task.Up.get(), kept->Id)) {
      lock.lock();
      return finish();
    }
    const WalkMemo::Folder& folder = kept ? *kept : *listed;
    std::vector<ListTask> children;
    if (folder.Entries && task.Depth < tree.MaxDepth) {
      const std::uint64_t print = ListingPrint(*folder.Entries);
      // A folder that lists like one of its ancestors may be a loop a share shows as plain
      // folders: the walk decides, and lists what it enters there itself.
      if (task.Depth == 0 || !printAmongAncestors(task.Up.get(), print)) {
        auto up = std::make_shared<const Ancestry>(Ancestry{folder.Id, print, task.Up});
        for (const DirEntry& e : *folder.Entries) {
          if (e.Kind != EntryKind::Directory) continue;
          WalkEntry w;
          w.Path = JoinPath(task.Path, e.Name);
          if (!PathWithinLimit(w.Path)) continue;
          w.Rel = task.Rel.empty() ? e.Name : task.Rel + "/" + e.Name;
          w.Kind = e.Kind;
          w.Name = std::string_view(w.Path).substr(w.Path.size() - e.Name.size());
          if (tree.Enters && !tree.Enters(w)) continue;
          children.push_back(ListTask{task.Of, std::move(w.Path), std::move(w.Rel), task.Depth + 1,
                                      held, e.Name, up});
        }
      }
    }
    lock.lock();
    if (listed) {
      if (task.Depth == 0) tree.StartFolder = *listed;
      // The walk keeps no start it opened through a link.
      if (task.Depth > 0 || !tree.EnterStartLink) tree.Listed.emplace_back(task.Path, *listed);
    } else if (task.Depth == 0) {
      tree.StartFolder = *kept;
    }
    if (!tree.Dropped && !cancelled_) {
      for (ListTask& child : children) {
        ++tree.Pending;
        post(tree.Rank, Task{nullptr, std::move(child)});
      }
    }
    finish();
  }

  static bool listedHasFolders(const WalkMemo::Folder& f) {
    return f.Entries && std::any_of(f.Entries->begin(), f.Entries->end(), [](const DirEntry& e) {
             return e.Kind == EntryKind::Directory;
           });
  }

  // The files the walk will read, in the order it will read them, from the listings it will take:
  // the walk's own order and tests, on what was listed ahead.
  std::vector<std::string> filesInWalkOrder(const Tree& tree, const WalkOptions& options,
                                            const WalkMemo& memo) const {
    std::vector<std::string> files;
    if (!tree.StartFolder || !tree.StartFolder->Entries) return files;
    struct Frame {
      std::string Path;
      std::string Rel;
      const std::vector<DirEntry>* Entries;
      std::size_t Next = 0;
      FolderId Id;
      std::uint64_t Print = 0;
    };
    std::vector<Frame> stack;
    stack.push_back(Frame{tree.Start, "", &*tree.StartFolder->Entries, 0, tree.StartFolder->Id,
                          ListingPrint(*tree.StartFolder->Entries)});
    while (!stack.empty() && files.size() < kMaxFilesAhead) {
      Frame& top = stack.back();
      if (top.Next == top.Entries->size()) {
        stack.pop_back();
        continue;
      }
      const DirEntry& e = (*top.Entries)[top.Next++];
      WalkEntry w;
      w.Path = JoinPath(top.Path, e.Name);
      if (!PathWithinLimit(w.Path)) continue;
      w.Rel = top.Rel.empty() ? e.Name : top.Rel + "/" + e.Name;
      w.Kind = e.Kind;
      w.Name = std::string_view(w.Path).substr(w.Path.size() - e.Name.size());
      if (e.Kind != EntryKind::Directory) {
        if (options.Intent.Reads(w)) files.push_back(std::move(w.Path));
        continue;
      }
      if (options.Intent.Enters && !options.Intent.Enters(w)) continue;
      const WalkMemo::Folder* child = memo.find(w.Path);
      if (child == nullptr || !child->Entries || stack.size() >= options.MaxDepth) continue;
      const std::uint64_t print = ListingPrint(*child->Entries);
      const bool loop = std::any_of(stack.begin(), stack.end(), [&](const Frame& f) {
        return f.Id == child->Id || f.Print == print;
      });
      if (loop) continue;
      stack.push_back(
          Frame{std::move(w.Path), std::move(w.Rel), &*child->Entries, 0, child->Id, print});
    }
    return files;
  }

  const ConfigSource& inner_;
  ReadAheadPlan plan_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Read without the lock by a thread reading a file, to end its reading early.
  std::atomic<bool> cancelled_{false};
  std::map<std::pair<std::uint64_t, std::uint64_t>, Task> tasks_; // by (rank, arrival)
  std::uint64_t nextTask_ = 0;
  std::uint64_t nextOrder_ = 0; // ranks of files and trees, in the order they are needed
  std::map<std::uint64_t, std::shared_ptr<Ahead>> files_; // by Order
  std::map<std::string, std::shared_ptr<Ahead>, std::less<>> byPath_;
  std::uint64_t turn_ = 0; // the file whose turn it is to take room in the ring
  ByteRing ring_;
  int heldFiles_ = 0;
  std::atomic<int> heldFolders_{0};
  std::vector<std::shared_ptr<Tree>> trees_; // hinted, in order, not yet walked
  // Last, so that it is gone (its threads joined) before anything they use.
  std::unique_ptr<WorkPool> pool_;
};

} // namespace

ConfigSource WithReadAhead(const ConfigSource& inner, ReadAheadPlan plan) {
  auto state = std::make_shared<State>(inner, std::move(plan));
  ConfigSource s;
  s.Examine = [state](const std::string& path) { return state->examine(path); };
  s.List = [&inner](const std::string& dir) { return inner.List(dir); };
  s.Walk = [state](const std::string& start, const WalkVisitor& visit, const WalkTrouble& trouble,
                   const WalkOptions& options) { state->walk(start, visit, trouble, options); };
  s.Open = [state](const std::string& path) { return state->open(path, state); };
  s.FinalPath = inner.FinalPath;
  s.Expect = [state](const ReadHint& hint) { state->expect(hint); };
  return s;
}

} // namespace corvanto
