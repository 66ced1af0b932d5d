#pragma once
// The update check and the feedback sender as the windows use them: the
// configured addresses in, a plain outcome out. Safe to call off the user
// interface thread.
#include <string>

#include "Feedback.h"
#include "ServiceConfig.h"
#include "Transfer.h"
#include "UpdateCheck.h"

namespace quillon::net {

struct TUpdateCheckResult {
  bool Ok = false;
  TUpdatesData Updates;   // newest first; empty: the running version is the newest
  std::string ReplyText;  // the normalised reply, its records joined by CR LF
  std::string Error;      // the technical reason of a failure
};

// Fails on a transfer failure, a reply in a charset that cannot be read and
// a reply that ParseUpdateReply refuses.

TUpdateCheckResult CheckForUpdates(const TServiceConfig& config, const TTransferOptions& options);

struct TSendResult {
  bool Ok = false;
  std::string Error;
};

// Sends a form that PrepareFeedback accepted: plain messages by mail (trusting
// the configured SmtpCaFile if one is set), the other types to the web service.
TSendResult SendFeedback(const TServiceConfig& config, const TFeedbackForm& prepared,
                         const TTransferOptions& options);

}  // namespace quillon::net
