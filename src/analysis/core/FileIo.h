#pragma once
// Byte-exact file access for the table readers (result files are written
// through AtomicFile.h). Tables are 8-bit text: nothing here transcodes, and
// every failure comes back as the system's text for it instead of an exception.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace quillon {

struct TFileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using TFileHandle = std::unique_ptr<std::FILE, TFileCloser>;

// The system's text for an errno value, e.g. "No such file or directory".
std::string SystemErrorText(int error);

// Why something of this type (st_mode) cannot stand for a file of ours, e.g.
// "Is a pipe, not a regular file"; empty for a regular file.
std::string NotRegularFileText(mode_t mode);

// Opens fileName in binary mode ("rb", "wb"), unbuffered: the callers read and
// write in large blocks of their own. Null on failure, with reason set.
TFileHandle OpenFile(const std::string& fileName, const char* mode, std::string& reason);

// A regular file opened for reading (unbuffered, as OpenFile opens it). A
// pipe, a device or a folder at the path is refused without waiting on it:
// the file is opened without blocking and its type checked before a byte is
// read.
struct TRegularFile {
  TFileHandle File;     // null when the path is no regular file or cannot be opened
  bool Exists = false;  // something is at the path
  std::string Problem;  // why File is null: "Is a pipe, not a regular file", "No such file or directory"
  std::uint64_t Size = 0;
};
TRegularFile OpenRegularFile(const std::string& path);

// A small file of settings read whole. A pipe, a device or a folder at the
// path is refused without waiting on it: the file is opened without blocking
// and its type checked before a byte is read.
struct TFileBytes {
  bool Exists = false;  // something is at the path
  bool Read = false;    // it was a regular file of at most maxBytes, read whole
  std::string Bytes;
  std::string Problem;  // why it was not read, when it exists
};
TFileBytes ReadRegularFile(const std::string& path, std::size_t maxBytes);

}  // namespace quillon
