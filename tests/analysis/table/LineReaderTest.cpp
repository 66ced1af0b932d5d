/*
 * Writes small files and reads them back through TLineReader, which splits at line feeds only and
 * keeps carriage returns and NUL bytes. Each case runs with four block sizes, so the same line end
 * falls inside, at the edge of and beyond a block.
 */
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "core/FileIo.h"
#include "table/LineReader.h"

using namespace quillon;
using quillon::test::TTempFolder;

TEST(LineReader, SplitsAtLineFeedsWhateverTheBlockSize) {
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"empty", "", {}},
      {"unended line", "abc", {"abc"}},
      {"ended lines", "ab\ncd\n", {"ab", "cd"}},
      {"carriage returns stay", "ab\r\ncd\r", {"ab\r", "cd\r"}},
      {"empty lines", "\n\nx\n\n", {"", "", "x", ""}},
      {"NUL bytes", std::string("a\0b\n\0", 5), {std::string("a\0b", 3), std::string(1, '\0')}},
      {"line longer than the block", "0123456789abcdef\nx", {"0123456789abcdef", "x"}},
  };
  TTempFolder folder;
  for (const std::size_t blockSize : {1, 2, 3, 64}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", block " + std::to_string(blockSize));
      std::string reason;
      const TFileHandle file = OpenFile(folder.Write("lines.txt", c.bytes), "rb", reason);
      ASSERT_TRUE(file) << reason;
      TLineReader reader(file.get(), blockSize);
      std::vector<std::string> lines;
      // Next fills this view, and each line is copied into a string before the next call.
      std::string_view line;
      while (reader.Next(line)) lines.emplace_back(line);
      EXPECT_EQ(lines, c.lines);
      // Next also returns false at the end of the file, so the error code has to show that no read
      // failed.
      EXPECT_EQ(reader.Error(), 0);
    }
  }
}
