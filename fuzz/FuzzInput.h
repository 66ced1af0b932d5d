#pragma once
// The fuzzer's bytes as a file the readers can open by name: an anonymous
// in-memory file, so a run does not touch the disk.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace quillon::fuzz {

class TMemoryFile {
 public:
  TMemoryFile(const std::uint8_t* data, std::size_t size) : Fd(memfd_create("quillon-fuzz", 0)) {
    if (Fd < 0) throw std::runtime_error("memfd_create failed");
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = write(Fd, data + done, size - done);
      if (n <= 0) throw std::runtime_error("writing the fuzz input failed");
      done += static_cast<std::size_t>(n);
    }
  }
  ~TMemoryFile() { close(Fd); }
  TMemoryFile(const TMemoryFile&) = delete;
  TMemoryFile& operator=(const TMemoryFile&) = delete;

  std::string Path() const { return "/proc/self/fd/" + std::to_string(Fd); }

 private:
  int Fd;
};

}  // namespace quillon::fuzz
