#pragma once
// Byte-exact file access for the table readers (result files are written
// through AtomicFile.h). Tables are 8-bit text: nothing here transcodes, and
// every failure comes back as the system's text for it instead of an exception.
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

// Opens fileName in binary mode ("rb", "wb"), unbuffered: the callers read and
// write in large blocks of their own. Null on failure, with reason set.
TFileHandle OpenFile(const std::string& fileName, const char* mode, std::string& reason);

}  // namespace quillon
