/*
 * Turns a web reply's bytes into UTF-8 text by the charset in its Content-Type value. DecodeReply
 * asks CharsetOf for the lower-case charset name, looks it up in two lists of aliases and converts
 * the body by the list that matched. A name in neither list gives a failed result whose error
 * quotes a shortened copy of that name.
 */
#include "ReplyCharset.h"

#include <algorithm>

#include "CodePage.h"

namespace quillon::net {

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool OneOf(const std::string& name, std::initializer_list<const char*> names) {
  return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == n; });
}

}  // namespace

std::string CharsetOf(std::string_view contentType) {
  std::size_t at = contentType.find(';');
  while (at != std::string_view::npos) {
    const std::size_t next = contentType.find(';', at + 1);
    const std::string_view parameter =
        contentType.substr(at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1);
    // Moves on before the tests below, so that a continue goes to the next parameter and npos ends
    // the loop.
    at = next;
    const std::size_t equals = parameter.find('=');
    if (equals == std::string_view::npos || Lower(Trimmed(parameter.substr(0, equals))) != "charset")
      continue;
    std::string_view value = Trimmed(parameter.substr(equals + 1));
    // Needs two characters, or a lone quote would count as both the opening and the closing one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    return Lower(value);
  }
  return {};
}

TDecodedReply DecodeReply(std::string_view body, std::string_view contentType) {
  const std::string charset = CharsetOf(contentType);
  if (charset.empty() || OneOf(charset, {"utf-8", "utf8", "us-ascii", "ascii"})) {
    if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
    return {true, ValidUtf8(body), {}};
  }
  if (OneOf(charset, {"iso-8859-1", "iso8859-1", "iso_8859-1", "latin1", "l1", "cp819", "windows-1252",
                      "cp1252", "x-cp1252"}))
    return {true, CodePage1252ToUtf8(body), {}};
  // The name comes from the server, so the message holds at most 40 bytes of it, with '?' for each
  // unexpected one: "shift jis" is shown as "shift?jis".
  std::string shown = charset.substr(0, 40);
  for (char& c : shown)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == ':'))
      c = '?';
  return {false, {}, "the reply's charset \"" + shown + "\" cannot be read"};
}

}  // namespace quillon::net
