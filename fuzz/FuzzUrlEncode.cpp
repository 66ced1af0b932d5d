// URL encoding of any bytes: the result holds only the characters a query
// value may carry unescaped, and decodes back to the input up to its first
// zero byte.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "UrlEncode.h"

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string encoded = quillon::net::UrlEncode(bytes);
  std::string decoded;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    const char c = encoded[i];
    if (c == '%') {
      if (i + 2 >= encoded.size()) std::abort();
      const int high = HexValue(encoded[i + 1]), low = HexValue(encoded[i + 2]);
      if (high < 0 || low < 0) std::abort();
      decoded.push_back(static_cast<char>(high * 16 + low));
      i += 2;
    } else if (c == '+') {
      decoded.push_back(' ');
    } else if (std::isalnum(static_cast<unsigned char>(c)) || std::strchr("!$'()*-.@_", c) != nullptr) {
      decoded.push_back(c);
    } else {
      std::abort();
    }
  }
  if (decoded != bytes.substr(0, bytes.find('\0'))) std::abort();
  return 0;
}
