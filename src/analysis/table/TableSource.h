#pragma once
// Where the bytes of a table come from: a plain file as it is, a gzip file
// unpacked, or text held in memory. The reader counts the lines before it
// reads them, so whatever is not a plain file is first written to an
// anonymous temporary file that goes when it is closed.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/FileIo.h"

namespace quillon {

// The two bytes every gzip stream begins with.
bool StartsLikeGzip(std::string_view bytes);

struct TTableSource {
  TFileHandle File;    // positioned at the first byte of the table text; null on failure
  std::string Reason;  // why there is no file: the text after "Cannot read file NAME: "
  bool TooLarge = false;
  std::uint64_t Bytes = 0;  // with TooLarge: the bytes seen before giving up
};

// Opens fileName for reading; a gzip file is unpacked, and refused as too
// large once its text passes maxBytes.
TTableSource OpenTableSource(const std::string& fileName, std::uint64_t maxBytes);

// The text (unpacked when it is gzip) in a temporary file.
TTableSource TableSourceFromText(std::string_view text, std::uint64_t maxBytes);

}  // namespace quillon
