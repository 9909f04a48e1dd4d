// The writer of new files: a file carries its name only once it is whole and on disk, never
// replaces anything, is judged through the folder it is written in, and leaves nothing behind when
// it fails, is abandoned or interrupted.
#include "base/file_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "support/config_dir.h"

#ifndef _WIN32
#include <csignal>
#endif

namespace corvanto {

namespace {

using testing_support::ConfigDir;
using testing_support::ReadAll;
namespace fs = std::filesystem;

// The names in `folder`, sorted.
std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(PathFromUtf8(folder), ec)) {
    names.push_back(PathToUtf8(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names)
    out += n + " ";
  return out;
}

TEST(NewFile, CarriesItsNameOnlyOnceWhole) {
  ConfigDir dir;
  dir.mkdirs("salida");
  const std::string folder = dir.path("salida");
  const std::string path = dir.path("salida/antes_20261105_102030_000000000.json");
  std::vector<std::string> whileWriting;
  ASSERT_FALSE(Failed(WriteNewFile(path, [&](const FileSink& sink) {
    if (Error e = sink("{\"schema\": "); Failed(e)) return e;
    whileWriting = namesIn(folder);
    return sink("4}\n");
  })));
  // While it was written, only a temporary name was in the folder: hidden, never a capture name.
  ASSERT_EQ(whileWriting.size(), 1u) << joined(whileWriting);
  EXPECT_TRUE(IsTemporaryOutputName(whileWriting.front())) << whileWriting.front();
  EXPECT_EQ(whileWriting.front().rfind(".antes_20261105_102030_000000000.json.tmp-", 0), 0u)
      << whileWriting.front();
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"antes_20261105_102030_000000000.json"});
  EXPECT_EQ(ReadAll(path), "{\"schema\": 4}\n");
}

TEST(NewFile, FailedOrAbandonedWritesLeaveNothing) {
  const Error own = MakeError(ErrKind::Other, "el productor se rinde");
  const struct {
    const char* name;
    std::function<Error(const std::string&)> write;
  } cases[] = {
      {"producer fails",
       [&own](const std::string& p) {
         return WriteNewFile(p, [&own](const FileSink& sink) {
           (void)sink("a medias");
           return own;
         });
       }},
      {"staged and dropped unpublished",
       [](const std::string& p) {
         Result<StagedFile> staged = StageNewFile(p, [](const FileSink& s) { return s("x"); });
         return staged.Err;
       }},
      {"staged, moved and dropped",
       [](const std::string& p) {
         Result<StagedFile> staged = StageNewFile(p, [](const FileSink& s) { return s("x"); });
         StagedFile other = std::move(staged.Value);
         StagedFile third;
         third = std::move(other);
         return staged.Err;
       }},
  };
  for (const auto& c : cases) {
    ConfigDir dir;
    (void)c.write(dir.path("informe.html"));
    EXPECT_EQ(joined(namesIn(dir.root())), "") << c.name;
  }
  // A path that names a folder, not a file in it.
  ConfigDir dir;
  EXPECT_EQ(WriteNewFile(dir.root() + "/", "x").Kind, ErrKind::System);
  EXPECT_EQ(joined(namesIn(dir.root())), "");
}

TEST(NewFile, NameTakenWhileWritingIsNeverReplaced) {
  ConfigDir dir;
  const std::string path = dir.path("informe.html");
  const Error e = WriteNewFile(path, [&](const FileSink& sink) {
    // Another program takes the name before the file is named.
    dir.put("informe.html", "de otro programa");
    return sink("<html></html>\n");
  });
  EXPECT_EQ(e.Kind, ErrKind::Exists) << e.Message;
  EXPECT_EQ(ReadAll(path), "de otro programa");
  EXPECT_EQ(namesIn(dir.root()), std::vector<std::string>{"informe.html"});
}

TEST(NewFile, FolderIsJudgedThroughItsHandleWithEveryFolderAbove) {
  ConfigDir dir;
  dir.mkdirs("a/b");
  const std::string folder = dir.path("a/b");
  std::vector<ObjectIdentity> seen;
  int checks = 0;
  ASSERT_FALSE(Failed(
      WriteNewFile(dir.path("a/b/f.txt"), "x", [&](const std::vector<ObjectIdentity>& chain) {
        ++checks;
        seen = chain;
        return Error{};
      })));
  EXPECT_EQ(checks, 2) << "judged when opened and again just before the file is named";
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0], IdentityOf(folder).Value);
  EXPECT_EQ(seen[1], IdentityOf(dir.path("a")).Value);
  EXPECT_EQ(seen[2], IdentityOf(dir.root()).Value);
  const std::string root = PathToUtf8(PathFromUtf8(dir.root()).root_path());
  EXPECT_EQ(seen.back(), IdentityOf(root).Value) << root;

  // A refusal when the folder is opened: nothing is made, the producer is never asked.
  const Error refusal = MakeError(ErrKind::Refused, "aquí no");
  bool produced = false;
  const Error first = WriteNewFile(
      dir.path("a/b/g.txt"),
      [&](const FileSink& sink) {
        produced = true;
        return sink("x");
      },
      [&](const std::vector<ObjectIdentity>&) { return refusal; });
  EXPECT_EQ(first.Message, refusal.Message);
  EXPECT_FALSE(produced);
  // A refusal just before the file is named: the written file goes.
  int calls = 0;
  const Error second = WriteNewFile(dir.path("a/b/h.txt"), "x",
                                    [&](const auto&) { return ++calls == 2 ? refusal : Error{}; });
  EXPECT_EQ(second.Message, refusal.Message);
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"f.txt"});
}

