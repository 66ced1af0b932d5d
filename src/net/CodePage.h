#pragma once
#include <string>
#include <string_view>

namespace quillon::net {

// UTF-8 text in the Western 8-bit code page (Windows-1252), the one the web
// service expects. A character the code page lacks, and each byte of a
// malformed sequence, becomes '?'.
std::string Utf8ToCodePage1252(const std::string& utf8);

// Windows-1252 text in UTF-8; the five bytes the code page leaves unassigned
// become U+FFFD.
std::string CodePage1252ToUtf8(std::string_view bytes);

// The text with every byte that is not part of a well-formed UTF-8 sequence
// replaced by U+FFFD, so whatever is shown or parsed later is valid UTF-8.
std::string ValidUtf8(std::string_view bytes);

}  // namespace quillon::net
