#pragma once
// Lines of an open file, read in large blocks. A line is the bytes up to a line
// feed (0x0A), without it; a carriage return before it stays in the line for
// the caller's trimming. The bytes after the last line feed form a last line
// when there are any.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string_view>

namespace quillon {

class TLineReader {
 public:
  explicit TLineReader(std::FILE* file, std::size_t blockSize = std::size_t{1} << 20);

  // The next line; false at the end of the file or after a read error. The
  // view stays valid until the next call. The bytes are the reader's own, so
  // a caller may change them in place.
  bool Next(std::span<char>& line);
  bool Next(std::string_view& line) {
    std::span<char> bytes;
    const bool read = Next(bytes);
    line = std::string_view(bytes.data(), bytes.size());
    return read;
  }

  // The errno value of a failed read, 0 when none failed.
  int Error() const { return ErrorCode; }

  // stop is read before every block: once it reads true, Next gives no more
  // lines and Stopped() tells why.
  void SetStop(const std::atomic<bool>* stop) { Stop = stop; }
  bool Stopped() const { return WasStopped; }
  // Every block's bytes are added to progress as they are read.
  void SetProgress(std::atomic<std::uint64_t>* progress) { Progress = progress; }

 private:
  // Reads the next block behind the unread bytes; false when nothing more came.
  bool Fill();

  std::FILE* File;
  // Not zeroed: a reader opened for a small table never touches most of its block.
  std::unique_ptr<char[]> Buffer;
  std::size_t Capacity;
  std::size_t Begin = 0;    // first unread byte
  std::size_t Scanned = 0;  // bytes from Begin on known to hold no line feed
  std::size_t End = 0;      // one past the last byte read
  bool AtEnd = false;
  int ErrorCode = 0;
  const std::atomic<bool>* Stop = nullptr;
  std::atomic<std::uint64_t>* Progress = nullptr;
  bool WasStopped = false;
};

}  // namespace quillon