TEST(NewFile, WithdrawTakesBackOnlyTheFileItWrote) {
  ConfigDir dir;
  const std::string path = dir.path("informe.html");
  Result<StagedFile> staged = StageNewFile(path, [](const FileSink& s) { return s("mío"); });
  ASSERT_FALSE(Failed(staged.Err)) << staged.Err.Message;
  EXPECT_EQ(staged.Value.path(), path);
  ASSERT_FALSE(Failed(staged.Value.publish()));
  EXPECT_EQ(ReadAll(path), "mío");
  EXPECT_FALSE(Failed(staged.Value.withdraw()));
  EXPECT_EQ(joined(namesIn(dir.root())), "");

  // Once the name holds another file, that file is never removed.
  Result<StagedFile> again = StageNewFile(path, [](const FileSink& s) { return s("mío"); });
  ASSERT_FALSE(Failed(again.Err)) << again.Err.Message;
  ASSERT_FALSE(Failed(again.Value.publish()));
  std::error_code ec;
  fs::rename(PathFromUtf8(path), PathFromUtf8(dir.path("movido.html")), ec);
  ASSERT_FALSE(ec) << ec.message();
  dir.put("informe.html", "de otro programa");
  (void)again.Value.withdraw();
  EXPECT_EQ(ReadAll(path), "de otro programa");
}

TEST(NewFile, TemporaryNamesAreShortHiddenAndRecognised) {
  const struct {
    const char* name;
    bool temporary;
  } cases[] = {
      {".informe.html.tmp-0123456789ab", true},
      {"..tmp-0123456789ab", true},             // the temporary of a file named ""
      {"informe.html.tmp-0123456789ab", false}, // not hidden
      {".informe.html.tmp-0123456789aB", false},
      {".informe.html.tmp-0123456789a", false},
      {".informe.html.tmp0123456789ab", false},
      {"antes_20261105_102030_000000000.json", false},
      {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsTemporaryOutputName(c.name), c.temporary) << c.name;

  // A long name of two-byte letters: the temporary keeps a valid, short part of it.
  ConfigDir dir;
  std::string longName;
  for (int i = 0; i < 120; ++i)
    longName += "\xC3\xB1"; // ñ
  longName += ".html";
  std::string temporary;
  ASSERT_FALSE(Failed(WriteNewFile(dir.path(longName), [&](const FileSink& sink) {
    temporary = namesIn(dir.root()).front();
    return sink("x");
  })));
  EXPECT_TRUE(IsTemporaryOutputName(temporary)) << temporary;
  EXPECT_LE(temporary.size(), 128u);
  EXPECT_TRUE(IsValidUtf8(temporary));
  EXPECT_EQ(namesIn(dir.root()), std::vector<std::string>{longName});
}

#ifndef _WIN32
// Ctrl+C or a termination request while a file is written: the process ends by the signal, as it
// would have, and neither the file nor its temporary is left. Killed outright, a temporary may
// stay, never the file's own name.
TEST(NewFile, InterruptedWriteLeavesNeitherTheFileNorItsTemporary) {
  GTEST_FLAG_SET(death_test_style, "fast");
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    ConfigDir dir;
    const std::string path = dir.path("antes_20261105_102030_000000000.json");
    EXPECT_EXIT(
        {
          RemoveTemporariesOnInterrupt();
          (void)WriteNewFile(path, [signal](const FileSink& sink) {
            (void)sink("{\"schema\": ");
            std::raise(signal);
            return sink("4}\n");
          });
          std::exit(0);
        },
        testing::KilledBySignal(signal), "");
    EXPECT_EQ(joined(namesIn(dir.root())), "") << signal;
  }
  ConfigDir dir;
  const std::string path = dir.path("antes_20261105_102030_000000000.json");
  EXPECT_EXIT(
      {
        RemoveTemporariesOnInterrupt();
        (void)WriteNewFile(path, [](const FileSink& sink) {
          (void)sink("{\"schema\": ");
          std::raise(SIGKILL);
          return sink("4}\n");
        });
        std::exit(0);
      },
      testing::KilledBySignal(SIGKILL), "");
  for (const std::string& name : namesIn(dir.root()))
    EXPECT_TRUE(IsTemporaryOutputName(name)) << name;
}
#endif

} // namespace

} // namespace corvanto
