#include "core/FileIo.h"

#include <cerrno>
#include <system_error>

namespace quillon {

std::string SystemErrorText(int error) { return std::error_code(error, std::generic_category()).message(); }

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

}  // namespace quillon
