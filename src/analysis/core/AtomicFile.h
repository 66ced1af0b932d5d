#pragma once
// A result file appears whole or not at all. Its bytes go to a temporary file
// in the target's own folder (so the final rename never crosses file systems);
// Commit flushes them to the disk and renames the temporary file over the
// target. Until Commit succeeds an earlier file of that name stays exactly as
// it was, and a writer that is dropped, fails or is stopped removes its
// temporary file.
//
//   TAtomicFile file(name);
//   file.Write(part1) && file.Write(part2) && file.Commit();
//   if (file.Failed()) report(file.Error());
//
// Writers that insist on a file name of their own (image and metafile
// libraries) write to TempName() and then call Commit. Only a regular file is
// ever replaced: a pipe, a device or a folder of the target's name fails the
// file at once, without being opened (a pipe would block the writer).
#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

class TAtomicFile {
 public:
  // Creates the temporary file at once; a folder that cannot be written, a
  // name longer than its file system takes, or something other than a
  // regular file in the way shows as Failed() before any byte is written. stop, when given, is read before
  // every write and before the rename: once it reads true the file is dropped.
  explicit TAtomicFile(std::string fileName, const std::atomic<bool>* stop = nullptr);
  ~TAtomicFile();
  TAtomicFile(TAtomicFile&& other) noexcept;
  TAtomicFile& operator=(TAtomicFile&& other) noexcept;
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  // Appends bytes; false once anything has failed (later writes do nothing).
  bool Write(std::string_view bytes);

  // Flushes the bytes to the disk and renames the temporary file to the
  // target. False on any failure, the temporary file then removed.
  bool Commit();

  // Removes the temporary file; the target is left as it was.
  void Abandon();

  bool Failed() const { return !Message.empty(); }
  bool Committed() const { return Done; }
  // Empty until a failure, then "Cannot write file <name>: <reason>".
  const std::string& Error() const { return Message; }

  const std::string& FileName() const { return Target; }
  const std::string& TempName() const { return Temp; }

 private:
  friend class TCommitSet;
  friend std::string CheckWritable(const std::string& fileName);
  // Commit's two halves: the bytes to the disk under the temporary name, then
  // the name; a set flushes all its files before it renames the first.
  bool Flush();
  bool Rename();
  // Claims one block of the disk for the temporary file.
  bool ClaimOneBlock();
  void SyncFolder() const;
  void Fail(const std::string& reason);
  void Discard();
  bool StopRequested() const { return Stop != nullptr && Stop->load(); }

  std::string Target;  // as given
  std::string Final;   // where the rename goes: the file a link points to
  std::string Temp;
  const std::atomic<bool>* Stop = nullptr;
  int Descriptor = -1;
  std::size_t Written = 0;
  std::string Message;
  bool Done = false;
};

// The whole of bytes as fileName, through a TAtomicFile. Returns an empty text
// on success, else "Cannot write file <name>: <reason>".
std::string WriteFileAtomically(const std::string& fileName, std::string_view bytes,
                                const std::atomic<bool>* stop = nullptr);

// Whether fileName could be written, found before the work that leads to it:
// the file is started under its temporary name and given one block of the
// disk (an empty file needs none, so a full file system would pass), then
// dropped. Returns an empty text, else "Cannot write file <name>: <reason>".
std::string CheckWritable(const std::string& fileName);

// The result files of one run, put in place together. Each is written whole
// and flushed under its temporary name first; only Commit renames them, one
// right after the other and nothing else in between. Until then, and for good
// when a file failed, a stop was asked for or the set is dropped, every
// earlier file of those names stays as it was.
//
//   TCommitSet results(&stop);
//   TAtomicFile table(name);
//   table.Write(text);
//   results.Add(std::move(table));   // ... and the run's other files
//   if (!results.Commit()) report(results.Error());
class TCommitSet {
 public:
  // stop, when given, is read once more before the first rename.
  explicit TCommitSet(const std::atomic<bool>* stop = nullptr) : Stop(stop) {}
  ~TCommitSet() = default;  // the files' temporaries go with them
  TCommitSet(const TCommitSet&) = delete;
  TCommitSet& operator=(const TCommitSet&) = delete;

  // Takes a written file and flushes it to the disk. Returns an empty text,
  // else why the file failed (also when it had failed before); the set then
  // fails as a whole.
  std::string Add(TAtomicFile&& file);

  // Renames every file into place. False, and nothing renamed, after a
  // failure or once stop reads true; every temporary file is then removed.
  // A name that cannot be taken midway gives the names before it their
  // earlier files back.
  bool Commit();

  // Drops every file; the earlier files stay.
  void Abandon();

  // A result written elsewhere failed: the set fails with it (the first
  // message stays), so none of the run's results is put in place.
  void Fail(const std::string& message);

  bool Failed() const { return !Message.empty(); }
  bool Committed() const { return Done; }
  // The first failure, as TAtomicFile::Error gives it.
  const std::string& Error() const { return Message; }
  // The target names as given, in the order the files were added.
  std::vector<std::string> FileNames() const;

 private:
  const std::atomic<bool>* Stop;
  std::vector<TAtomicFile> Files;
  std::string Message;
  bool Done = false;
};

// For tests: while one lives, every TAtomicFile fails as a full disk would
// ("No space left on device") once more than limitBytes go into it, whether
// through Write or through TempName. Not for use beside real work.
class TDiskFullForTesting {
 public:
  explicit TDiskFullForTesting(std::size_t limitBytes);
  ~TDiskFullForTesting();
  TDiskFullForTesting(const TDiskFullForTesting&) = delete;
  TDiskFullForTesting& operator=(const TDiskFullForTesting&) = delete;
};

}  // namespace quillon
