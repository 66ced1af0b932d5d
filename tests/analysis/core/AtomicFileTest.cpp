#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "PipeWatchdog.h"
#include "SmallFileSystem.h"
#include "TempFolder.h"
#include "core/AtomicFile.h"

namespace quillon {
namespace {

using test::ReadBytes;
using test::TTempFolder;

const std::string Earlier = "earlier complete result\r\n";

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename());
  return names;
}

TEST(AtomicFile, ReplacesTheFileWholeAndLeavesNothingElse) {
  TTempFolder folder;
  const std::string path = folder.Write("out.txt", Earlier);
  ::chmod(path.c_str(), 0640);

  TAtomicFile file(path);
  ASSERT_FALSE(file.Failed()) << file.Error();
  EXPECT_TRUE(file.Write("new "));
  EXPECT_TRUE(file.Write("text"));
  // Until the commit the earlier file is what readers see.
  EXPECT_EQ(ReadBytes(path), Earlier);
  EXPECT_TRUE(file.Commit());
  EXPECT_EQ(file.Error(), "");
  EXPECT_EQ(ReadBytes(path), "new text");
  EXPECT_EQ(folder.Files(), std::vector<std::string>{"out.txt"});
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// A disk that fills up after N bytes, a stop request and a writer that is
// dropped all end the same way: the earlier file as it was, no other file.
TEST(AtomicFile, EveryFailureKeepsTheEarlierFile) {
  const std::string text(10'000, 'x');
  std::atomic<bool> stop{false};
  const struct {
    const char* what;
    long diskFullAfter;   // -1: a disk with room
    int stopBeforeWrite;  // the write at which stop is set; -1: never
    bool commit;
    std::string reason;  // after "Cannot write file <name>: "
  } cases[] = {
      {"disk full at once", 0, -1, true, "No space left on device"},
      {"disk full mid-way", 4'321, -1, true, "No space left on device"},
      {"disk full at the last byte", 19'999, -1, true, "No space left on device"},
      {"stop before the first write", -1, 0, true, "the writing was stopped"},
      {"stop between writes", -1, 1, true, "the writing was stopped"},
      {"stop before the rename", -1, 2, true, "the writing was stopped"},
      {"dropped without a commit", -1, -1, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TTempFolder folder;
    const std::string path = folder.Write("out.txt", Earlier);
    std::optional<TDiskFullForTesting> diskFull;
    if (c.diskFullAfter >= 0) diskFull.emplace(static_cast<std::size_t>(c.diskFullAfter));
    stop = false;
    {
      TAtomicFile file(path, &stop);
      for (int k = 0; k < 2; ++k) {
        if (k == c.stopBeforeWrite) stop = true;
        file.Write(text);
      }
      if (c.stopBeforeWrite == 2) stop = true;
      if (c.commit) {
        EXPECT_FALSE(file.Commit());
      }
      EXPECT_EQ(file.Error(), c.reason.empty() ? "" : "Cannot write file " + path + ": " + c.reason);
    }
    EXPECT_EQ(ReadBytes(path), Earlier);
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"out.txt"});
  }
}

TEST(AtomicFile, ExactlyTheRoomLeftIsEnough) {
  TTempFolder folder;
  const std::string path = folder.File("out.txt");
  TDiskFullForTesting diskFull(5);
  EXPECT_EQ(WriteFileAtomically(path, "12345"), "");
  EXPECT_EQ(ReadBytes(path), "12345");
}

TEST(AtomicFile, WritersThatNeedAFileNameUseTheTemporaryName) {
  TTempFolder folder;
  const std::string path = folder.Write("figure.png", Earlier);
  const auto writeByName = [](const std::string& name, const std::string& bytes) {
    std::FILE* other = std::fopen(name.c_str(), "wb");
    ASSERT_NE(other, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), other);
    std::fclose(other);
  };
  {
    TAtomicFile file(path);
    EXPECT_NE(file.TempName(), path);
    writeByName(file.TempName(), "picture");
    EXPECT_TRUE(file.Commit()) << file.Error();
  }
  EXPECT_EQ(ReadBytes(path), "picture");
  {
    // The full-disk seam also sees what such a writer put there.
    TDiskFullForTesting diskFull(3);
    TAtomicFile file(path);
    writeByName(file.TempName(), "bigger picture");
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(file.Error(), "Cannot write file " + path + ": No space left on device");
  }
  EXPECT_EQ(ReadBytes(path), "picture");
  EXPECT_EQ(folder.Files(), std::vector<std::string>{"figure.png"});
}

// The reasons are the table writer's (see its tests); here: a caller learns
// them before writing a byte, and nothing is left behind.
TEST(AtomicFile, PlacesThatCannotTakeTheFileFailAtOnce) {
  TTempFolder folder;
  std::filesystem::create_directory(folder.File("taken"));
  for (const std::string& path : {folder.File("none/out.txt"), folder.File("taken"), std::string()}) {
    SCOPED_TRACE(path);
    TAtomicFile file(path);
    EXPECT_TRUE(file.Failed());
    EXPECT_FALSE(file.Write("x"));
    EXPECT_FALSE(file.Commit());
    EXPECT_NE(file.Error(), "");
  }
  EXPECT_EQ(folder.Files(), std::vector<std::string>{"taken"});
}

TEST(AtomicFile, LinksAreWrittenThrough) {
  TTempFolder folder;
  const std::string real = folder.Write("real.txt", Earlier);
  const std::string link = folder.File("link.txt");
  std::filesystem::create_symlink(real, link);
  EXPECT_EQ(WriteFileAtomically(link, "through the link"), "");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadBytes(real), "through the link");
}

// Only a regular file is replaced. A pipe (with or without a reader) would
// block the writer, a device is no place for a result: each is refused before
// it is opened, stays what it was, and nothing is left beside it.
TEST(AtomicFile, PipesAndDevicesAreRefusedWithoutWaiting) {
  TTempFolder folder;
  const std::string fifo = folder.File("pipe.txt");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string linkToFifo = folder.File("link-to-pipe.txt");
  std::filesystem::create_symlink(fifo, linkToFifo);
  const struct {
    std::string Path;
    std::string Reason;
  } cases[] = {
      {fifo, "Is a pipe, not a regular file"},
      {linkToFifo, "Is a pipe, not a regular file"},
      {"/dev/null", "Is a device, not a regular file"},
      {"/dev/full", "Is a device, not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    if (!std::filesystem::exists(c.Path)) continue;
    std::string error, check;
    EXPECT_TRUE(test::FinishesWithin(fifo, std::chrono::seconds(20), [&] {
      error = WriteFileAtomically(c.Path, "x");
      check = CheckWritable(c.Path);
    }));
    EXPECT_EQ(error, "Cannot write file " + c.Path + ": " + c.Reason);
    EXPECT_EQ(check, error);
  }
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_EQ(folder.Files().size(), 2u);
}

// The longest name the file system takes is written; one byte more fails
// before any byte, not at the rename after all the work. The hidden names
// beside the target stay within the limit however long the target's is.
TEST(AtomicFile, NamesUpToTheFileSystemsLimit) {
  TTempFolder folder;
  const long limit = ::pathconf(folder.Str().c_str(), _PC_NAME_MAX);
  ASSERT_GT(limit, 30);
  const std::string longest = folder.File(std::string(static_cast<std::size_t>(limit), 'n'));
  EXPECT_EQ(CheckWritable(longest), "");
  EXPECT_EQ(WriteFileAtomically(longest, "first"), "");
  EXPECT_EQ(WriteFileAtomically(longest, "second"), "");
  EXPECT_EQ(ReadBytes(longest), "second");
  // A set keeps a second name of the earlier file until all are renamed.
  TCommitSet again;
  TAtomicFile replacing(longest);
  replacing.Write("third");
  EXPECT_EQ(again.Add(std::move(replacing)), "");
  EXPECT_TRUE(again.Commit()) << again.Error();
  EXPECT_EQ(ReadBytes(longest), "third");

  const std::string tooLong = longest + "x";
  const std::string reason = "Cannot write file " + tooLong + ": File name too long (" +
                             std::to_string(limit + 1) + " bytes; the file system there takes at most " +
                             std::to_string(limit) + ")";
  TAtomicFile file(tooLong);
  EXPECT_TRUE(file.Failed());
  EXPECT_EQ(file.Error(), reason);
  EXPECT_EQ(CheckWritable(tooLong), reason);
  EXPECT_EQ(folder.Files().size(), 1u);
}

TEST(AtomicFile, FilesHeldOpenAreCommittedTogetherLater) {
  TTempFolder folder;
  std::vector<TAtomicFile> pending;
  for (const char* name : {"a.txt", "b.txt"}) {
    pending.emplace_back(folder.File(name));
    pending.back().Write(name);
  }
  EXPECT_EQ(folder.Files().size(), 2u);  // only the temporary files
  for (auto& file : pending) EXPECT_TRUE(file.Commit());
  EXPECT_EQ(ReadBytes(folder.File("a.txt")), "a.txt");
  EXPECT_EQ(ReadBytes(folder.File("b.txt")), "b.txt");
  pending.clear();
  EXPECT_EQ(folder.Files().size(), 2u);
}

// A run's results take their names together: a full disk in one of them, a
// stop after all were written, or a set dropped unfinished keeps every
// earlier result of those names byte for byte, and leaves nothing else.
TEST(CommitSet, PutsTheResultsInPlaceOnlyWhenAllWereWritten) {
  const std::vector<std::string> names{"decompositions.txt", "filtered.txt", "noise.txt"};
  const std::string text(3'000, 'n');
  std::atomic<bool> stop{false};
  const struct {
    const char* what;
    long diskFullAfter;  // -1: a disk with room; else only the second file outgrows it
    bool stopBeforeCommit;
    bool commit;
    bool placed;
    std::string error;  // the set's, with <second> for the second file's name
  } cases[] = {
      {"all written", -1, false, true, true, ""},
      {"disk full in a file mid-way", 4'500, false, true, false,
       "Cannot write file <second>: No space left on device"},
      {"stopped after all were written", -1, true, true, false, "the writing was stopped"},
      {"dropped without a commit", -1, false, false, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TTempFolder folder;
    for (const auto& name : names) folder.Write(name, Earlier + name);
    std::optional<TDiskFullForTesting> diskFull;
    if (c.diskFullAfter >= 0) diskFull.emplace(static_cast<std::size_t>(c.diskFullAfter));
    stop = false;
    {
      TCommitSet results(&stop);
      for (std::size_t k = 0; k < names.size(); ++k) {
        TAtomicFile file(folder.File(names[k]));
        file.Write(k == 1 ? text + text : text);
        const std::string error = results.Add(std::move(file));
        if (!error.empty()) {
          EXPECT_EQ(k, 1u) << error;
        }
      }
      if (c.stopBeforeCommit) stop = true;
      if (c.commit) {
        EXPECT_EQ(results.Commit(), c.placed);
      }
      std::string error = c.error;
      if (const auto at = error.find("<second>"); at != std::string::npos)
        error.replace(at, 8, folder.File(names[1]));
      EXPECT_EQ(results.Error(), error);
      EXPECT_EQ(results.Committed(), c.placed);
    }
    for (std::size_t k = 0; k < names.size(); ++k)
      EXPECT_EQ(ReadBytes(folder.File(names[k])),
                c.placed ? (k == 1 ? text + text : text) : Earlier + names[k])
          << names[k];
    std::vector<std::string> left = folder.Files();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, names);
  }
}

// A name that cannot be taken in the middle of the renames (a folder put in
// the way meanwhile): the names before it get their earlier files back, and
// a name that had none is free again.
TEST(CommitSet, ANameTakenMidwayGivesTheEarlierFilesBack) {
  TTempFolder folder;
  folder.Write("b.txt", Earlier + "b");
  folder.Write("d.txt", Earlier + "d");
  TCommitSet results;
  for (const char* name : {"a.txt", "b.txt", "c", "d.txt"}) {
    TAtomicFile file(folder.File(name));
    file.Write(std::string("new ") + name);
    EXPECT_EQ(results.Add(std::move(file)), "");
  }
  std::filesystem::create_directory(folder.File("c"));
  folder.Write("c/inside.txt", "in the way");
  EXPECT_FALSE(results.Commit());
  EXPECT_EQ(results.Error().substr(0, results.Error().find(':')), "Cannot write file " + folder.File("c"));
  EXPECT_FALSE(std::filesystem::exists(folder.File("a.txt")));
  EXPECT_EQ(ReadBytes(folder.File("b.txt")), Earlier + "b");
  EXPECT_EQ(ReadBytes(folder.File("d.txt")), Earlier + "d");
  std::vector<std::string> left = folder.Files();
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"b.txt", "c", "d.txt"}));
}

