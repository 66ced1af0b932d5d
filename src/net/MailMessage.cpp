#include "MailMessage.h"

#include <algorithm>
#include <string_view>

#include "TextLines.h"

namespace quillon::net {

namespace {

const char Hex[] = "0123456789ABCDEF";

// Line breaks become blanks and other controls go, so the value stays on
// its header line.
std::string HeaderValue(const std::string& text) {
  std::string out;
  bool lastWasBreak = false;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    const bool lineBreak = c == '\r' || c == '\n';
    if (lineBreak && !lastWasBreak) out += ' ';
    lastWasBreak = lineBreak;
    if (!lineBreak && (c >= 0x20 || c == '\t') && c != 0x7F) out += ch;
  }
  return out;
}

bool IsPrintableAscii(const std::string& text) {
  for (const char ch : text)
    if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) > 0x7E) return false;
  return true;
}

std::string Base64(std::string_view bytes) {
  static const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
    out += Alphabet[(v >> 18) & 63];
    out += Alphabet[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? Alphabet[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? Alphabet[v & 63] : '=';
  }
  return out;
}

// A header line that holds encoded words is at most this long (RFC 2047).
constexpr std::size_t MaxEncodedLine = 76;

// UTF-8 text as encoded words, each holding whole characters, folded onto
// continuation lines so that no line passes MaxEncodedLine. firstLineUsed:
// the characters ("Subject: ") before the first word on its line.
std::string EncodedWords(const std::string& text, std::size_t firstLineUsed) {
  const std::string open = "=?UTF-8?B?", close = "?=";
  std::string out;
  std::size_t used = firstLineUsed;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t room = MaxEncodedLine > used + open.size() + close.size()
                                 ? MaxEncodedLine - used - open.size() - close.size()
                                 : 0;
    // Whole base64 quanta; never less than one 4-byte character.
    const std::size_t maxBytes = std::max<std::size_t>(room / 4 * 3, 6);
    std::size_t end = std::min(text.size(), at + maxBytes);
    while (end < text.size() && end > at + 1 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    std::string word = open;
    word += Base64(std::string_view(text).substr(at, end - at));
    word += close;
    out += word;
    at = end;
    if (at < text.size()) {
      out += "\r\n ";
      used = 1;
    } else {
      used += word.size();
    }
  }
  return out;
}

// The characters after the last line break of text.
std::size_t LastLineLength(const std::string& text) {
  const std::size_t lineBreak = text.rfind('\n');
  return lineBreak == std::string::npos ? text.size() : text.size() - lineBreak - 1;
}

bool NeedsEncoding(const std::string& value) { return !IsPrintableAscii(value) || value.size() > 900; }

// The header line "Name: value".
std::string UnstructuredHeader(const std::string& name, const std::string& value) {
  const std::string head = name + ": ";
  return head + (NeedsEncoding(value) ? EncodedWords(value, head.size()) : value);
}

std::string DisplayName(const std::string& name, std::size_t firstLineUsed) {
  if (NeedsEncoding(name)) return EncodedWords(name, firstLineUsed);
  std::string quoted = "\"";
  for (const char c : name) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string QuotedPrintableLine(const std::string& line) {
  std::string out;
  std::size_t width = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    const bool last = i + 1 == line.size();
    std::string token;
    // Blanks stand as they are except at the end of a line, where they are encoded.
    if (((c == ' ' || c == '\t') && !last) || (c > ' ' && c <= '~' && c != '='))
      token = static_cast<char>(c);
    else
      token = {'=', Hex[c >> 4], Hex[c & 15]};
    if (width + token.size() > 75) {
      out += "=\r\n";
      width = 0;
    }
    out += token;
    width += token.size();
  }
  return out;
}

std::string DateText(std::time_t date) {
  static const char* const Days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm tm{};
  gmtime_r(&date, &tm);
  char text[64];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d +0000", Days[tm.tm_wday], tm.tm_mday,
                Months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

}  // namespace

bool IsPlainMailAddress(const std::string& address) {
  const std::size_t at = address.find('@');
  if (at == std::string::npos || at == 0 || at + 1 == address.size() ||
      address.find('@', at + 1) != std::string::npos)
    return false;
  for (const char ch : address) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= ' ' || c >= 0x7F || std::string_view("<>()[],;:\"\\").find(ch) != std::string_view::npos)
      return false;
  }
  return true;
}

std::string ComposeMail(const TMailMessage& mail, std::time_t date, const std::string& messageId) {
  std::string text;
  text += "Date: " + DateText(date) + "\r\n";
  std::string from = "From: ";
  from += DisplayName(HeaderValue(mail.FromName), from.size());
  const std::string address = "<" + HeaderValue(mail.FromAddress) + ">";
  // The address goes on a line of its own rather than push an encoded word's
  // line past its limit.
  from += (LastLineLength(from) + 1 + address.size() > MaxEncodedLine && from.find("=?") != std::string::npos)
              ? "\r\n "
              : " ";
  text += from + address + "\r\n";
  text += "To: <" + HeaderValue(mail.ToAddress) + ">\r\n";
  text += UnstructuredHeader("Subject", HeaderValue(mail.Subject)) + "\r\n";
  text += "Message-ID: <" + HeaderValue(messageId) + ">\r\n";
  text += "MIME-Version: 1.0\r\n";
  text += "Content-Type: text/plain; charset=UTF-8\r\n";
  text += "Content-Transfer-Encoding: quoted-printable\r\n";
  text += "\r\n";
  for (const std::string& line : SplitLines(mail.Body)) text += QuotedPrintableLine(line) + "\r\n";
  return text;
}

}  // namespace quillon::net
