#include "UpdateCheck.h"

#include "ProgramIdentity.h"
#include "TextLines.h"

namespace quillon::net {

namespace {

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
  return text;
}

std::vector<std::string> SplitFields(const std::string& record) {
  std::vector<std::string> fields(1);
  for (const char c : record) {
    if (c == '|')
      fields.emplace_back();
    else
      fields.back() += c;
  }
  return fields;
}

}  // namespace

std::string UpdateRequestUrl(const std::string& serviceUrl) {
  return serviceUrl + "?mode=vercheck&app_id=" + ServiceAppId + "&app_ver=" + RunningVersion +
         "&app_os=" + OsTag;
}

std::string NormalizedUpdateReply(const std::string& body) {
  const std::string joined = JoinLines(SplitLines(TrimWhite(body)));
  return JoinLines(SplitLines(TrimWhite(ReplaceAll(joined, "</br>", "\r\n"))));
}

TUpdatesData ParseUpdateReply(const std::string& body) {
  TUpdatesData updates;
  const std::string text = NormalizedUpdateReply(body);
  if (text.empty()) return updates;
  for (const std::string& line : SplitLines(text)) {
    TUpdateData& update = updates.emplace_back();
    const std::string record = TrimWhite(line);
    if (record.empty()) continue;
    std::vector<std::string> fields = SplitFields(record);
    fields.resize(4);
    update.app_ver = fields[0];
    update.changelog = "- " + ReplaceAll(fields[1], ";", "\n- ");
    update.file_url = fields[2];
    update.updated_files = fields[3];
  }
  return updates;
}

}  // namespace quillon::net