// A file system without a free block still takes an empty file; the check
// before the work asks for a block, so it fails there and leaves nothing.
TEST(AtomicFile, CheckWritableFindsAFileSystemWithoutFreeBlocks) {
  TTempFolder folder;
  const std::string mountPoint = folder.File("small");
  const test::TSmallFileSystem small(mountPoint, "64k");
  if (!small.Mounted()) GTEST_SKIP() << "cannot mount a small file system here";
  const std::string target = mountPoint + "/result.txt";
  EXPECT_EQ(CheckWritable(target), "");
  // Filled to the last block by a file that keeps it.
  {
    std::FILE* filler = std::fopen((mountPoint + "/filler").c_str(), "wb");
    ASSERT_NE(filler, nullptr);
    const std::string block(4096, 'f');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
    }
    std::fclose(filler);
  }
  EXPECT_FALSE(TAtomicFile(target).Failed());  // an empty file needs no block
  EXPECT_EQ(CheckWritable(target), "Cannot write file " + target + ": No space left on device");
  EXPECT_EQ(NamesIn(mountPoint), std::vector<std::string>{"filler"});
}

// A real full disk: a small memory file system, where the test may mount one.
TEST(AtomicFile, RealFullDiskKeepsTheEarlierFile) {
  TTempFolder folder;
  const std::string mountPoint = folder.File("small");
  const test::TSmallFileSystem small(mountPoint, "64k");
  if (!small.Mounted()) GTEST_SKIP() << "cannot mount a small file system here";
  const std::string path = mountPoint + "/out.txt";
  const std::string earlier(20'000, 'e');
  EXPECT_EQ(WriteFileAtomically(path, earlier), "");
  EXPECT_EQ(WriteFileAtomically(path, std::string(200'000, 'n')),
            "Cannot write file " + path + ": No space left on device");
  EXPECT_EQ(ReadBytes(path), earlier);
  EXPECT_EQ(NamesIn(mountPoint), std::vector<std::string>{"out.txt"});
}

}  // namespace
}  // namespace quillon
