#pragma once
// Where the bytes of a table come from: a plain file as it is, a gzip file
// unpacked, text held in memory, or a stream read once to its end. The
// reader counts the lines before it reads them, so whatever is not a plain
// file is first written to an anonymous temporary file that goes when it is
// closed.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/FileIo.h"
#include "table/CellGrid.h"

namespace quillon {

// How far reading goes before it gives up on a source.
struct TReadLimits {
  // Bytes of table text, after unpacking: the cells' 32-bit offsets allow no
  // more, and a source that never ends (standard input from a device) stops
  // here at the latest.
  std::uint64_t MaxBytes = TCellGrid::MaxTextBytes;
  // The longest line. A row this long holds millions of cells, and a table
  // within MaxBytes would have fewer than 64 such rows; a source without line
  // ends (a device of zero bytes, a binary file) is refused after this many
  // bytes instead of being held whole as one line.
  std::uint64_t MaxLineBytes = std::uint64_t{64} << 20;
  // Read between blocks, and while a pipe keeps the reader waiting: once it
  // reads true the reading ends as stopped.
  const std::atomic<bool>* Stop = nullptr;
  // When set, every byte the reading goes through is added here as it
  // passes, for another thread to watch: the bytes of a plain file or of
  // text held in memory pass twice (the line count, then the cells); what
  // had to be unpacked or copied from a stream passes once more.
  std::atomic<std::uint64_t>* Progress = nullptr;
  // Called once the lines are counted, before the cells are read: lets a
  // test change the file between the two passes.
  std::function<void()> BetweenPasses;
};

// Why reading gave up on a source before its end.
enum class TSourceVerdict { Fine, TooLarge, LongLine, Stopped };

// The limits' one rule, applied to a source's bytes as they pass block by
// block, also counting its line feeds.
class TSourceCheck {
 public:
  explicit TSourceCheck(const TReadLimits& limits, bool lines = true) : Limits(limits), CheckLines(lines) {}
  // Takes the next bytes; false once they pass a limit or a stop was asked
  // for, and Verdict says which.
  bool Pass(std::string_view block);
  TSourceVerdict Verdict = TSourceVerdict::Fine;
  std::uint64_t Bytes = 0;
  std::int64_t LineFeeds = 0;
  // Bytes of the longest line so far but the first (a header line, whose
  // length says nothing of the rows), the one still open included.
  std::uint64_t LongestLine() const { return std::max(Longest, LineFeeds > 0 ? LineBytes : 0); }

 private:
  TReadLimits Limits;
  bool CheckLines;
  std::uint64_t LineBytes = 0;  // since the last line feed
  std::uint64_t Longest = 0;    // of the lines after the first ended so far
};

// The two bytes every gzip stream begins with.
bool StartsLikeGzip(std::string_view bytes);

struct TTableSource {
  TFileHandle File;    // positioned at the first byte of the table text; null on failure
  std::string Reason;  // why there is no file: the text after "Cannot read file NAME: "
  TSourceVerdict Verdict = TSourceVerdict::Fine;  // a limit or a stop ended the reading
  bool Packed = false;                            // the source was gzip
};

// Opens fileName for reading; a gzip file is unpacked within the limits.
TTableSource OpenTableSource(const std::string& fileName, const TReadLimits& limits);

// The text (unpacked when it is gzip) in a temporary file.
TTableSource TableSourceFromText(std::string_view text, const TReadLimits& limits);

// The rest of stream, read to its end within the limits (unpacked when it is
// gzip), in a temporary file. Where the stream has a descriptor it is read
// through that, waiting for a pipe's bytes in short steps so that a stop is
// seen at once; nothing may have been read from it through stdio before.
TTableSource TableSourceFromStream(std::FILE* stream, const TReadLimits& limits);

}  // namespace quillon
