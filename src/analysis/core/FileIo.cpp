#include "core/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace quillon {

std::string SystemErrorText(int error) { return std::error_code(error, std::generic_category()).message(); }

std::string NotRegularFileText(mode_t mode) {
  if (S_ISREG(mode)) return {};
  if (S_ISDIR(mode)) return SystemErrorText(EISDIR);
  if (S_ISFIFO(mode)) return "Is a pipe, not a regular file";
  if (S_ISSOCK(mode)) return "Is a socket, not a regular file";
  return "Is a device, not a regular file";
}

TFileHandle OpenFile(const std::string& fileName, const char* mode, std::string& reason) {
  errno = 0;
  TFileHandle file(std::fopen(fileName.c_str(), mode));
  if (!file) {
    reason = SystemErrorText(errno != 0 ? errno : EIO);
    return file;
  }
  std::setvbuf(file.get(), nullptr, _IONBF, 0);
  return file;
}

namespace {

// Closes the descriptor on every way out.
struct TDescriptor {
  int Fd;
  ~TDescriptor() {
    if (Fd >= 0) ::close(Fd);
  }
};

}  // namespace

TRegularFile OpenRegularFile(const std::string& path) {
  TRegularFile result;
  // The type is looked at before the open, which would wait for a pipe's
  // writer or act on a device, and again on the descriptor, in case
  // something else took the name in between.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    result.Exists = errno != ENOENT && errno != ENOTDIR;
    result.Problem = SystemErrorText(errno);
    return result;
  }
  result.Exists = true;
  result.Problem = NotRegularFileText(status.st_mode);
  if (!result.Problem.empty()) return result;
  TDescriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  if (file.Fd < 0 || ::fstat(file.Fd, &status) != 0) {
    result.Problem = SystemErrorText(errno);
    return result;
  }
  result.Problem = NotRegularFileText(status.st_mode);
  if (!result.Problem.empty()) return result;
  // A regular file never blocks; the flag goes so that reads behave as usual.
  const int flags = ::fcntl(file.Fd, F_GETFL);
  if (flags >= 0) ::fcntl(file.Fd, F_SETFL, flags & ~O_NONBLOCK);
  errno = 0;
  result.File.reset(::fdopen(file.Fd, "rb"));
  if (!result.File) {
    result.Problem = SystemErrorText(errno != 0 ? errno : EIO);
    return result;
  }
  file.Fd = -1;  // the stream owns it now
  std::setvbuf(result.File.get(), nullptr, _IONBF, 0);
  result.Size = static_cast<std::uint64_t>(std::max<off_t>(status.st_size, 0));
  return result;
}

TFileBytes ReadRegularFile(const std::string& path, std::size_t maxBytes) {
  TFileBytes result;
  TRegularFile opened = OpenRegularFile(path);
  result.Exists = opened.Exists;
  if (!opened.File) {
    if (result.Exists) result.Problem = opened.Problem;
    return result;
  }
  const int descriptor = fileno(opened.File.get());
  if (opened.Size > maxBytes) {
    result.Problem = "Is larger than " + std::to_string(maxBytes) + " bytes";
    return result;
  }
  char block[4096];
  for (;;) {
    const ssize_t read = ::read(descriptor, block, sizeof block);
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) {
      result.Problem = SystemErrorText(errno);
      result.Bytes.clear();
      return result;
    }
    if (read == 0) break;
    result.Bytes.append(block, static_cast<std::size_t>(read));
    // A file that grows while it is read is cut off rather than followed.
    if (result.Bytes.size() > maxBytes) {
      result.Problem = "Is larger than " + std::to_string(maxBytes) + " bytes";
      result.Bytes.clear();
      return result;
    }
  }
  result.Read = true;
  return result;
}

}  // namespace quillon
