#pragma once
#include <string>

namespace quillon::net {

// UTF-8 text in the Western 8-bit code page (Windows-1252), the one the web
// service expects. A character the code page lacks, and each byte of a
// malformed sequence, becomes '?'.
std::string Utf8ToCodePage1252(const std::string& utf8);

}  // namespace quillon::net
