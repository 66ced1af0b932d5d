#pragma once
// What the feedback form sends: a web request for bug reports and feature
// suggestions, a mail for plain messages.
#include <string>

namespace quillon::net {

enum class TFeedbackType { BugReport = 0, FeatureSuggestion = 1, StandardMessage = 2 };

// The form's contents as typed (UTF-8).
struct TFeedbackForm {
  TFeedbackType Type = TFeedbackType::BugReport;
  int Priority = 1;  // 0 low, 1 moderate, 2 high
  std::string Title;
  std::string Message;
  std::string Name;
  std::string Email;
};

// The form made ready to send. For the web path the four texts are in the
// service's 8-bit code page and URL-encoded; for mail they stay UTF-8.
struct TPreparedFeedback {
  std::string Warning;  // "Please include a title" and the like; empty when it may be sent
  TFeedbackForm Form;
};

// Trims the texts, encodes them for the web path, fills the anonymous
// defaults and checks that a title and a message are present.
TPreparedFeedback PrepareFeedback(const TFeedbackForm& form);

// The service address followed by the feedback query of a prepared form.
std::string FeedbackRequestUrl(const std::string& serviceUrl, const TFeedbackForm& prepared);

// The body of the mail of a prepared plain message (lines end with LF).
std::string FeedbackMailBody(const TFeedbackForm& prepared);

}  // namespace quillon::net
