// Bounded reads, tail reads and chunked reads of regular files only, and the writer of new files.
#include "base/file_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "base/fs_stats.h"
#include "base/utf8.h"
#include "support/config_dir.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <csignal>
#endif

namespace corvanto {

namespace {

using testing_support::ConfigDir;
using testing_support::ReadAll;

TEST(FileIo, BoundedReadAtLimitAndOneByteOver) {
  ConfigDir dir;
  dir.putSized("at.bin", 1000).putSized("over.bin", 1001).put("small.txt", "hola");
  // A file exactly at the limit is read whole; one byte over gives TooLarge and no data at all
  // rather than a cut-off read.
  auto [at, atErr] = ReadFileBounded(dir.path("at.bin"), 1000);
  EXPECT_FALSE(Failed(atErr)) << atErr.Message;
  EXPECT_EQ(at.size(), 1000u);
  auto [over, overErr] = ReadFileBounded(dir.path("over.bin"), 1000);
  EXPECT_EQ(overErr.Kind, ErrKind::TooLarge);
  EXPECT_TRUE(over.empty());
  auto [small, smallErr] = ReadFileBounded(dir.path("small.txt"), 1000);
  EXPECT_FALSE(Failed(smallErr));
  EXPECT_EQ(small, "hola");
}

TEST(FileIo, MissingFileAndFolderAreSystemErrors) {
  ConfigDir dir;
  dir.mkdirs("sub");
  for (const char* rel : {"missing.json", "sub"}) {
    // A missing file and a folder both fail with kind System, a non-empty message and no data.
    auto [data, err] = ReadFileBounded(dir.path(rel), 1000);
    EXPECT_EQ(err.Kind, ErrKind::System) << rel;
    EXPECT_FALSE(err.Message.empty());
    EXPECT_TRUE(data.empty());
  }
}

#ifndef _WIN32
// A FIFO named like a storage file must be refused at once: opening it for reading must not wait
// for a writer.
TEST(FileIo, FifoIsRefusedWithoutBlocking) {
  ConfigDir dir;
  dir.mkdirs(".storage");
  const std::string fifo = dir.path(".storage/core.config_entries");
  // The FIFO sits at a storage-file path; the read must fail at once with the message for a file
  // that is not regular, instead of waiting.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  auto [data, err] = ReadFileBounded(fifo, 1000);
  EXPECT_EQ(err.Kind, ErrKind::System);
  EXPECT_NE(err.Message.find("no es un archivo normal"), std::string::npos) << err.Message;
}
#endif

// Each read is a round trip on a network share: a file is read in as few reads as its size
// needs, with no further read to confirm the end it was known to have at open.
TEST(FileIo, ReadsNoFurtherThanTheSizeKnownAtOpen) {
  ConfigDir dir;
  dir.putSized("empty", 0).putSized("small", 10).putSized("piece", 64 * 1024);
  dir.putSized("piece-and-one", 64 * 1024 + 1).putSized("pieces", 200000);
  // bounded reads the named file with a 1 MiB limit and keeps only the error.
  const auto bounded = [&](const char* rel) { return ReadFileBounded(dir.path(rel), 1 << 20).Err; };
  const struct {
    const char* rel;
    std::function<Error(const char*)> read;
    // Expected read calls: 65536 bytes take 1 and one byte more takes 2, which fits 64 KiB pieces;
    // 200000 bytes are just over three pieces, so 4.
    std::uint64_t reads;
  } cases[] = {
      {"empty", bounded, 1}, // nothing known: the end is read
      {"small", bounded, 1},         {"piece", bounded, 1},
      {"piece-and-one", bounded, 2}, {"pieces", bounded, 4},
  };
  for (const auto& c : cases) {
    const FsCallCounts before = FsCalls();
    const Error err = c.read(c.rel);
    EXPECT_FALSE(Failed(err)) << c.rel << ": " << err.Message;
    // Counting since a snapshot taken just before each read keeps each case to its own calls.
    EXPECT_EQ(FsCallsSince(before).FileReads, c.reads) << c.rel;
  }
}

#ifndef _WIN32
// The system's pseudo files say they are empty and are not: they are read to their end.
TEST(FileIo, FileSayingItIsEmptyIsReadToItsEnd) {
  if (!std::filesystem::exists("/proc/self/status")) GTEST_SKIP() << "no /proc here";
  // The "Name:" line can only be found if the read went past the zero size the pseudo file
  // reports.
  auto [text, err] = ReadFileBounded("/proc/self/status", 1 << 20);
  EXPECT_FALSE(Failed(err)) << err.Message;
  EXPECT_NE(text.find("Name:"), std::string::npos);
}
#endif

TEST(FileIo, WriteNewWritesOnceAndNeverOverwrites) {
  ConfigDir dir;
  const std::string p = dir.path("out.json");
  EXPECT_FALSE(Failed(WriteNewFile(p, "primero")));
  bool produced = false;
  // The producer form must fail with Exists before the producer is ever called, and the first
  // content stays.
  const Error again = WriteNewFile(p, [&produced](const FileSink& sink) {
    produced = true;
    return sink("segundo");
  });
  EXPECT_EQ(again.Kind, ErrKind::Exists);
  EXPECT_FALSE(again.Message.empty());
  EXPECT_FALSE(produced) << "nothing is made for a path that is taken";
  EXPECT_EQ(ReadAll(p), "primero");
  dir.mkdirs("folder");
  // Writing onto a folder fails and leaves the folder as it was; a missing parent folder gives
  // System.
  EXPECT_TRUE(Failed(WriteNewFile(dir.path("folder"), "x")));
  EXPECT_TRUE(std::filesystem::is_directory(PathFromUtf8(dir.path("folder"))));
  EXPECT_EQ(WriteNewFile(dir.path("no/such/dir/f"), "x").Kind, ErrKind::System);
#ifndef _WIN32
  struct stat st {};
  ASSERT_EQ(stat(p.c_str(), &st), 0);
  // A new file is created readable and writable by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
#endif
}

TEST(FileIo, WriteNewJoinsThePiecesInOrder) {
  ConfigDir dir;
  const std::string p = dir.path("piezas.txt");
  EXPECT_FALSE(Failed(WriteNewFile(p, [](const FileSink& sink) {
    for (const char* piece : {"uno ", "", "dos ", "tres"}) {
      if (Error e = sink(piece); Failed(e)) return e;
    }
    return Error{};
  })));
  EXPECT_EQ(ReadAll(p), "uno dos tres");
  // Empty pieces add nothing, and empty text still creates an empty file.
  EXPECT_FALSE(Failed(WriteNewFile(dir.path("vacio.txt"), "")));
  EXPECT_EQ(ReadAll(dir.path("vacio.txt")), "");
}

TEST(FileIo, WriteNewRemovesTheFileItCouldNotComplete) {
  ConfigDir dir;
  const std::string p = dir.path("medio.json");
  const Error own = MakeError(ErrKind::Other, "el productor se rinde");
  // The sink accepts the first piece, then the producer returns its own error; WriteNewFile passes
  // it on unchanged and deletes the partial file.
  const Error e = WriteNewFile(p, [&own](const FileSink& sink) {
    EXPECT_FALSE(Failed(sink("a medias")));
    return own;
  });
  EXPECT_EQ(e.Kind, ErrKind::Other);
  EXPECT_EQ(e.Message, own.Message);
  EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(p)));
}

