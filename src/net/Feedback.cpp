/*
 * Prepares a feedback form and builds from it a request URL or a mail body. PrepareFeedback has to
 * run first, because the two builders insert the texts as they find them. The type decides whether
 * the texts are encoded, so a plain message belongs in the mail builder.
 */
#include "Feedback.h"

#include "CodePage.h"
#include "ProgramIdentity.h"
#include "TextLines.h"
#include "UrlEncode.h"

namespace quillon::net {

TPreparedFeedback PrepareFeedback(const TFeedbackForm& form) {
  TPreparedFeedback prepared{{}, form};
  TFeedbackForm& out = prepared.Form;
  for (std::string* text : {&out.Title, &out.Message, &out.Name, &out.Email}) {
    *text = TrimWhite(*text);
    // The code page comes first because the URL escapes must stand for its bytes.
    if (out.Type != TFeedbackType::StandardMessage) *text = UrlEncode(Utf8ToCodePage1252(*text));
  }
  // Tested after trimming, so a text of blanks counts as missing.
  if (out.Name.empty()) out.Name = "anonymous";
  if (out.Email.empty()) out.Email = "unknown";
  if (out.Title.empty())
    prepared.Warning = "Please include a title";
  else if (out.Message.empty())
    prepared.Warning = "Please add the message text";
  return prepared;
}

std::string FeedbackRequestUrl(const std::string& serviceUrl, const TFeedbackForm& prepared) {
  return serviceUrl + "?&mode=feedback&user_name=" + prepared.Name + "&user_email=" + prepared.Email +
         "&app_id=" + ServiceAppId + "&app_ver=" + RunningVersion + "&msg_title=" + prepared.Title +
         "&msg_text=" + prepared.Message + "&msg_type=" + std::to_string(static_cast<int>(prepared.Type)) +
         "&msg_priority=" + std::to_string(prepared.Priority);
}

std::string FeedbackMailBody(const TFeedbackForm& prepared) {
  return prepared.Message + "\n\nMessage from: " + prepared.Name + " (" + prepared.Email +
         ")\nSend from: " + ProductName + " " + RunningVersion;
}

}  // namespace quillon::net
