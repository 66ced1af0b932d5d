#include "core/AtomicFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <utility>

#include "core/FileIo.h"

namespace quillon {

namespace {

constexpr long long NoLimit = -1;
std::atomic<long long> DiskFullLimit{NoLimit};

// The hidden names beside a target ("." + base + ".earlier-" + 12 hex digits
// at the longest) keep at most this much of the target's name, and less where
// the file system's limit on a name is below the usual 255 bytes.
constexpr std::size_t MaxBaseInHiddenName = 200;
constexpr std::size_t HiddenNameExtra = 1 + 9 + 12;

std::string FolderPart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BasePart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The longest name (in bytes) the file system of folder takes.
std::size_t NameLimitIn(const std::string& folder) {
  const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
}

// A hidden name beside target that says what it belongs to, in case a killed
// process leaves it behind: "." + (the start of) target's name + kind + suffix.
std::string HiddenName(const std::string& target, const char* kind, const std::string& suffix) {
  const std::string folder = FolderPart(target);
  const std::size_t limit = NameLimitIn(folder);
  const std::size_t keep =
      std::min(MaxBaseInHiddenName, limit > HiddenNameExtra ? limit - HiddenNameExtra : std::size_t{1});
  return folder + "." + BasePart(target).substr(0, keep) + kind + suffix;
}

std::string RandomSuffix() {
  static std::atomic<unsigned> counter{0};
  std::random_device device;
  char text[32];
  std::snprintf(text, sizeof text, "%08x%04x", static_cast<unsigned>(device()), (counter++ & 0xffffu));
  return text;
}

int CreateTemporary(const std::string& target, std::string& temp, int& error) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = HiddenName(target, ".part-", RandomSuffix());
    const int descriptor = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0) return descriptor;
    if (errno != EEXIST) break;
  }
  error = errno;
  temp.clear();
  return -1;
}

bool WriteAll(int descriptor, const char* data, std::size_t size, int& error) {
  while (size > 0) {
    const ssize_t done = ::write(descriptor, data, size);
    if (done < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    data += done;
    size -= static_cast<std::size_t>(done);
  }
  return true;
}

}  // namespace

TAtomicFile::TAtomicFile(std::string fileName, const std::atomic<bool>* stop)
    : Target(std::move(fileName)), Stop(stop) {
  if (Target.empty() || Target.back() == '/') {
    Message = "No file name was given";
    return;
  }
  // Through a link the file it points to is rewritten, not the link replaced.
  std::string path = Target;
  struct stat existing {};
  if (::lstat(path.c_str(), &existing) == 0 && S_ISLNK(existing.st_mode)) {
    if (char* resolved = ::realpath(Target.c_str(), nullptr)) {
      path = resolved;
      std::free(resolved);
    }
  }
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  // A pipe would block the writer (for ever, when nobody reads it), and a
  // device or a folder is no place for a result; neither is opened nor
  // replaced. Only the type is looked at, which never waits.
  if (exists && !S_ISREG(existing.st_mode)) {
    Fail(NotRegularFileText(existing.st_mode));
    return;
  }
  // Found now rather than at the rename, after all the work.
  const std::size_t nameLength = BasePart(path).size();
  const std::size_t nameLimit = NameLimitIn(FolderPart(path));
  if (nameLength > nameLimit) {
    Fail(SystemErrorText(ENAMETOOLONG) + " (" + std::to_string(nameLength) +
         " bytes; the file system there takes at most " + std::to_string(nameLimit) + ")");
    return;
  }
  Final = path;
  int error = 0;
  Descriptor = CreateTemporary(Final, Temp, error);
  if (Descriptor < 0) {
    Fail(SystemErrorText(error));
    return;
  }
  // Rewriting a file keeps the permissions it was given.
  if (exists) ::fchmod(Descriptor, existing.st_mode & 07777);
}

TAtomicFile::~TAtomicFile() { Discard(); }

