#pragma once
// Reading a web reply's body as text in the charset its Content-Type names.
#include <string>
#include <string_view>

namespace quillon::net {

struct TDecodedReply {
  bool Ok = false;
  std::string Text;   // UTF-8
  std::string Error;  // names the charset that could not be read
};

// The charset parameter of a Content-Type value, lower-case and unquoted;
// empty when there is none.
std::string CharsetOf(std::string_view contentType);

// The body in UTF-8. No charset means UTF-8 (the service's own); UTF-8 and
// US-ASCII are read as UTF-8 with malformed bytes shown as U+FFFD; ISO-8859-1
// and Windows-1252 (and their aliases) are read as Windows-1252, as browsers
// read them, because servers that declare Latin-1 send the code page's
// quotes and euro sign. Any other charset fails rather than show garbled text.
TDecodedReply DecodeReply(std::string_view body, std::string_view contentType);

}  // namespace quillon::net
