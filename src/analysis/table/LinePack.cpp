#include "table/LinePack.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace quillon {

namespace {

bool IsPadding(char c) { return static_cast<unsigned char>(c) <= 32 && c != '\t'; }

// The cells found so far and where they went.
class TPacker {
 public:
  TPacker(char* out, std::span<std::uint32_t> ends) : Out(out), Ends(ends) {}

  // Takes the cell of `length` bytes at `cell`, already trimmed.
  void Add(const char* cell, std::size_t length) {
    if (length > 0) Filled = Cells + 1;
    if (Cells < Ends.size()) {
      std::memcpy(Out + Written, cell, length);
      Written += length;
      Ends[Cells] = static_cast<std::uint32_t>(Written);
    }  // padding beyond the table's columns takes no room
    ++Cells;
  }

  std::size_t Result() const {
    const std::size_t wanted = Ends.size();
    return Cells < wanted || Filled > wanted ? Filled : wanted;
  }

 private:
  char* Out;
  std::span<std::uint32_t> Ends;
  std::size_t Written = 0;
  std::size_t Cells = 0;
  std::size_t Filled = 0;  // cells up to the last non-empty one
};

// Byte by byte, trimming every cell: for lines with blanks or control bytes
// inside them.
std::size_t PackBytes(std::string_view line, char* out, std::span<std::uint32_t> ends) {
  TPacker packer(out, ends);
  const char* in = line.data();
  const char* const end = in + line.size();
  for (;;) {
    while (in < end && IsPadding(*in)) ++in;
    const char* const cell = in;
    while (in < end && *in != '\t') ++in;
    const char* last = in;
    while (last > cell && static_cast<unsigned char>(last[-1]) <= 32) --last;
    packer.Add(cell, static_cast<std::size_t>(last - cell));
    if (in == end) break;
    ++in;
  }
  return packer.Result();
}

// Eight bytes at a time, as one 64-bit word: portable, and on 64-bit
// processors nearly as quick as vector instructions for cells this short.
constexpr std::uint64_t EveryByte(unsigned char byte) { return 0x0101010101010101u * byte; }
constexpr std::uint64_t HighBits = EveryByte(0x80);
constexpr std::uint64_t LowBits = EveryByte(0x7F);

// The high bit of each byte of word that equals `byte`, and of no other:
// exact per byte, as no sum carries into the next one.
std::uint64_t BytesEqual(std::uint64_t word, unsigned char byte) {
  const std::uint64_t x = word ^ EveryByte(byte);
  return ~(((x & LowBits) + LowBits) | x) & HighBits;
}

// The high bit of each byte of word that is 32 or less.
std::uint64_t BytesUpTo32(std::uint64_t word) {
  return ~(((word & LowBits) + EveryByte(0x7F - 32)) | word) & HighBits;
}

// Splits a line at its tabs eight bytes at a time; false, with nothing
// decided, when a byte up to 32 other than a tab makes cells need trimming.
bool PackWords(std::string_view line, TPacker& packer) {
  const char* const p = line.data();
  const std::size_t n = line.size();
  std::size_t cell = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    std::uint64_t tabs = BytesEqual(word, '\t');
    if ((BytesUpTo32(word) & ~tabs) != 0) return false;
    while (tabs != 0) {
      const std::size_t tab = i + static_cast<std::size_t>(std::countr_zero(tabs)) / 8;
      packer.Add(p + cell, tab - cell);
      cell = tab + 1;
      tabs &= tabs - 1;
    }
  }
  for (; i < n; ++i) {
    if (p[i] == '\t') {
      packer.Add(p + cell, i - cell);
      cell = i + 1;
    } else if (IsPadding(p[i])) {
      return false;
    }
  }
  packer.Add(p + cell, n - cell);
  return true;
}

}  // namespace

std::string_view StripLineEnds(std::string_view line) {
  std::size_t begin = 0;
  std::size_t end = line.size();
  while (begin < end && IsPadding(line[begin])) ++begin;
  while (end > begin && IsPadding(line[end - 1])) --end;
  return line.substr(begin, end - begin);
}

std::size_t PackLine(std::string_view line, char* out, std::span<std::uint32_t> ends) {
  const std::string_view stripped = StripLineEnds(line);
  if (std::none_of(stripped.begin(), stripped.end(),
                   [](char c) { return static_cast<unsigned char>(c) > 32; }))
    return 0;  // a blank line
  if constexpr (std::endian::native == std::endian::little) {
    TPacker packer(out, ends);
    if (PackWords(stripped, packer)) return packer.Result();
  }
  return PackBytes(stripped, out, ends);
}

}  // namespace quillon
