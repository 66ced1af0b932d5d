#pragma once
// A mail as the SMTP server receives it after DATA.
#include <ctime>
#include <string>

namespace quillon::net {

struct TMailMessage {
  std::string FromName;  // display name, UTF-8
  std::string FromAddress;
  std::string ToAddress;
  std::string Subject;  // UTF-8
  std::string Body;     // UTF-8, any line ends
};

// The message with its headers, CR LF line ends and a quoted-printable UTF-8
// body (7-bit clean, no line over 76 characters, so any server relays it).
// Line breaks in header values become blanks, so no value can add a header;
// non-ASCII header text goes out as encoded words. Dot-stuffing is left to
// the SMTP client.
std::string ComposeMail(const TMailMessage& mail, std::time_t date, const std::string& messageId);

// An address that can stand in a header and in the SMTP envelope as it is:
// local@domain without blanks, controls, brackets, quotes or separators.
bool IsPlainMailAddress(const std::string& address);

}  // namespace quillon::net