TAtomicFile::TAtomicFile(TAtomicFile&& other) noexcept
    : Target(std::move(other.Target)),
      Final(std::move(other.Final)),
      Temp(std::exchange(other.Temp, std::string())),
      Stop(other.Stop),
      Descriptor(std::exchange(other.Descriptor, -1)),
      Written(other.Written),
      Message(std::move(other.Message)),
      Done(other.Done) {}

TAtomicFile& TAtomicFile::operator=(TAtomicFile&& other) noexcept {
  if (this != &other) {
    Discard();
    Target = std::move(other.Target);
    Final = std::move(other.Final);
    Temp = std::exchange(other.Temp, std::string());
    Stop = other.Stop;
    Descriptor = std::exchange(other.Descriptor, -1);
    Written = other.Written;
    Message = std::move(other.Message);
    Done = other.Done;
  }
  return *this;
}

bool TAtomicFile::Write(std::string_view bytes) {
  if (Failed() || Done) return false;
  if (StopRequested()) {
    Fail("the writing was stopped");
    return false;
  }
  std::size_t size = bytes.size();
  const long long limit = DiskFullLimit.load();
  const bool overLimit = limit != NoLimit && Written + size > static_cast<std::size_t>(limit);
  if (overLimit) size = static_cast<std::size_t>(limit) - std::min(Written, static_cast<std::size_t>(limit));
  int error = 0;
  if (!WriteAll(Descriptor, bytes.data(), size, error)) {
    Fail(SystemErrorText(error));
    return false;
  }
  Written += size;
  if (overLimit) {
    Fail(SystemErrorText(ENOSPC));
    return false;
  }
  return true;
}

bool TAtomicFile::Commit() {
  if (Done) return true;
  if (!Flush()) return false;
  if (StopRequested()) {
    Fail("the writing was stopped");
    return false;
  }
  if (!Rename()) return false;
  SyncFolder();
  return true;
}

bool TAtomicFile::Flush() {
  if (Failed()) return false;
  if (Descriptor < 0) return true;  // flushed before
  if (::close(std::exchange(Descriptor, -1)) != 0) {
    Fail(SystemErrorText(errno));
    return false;
  }
  // Opened again by name: a writer given TempName may have put a new file there.
  const int descriptor = ::open(Temp.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    Fail(SystemErrorText(errno));
    return false;
  }
  const long long limit = DiskFullLimit.load();
  struct stat written {};
  int error = 0;
  if (limit != NoLimit && ::fstat(descriptor, &written) == 0 && written.st_size > limit) error = ENOSPC;
  // The data reach the disk before the name does, so a crash right after the
  // rename cannot leave an empty or partial file under the final name.
  if (error == 0 && ::fsync(descriptor) != 0 && errno != EINVAL && errno != EROFS) error = errno;
  ::close(descriptor);
  if (error != 0) {
    Fail(SystemErrorText(error));
    return false;
  }
  return true;
}

bool TAtomicFile::Rename() {
  if (Failed()) return false;
  if (::rename(Temp.c_str(), Final.c_str()) != 0) {
    Fail(SystemErrorText(errno));
    return false;
  }
  Temp.clear();
  Done = true;
  return true;
}

// The rename itself reaches the disk with the folder's entries; a failure
// here loses nothing already written, so it is not reported.
void TAtomicFile::SyncFolder() const {
  const std::string folder = FolderPart(Final);
  const int folderDescriptor =
      ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderDescriptor >= 0) {
    ::fsync(folderDescriptor);
    ::close(folderDescriptor);
  }
}

void TAtomicFile::Abandon() {
  if (Done || Failed()) {
    Discard();
    return;
  }
  Fail("the writing was abandoned");
}

void TAtomicFile::Fail(const std::string& reason) {
  Discard();
  if (Message.empty()) Message = "Cannot write file " + Target + ": " + reason;
}

void TAtomicFile::Discard() {
  if (Descriptor >= 0) ::close(std::exchange(Descriptor, -1));
  if (!Temp.empty() && !Done) ::unlink(Temp.c_str());
  Temp.clear();
}