#ifndef _WIN32
// A file size limit makes the write itself fail part of the way.
struct SmallFileLimit {
  // before keeps the limit to restore and previous keeps the old SIGXFSZ handler.
  rlimit before{};
  void (*previous)(int) = nullptr;
  SmallFileLimit() {
    getrlimit(RLIMIT_FSIZE, &before);
    // With SIGXFSZ ignored, going past the limit makes the write return an error instead of ending
    // the process.
    previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    // Only the soft limit drops, to 4096 bytes, so a 64 KiB piece cannot be written whole.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~SmallFileLimit() {
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
  }
};

TEST(FileIo, WriteNewRemovesTheFileWhenAPieceFails) {
  const std::string big(64 * 1024, 'x');
  struct Case {
    const char* name;
    FileProducer produce;
    std::string messageStart; // what the returned failure's text begins with
  };
  // In every case the result is System and starts with the sink's own failure text, whether the
  // producer returns it, wraps it or drops it, and the file is removed.
  const Case cases[] = {
      {"failure passed on", [&big](const FileSink& sink) { return sink(big); },
       "no se puede escribir"},
      {"failure wrapped",
       [&big](const FileSink& sink) { return Wrap("no se pudo escribir x", sink(big)); },
       "no se pudo escribir x: no se puede escribir"},
      // A producer that ignores the failure still cannot pass an incomplete file off as done.
      {"failure ignored",
       [&big](const FileSink& sink) {
         (void)sink(big);
         return Error{};
       },
       "no se puede escribir"},
  };
  for (const Case& c : cases) {
    ConfigDir dir;
    const std::string p = dir.path("grande.txt");
    Error e;
    {
      // The limit covers only the write, so the checks and cleanup run without it.
      const SmallFileLimit limit;
      e = WriteNewFile(p, c.produce);
    }
    EXPECT_EQ(e.Kind, ErrKind::System) << c.name;
    EXPECT_EQ(e.Message.rfind(c.messageStart, 0), 0u) << c.name << ": " << e.Message;
    EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(p))) << c.name;
  }
}

TEST(FileIo, WriteNewRefusesEveryPieceAfterAFailedOne) {
  ConfigDir dir;
  const std::string p = dir.path("grande.txt");
  Error first;
  Error later;
  {
    const SmallFileLimit limit;
    (void)WriteNewFile(p, [&](const FileSink& sink) {
      first = sink(std::string(64 * 1024, 'x'));
      // A small piece that would fit still returns the first failure, with the same kind and
      // message.
      later = sink("y");
      return later;
    });
  }
  EXPECT_TRUE(Failed(first));
  EXPECT_EQ(later.Kind, first.Kind);
  EXPECT_EQ(later.Message, first.Message);
}
#endif

TEST(FileIo, ReaderReportsSizeAndSeeks) {
  ConfigDir dir;
  dir.put("f.txt", "abcdef");
  auto [f, err] = OpenRegularFile(dir.path("f.txt"));
  ASSERT_FALSE(Failed(err)) << err.Message;
  EXPECT_TRUE(f.isOpen());
  EXPECT_EQ(f.size().Value, 6u);
  EXPECT_FALSE(Failed(f.seek(4)));
  char buf[8];
  // After seek(4) a read of up to 8 bytes returns only the last 2, and n gives the count actually
  // read.
  auto [n, readErr] = f.read(buf, sizeof(buf));
  EXPECT_FALSE(Failed(readErr));
  EXPECT_EQ(std::string(buf, n), "ef");
  // The move hands over the open file; close() then leaves it closed.
  InputFile moved = std::move(f);
  EXPECT_TRUE(moved.isOpen());
  moved.close();
  EXPECT_FALSE(moved.isOpen());
}

} // namespace

} // namespace corvanto
