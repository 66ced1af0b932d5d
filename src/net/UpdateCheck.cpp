/*
 * Builds the version check's request address and turns the reply into a list of updates.
 * ParseUpdateReply first has JoinedRecords bring the separators to CR LF, then walks that text
 * record by record, splits each at '|' and checks it before filling its entry. A refusal returns a
 * fresh result, so entries read earlier are dropped with it. The abandon flag is polled in both
 * stages.
 */
#include "UpdateCheck.h"

#include <algorithm>

#include "ProgramIdentity.h"

namespace quillon::net {

namespace {

// As a signed char, a UTF-8 byte from 0x80 up would be negative and pass for white space.
bool IsWhite(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsWhite(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsWhite(text.back())) text.remove_suffix(1);
  return text;
}

bool Abandoned(const std::atomic<bool>* abandon) { return abandon && abandon->load(); }

// Every record separator (CR LF, CR, LF, "</br>") as CR LF, trimmed.
std::string JoinedRecords(std::string_view body, const std::atomic<bool>* abandon) {
  std::string text;
  text.reserve(body.size());
  for (std::size_t i = 0; i < body.size(); ++i) {
    // Polled about once every 65536 bytes, which keeps the atomic read out of most steps.
    if ((i & 0xFFFF) == 0 && Abandoned(abandon)) return {};
    const char c = body[i];
    if (c == '\r') {
      if (i + 1 < body.size() && body[i + 1] == '\n') ++i;
    } else if (c == '<' && body.substr(i, 5) == "</br>") {
      i += 4;
    } else if (c != '\n') {
      text.push_back(c);
      continue;
    }
    text.push_back('\r');
    text.push_back('\n');
  }
  return std::string(Trim(text));
}

std::string ChangeNotes(std::string_view changes) {
  std::string notes = "- ";
  // Two bytes for the first "- " and two more for each ';', which grows from one byte to three:
  // "a;b" becomes the 7 bytes of "- a\n- b".
  notes.reserve(changes.size() + 2 + 2 * std::count(changes.begin(), changes.end(), ';'));
  for (const char c : changes) {
    if (c == ';')
      notes += "\n- ";
    else
      notes += c;
  }
  return notes;
}

std::string LineError(std::size_t line, const std::string& what) {
  return "the reply is no list of versions: line " + std::to_string(line) + " " + what;
}

}  // namespace

std::string UpdateRequestUrl(const std::string& serviceUrl) {
  return serviceUrl + "?mode=vercheck&app_id=" + ServiceAppId + "&app_ver=" + RunningVersion +
         "&app_os=" + OsTag;
}

bool LooksLikeVersion(std::string_view label) {
  if (label.empty() || label.size() > MaxVersionLabelBytes) return false;
  bool digit = false;
  for (const char c : label) {
    if (c >= '0' && c <= '9')
      digit = true;
    else if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == ' ' || c == '+' ||
               c == '-' || c == '_'))
      return false;
  }
  return digit;
}

TUpdateReply ParseUpdateReply(std::string_view body, const std::atomic<bool>* abandon) {
  TUpdateReply reply;
  reply.Text = JoinedRecords(body, abandon);
  // JoinedRecords gives an empty text when abandoned, which would otherwise pass below for a reply
  // without newer versions.
  if (Abandoned(abandon)) return {{}, {}, "abandoned"};
  const std::string_view text = reply.Text;
  if (text.empty()) return reply;
  const std::size_t records = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  if (records > MaxUpdateRecords)
    return {{}, {}, "the reply is no list of versions: it has " + std::to_string(records) + " lines"};
  reply.Updates.reserve(records);
  std::size_t start = 0;
  for (std::size_t line = 1; start <= text.size(); ++line) {
    if (Abandoned(abandon)) return {{}, {}, "abandoned"};
    std::size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view record = Trim(text.substr(start, end - start));
    // After the last record end is the text's size, so start passes it and the loop stops.
    start = end + 2;
    TUpdateData& update = reply.Updates.emplace_back();
    if (record.empty()) continue;
    std::string_view fields[4];
    std::size_t from = 0;
    // A from equal to the size still yields one empty field, as after the bar in "2.3|". For
    // "2.3|a;b|u" the bars at 3 and 7 give "2.3", "a;b" and "u"; from is then 10, past the size 9,
    // and the fourth field stays empty.
    for (int f = 0; f < 4 && from <= record.size(); ++f) {
      std::size_t bar = record.find('|', from);
      if (bar == std::string_view::npos) bar = record.size();
      fields[f] = record.substr(from, bar - from);
      from = bar + 1;
    }
    if (!LooksLikeVersion(fields[0])) return {{}, {}, LineError(line, "holds no version label")};
    for (const std::string_view field : fields)
      if (field.size() > MaxFieldBytes)
        return {
            {}, {}, LineError(line, "has a field longer than " + std::to_string(MaxFieldBytes) + " bytes")};
    update.app_ver = fields[0];
    update.changelog = ChangeNotes(fields[1]);
    update.file_url = fields[2];
    update.updated_files = fields[3];
  }
  return reply;
}

}  // namespace quillon::net
