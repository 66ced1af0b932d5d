/*
 * Hands out lines as views into one buffer. Next searches the unread bytes for a line feed and,
 * finding none, has Fill move them to the front, double the buffer if they fill it, and read more
 * behind them.
 */
#include "table/LineReader.h"

#include <cerrno>
#include <cstring>

namespace quillon {

TLineReader::TLineReader(std::FILE* file, std::size_t blockSize)
    : File(file), Buffer(std::make_unique_for_overwrite<char[]>(blockSize)), Capacity(blockSize) {}

bool TLineReader::Next(std::span<char>& line) {
  for (;;) {
    char* begin = Buffer.get() + Begin;
    const std::size_t unread = End - Begin;
    if (const void* feed = std::memchr(begin + Scanned, '\n', unread - Scanned)) {
      const std::size_t length = static_cast<const char*>(feed) - begin;
      line = std::span<char>(begin, length);
      Begin += length + 1;
      Scanned = 0;
      return true;
    }
    // Scanned counts from Begin, so it still holds after Fill moves the bytes, and a line spanning
    // several blocks is searched only once.
    Scanned = unread;
    if (!Fill()) {
      // After an error or a stop the unread bytes may be a cut line, so they are withheld.
      if (ErrorCode != 0 || WasStopped || Begin == End) return false;
      line = std::span<char>(Buffer.get() + Begin, End - Begin);
      Begin = End;
      Scanned = 0;
      return true;
    }
  }
}

bool TLineReader::Fill() {
  if (AtEnd) return false;
  if (Stop != nullptr && Stop->load()) {
    WasStopped = true;
    return false;
  }
  // Keep the unread part of a line at the front; a line longer than the
  // buffer doubles it.
  if (Begin > 0) {
    std::memmove(Buffer.get(), Buffer.get() + Begin, End - Begin);
    End -= Begin;
    Begin = 0;
  }
  if (End == Capacity) {
    auto bigger = std::make_unique_for_overwrite<char[]>(Capacity * 2);
    std::memcpy(bigger.get(), Buffer.get(), End);
    Buffer = std::move(bigger);
    Capacity *= 2;
  }
  const std::size_t wanted = Capacity - End;
  errno = 0;
  const std::size_t read = std::fread(Buffer.get() + End, 1, wanted, File);
  End += read;
  if (Progress != nullptr) Progress->fetch_add(read, std::memory_order_relaxed);
  if (read < wanted) {
    if (std::ferror(File)) {
      ErrorCode = errno != 0 ? errno : EIO;
      return false;
    }
    // Bytes of this last short block still count as read; the next Fill returns false at once.
    AtEnd = true;
  }
  return read > 0;
}

}  // namespace quillon