std::string WriteFileAtomically(const std::string& fileName, std::string_view bytes,
                                const std::atomic<bool>* stop) {
  TAtomicFile file(fileName, stop);
  if (file.Write(bytes)) file.Commit();
  return file.Error();
}

bool TAtomicFile::ClaimOneBlock() {
  if (Failed() || Done || Descriptor < 0) return false;
  struct stat status {};
  const off_t block = ::fstat(Descriptor, &status) == 0 && status.st_blksize > 0 ? status.st_blksize : 4096;
  // The space itself is asked for, not merely written into a cache that a
  // file system may fill before it has found the blocks.
  const int error = ::posix_fallocate(Descriptor, 0, block);
  if (error != 0) {
    Fail(SystemErrorText(error));
    return false;
  }
  return true;
}

std::string CheckWritable(const std::string& fileName) {
  TAtomicFile probe(fileName);
  const bool writable = probe.ClaimOneBlock();
  const std::string failure = probe.Error();
  probe.Abandon();
  return writable ? std::string() : failure;
}

std::string TCommitSet::Add(TAtomicFile&& file) {
  if (Done) throw std::logic_error("a file is added to a set already put in place");
  file.Flush();
  std::string failure = file.Error();
  if (!failure.empty()) {
    Fail(failure);
    return failure;
  }
  Files.push_back(std::move(file));
  return {};
}

bool TCommitSet::Commit() {
  if (Done) return true;
  if (!Failed() && Stop != nullptr && Stop->load()) Fail("the writing was stopped");
  if (Failed()) {
    Abandon();
    return false;
  }
  // Each earlier file keeps a second name until every rename is done, so a
  // name that cannot be taken midway gives those before it their earlier
  // files back (a file system without hard links keeps only the new ones).
  std::vector<std::string> earlier(Files.size());
  std::vector<bool> existed(Files.size(), false);
  for (std::size_t i = 0; i < Files.size(); ++i) {
    const TAtomicFile& file = Files[i];
    const std::string name = HiddenName(file.Final, ".earlier-", RandomSuffix());
    if (::link(file.Final.c_str(), name.c_str()) == 0) earlier[i] = name;
    existed[i] = !earlier[i].empty() || errno != ENOENT;
  }
  // Renames only: every byte is on the disk already, so the moment in which
  // some names show new results and others earlier ones stays short.
  std::size_t renamed = 0;
  while (renamed < Files.size() && Files[renamed].Rename()) ++renamed;
  if (renamed < Files.size()) {
    Fail(Files[renamed].Error());
    for (std::size_t i = 0; i < renamed; ++i) {
      const TAtomicFile& file = Files[i];
      if (!earlier[i].empty()) {
        if (::rename(earlier[i].c_str(), file.Final.c_str()) == 0) earlier[i].clear();
      } else if (!existed[i]) {
        ::unlink(file.Final.c_str());
      }
    }
  }
  for (const std::string& name : earlier)
    if (!name.empty()) ::unlink(name.c_str());
  if (Failed()) {
    Abandon();
    return false;
  }
  Done = true;
  std::vector<std::string> synced;
  for (const TAtomicFile& file : Files) {
    const std::string folder = FolderPart(file.Final);
    if (std::find(synced.begin(), synced.end(), folder) != synced.end()) continue;
    synced.push_back(folder);
    file.SyncFolder();
  }
  return true;
}

void TCommitSet::Abandon() {
  if (Done) return;
  Files.clear();
}

std::vector<std::string> TCommitSet::FileNames() const {
  std::vector<std::string> names;
  names.reserve(Files.size());
  for (const TAtomicFile& file : Files) names.push_back(file.FileName());
  return names;
}

void TCommitSet::Fail(const std::string& message) {
  if (Message.empty()) Message = message;
}

TDiskFullForTesting::TDiskFullForTesting(std::size_t limitBytes) {
  DiskFullLimit.store(static_cast<long long>(limitBytes));
}

TDiskFullForTesting::~TDiskFullForTesting() { DiskFullLimit.store(NoLimit); }

}  // namespace quillon
