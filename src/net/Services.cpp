/*
 * Carries out the update check and the sending of feedback by joining configuration, transfer and
 * parsing. CheckForUpdates runs in stages (fetch, decode to UTF-8, parse); the first stage to fail
 * supplies the error, and the result is marked Ok after the last one. SendFeedback picks mail or a
 * web request by the form's type and reduces either outcome to a flag and an error text.
 */
#include "Services.h"

#include "ReplyCharset.h"

namespace quillon::net {

TUpdateCheckResult CheckForUpdates(const TServiceConfig& config, const TTransferOptions& options) {
  TUpdateCheckResult result;
  const std::string service = config.Get("UpdateServiceUrl");
  if (service.empty()) {
    result.Error = "UpdateServiceUrl is not configured";
    return result;
  }
  const TTransferResult reply = HttpGet(UpdateRequestUrl(service), options);
  if (!reply.Ok) {
    result.Error = reply.Error;
    return result;
  }
  const TDecodedReply text = DecodeReply(reply.Body, reply.ContentType);
  if (!text.Ok) {
    result.Error = text.Error;
    return result;
  }
  // The flag that stops the transfer stops the parsing too, which then reports its own error.
  TUpdateReply parsed = ParseUpdateReply(text.Text, options.Abandon);
  if (!parsed.Error.empty()) {
    result.Error = parsed.Error;
    return result;
  }
  result.Ok = true;
  result.ReplyText = std::move(parsed.Text);
  result.Updates = std::move(parsed.Updates);
  return result;
}

TSendResult SendFeedback(const TServiceConfig& config, const TFeedbackForm& prepared,
                         const TTransferOptions& options) {
  TTransferResult sent;
  if (prepared.Type == TFeedbackType::StandardMessage) {
    const TSmtpAccount account{config.Get("SmtpHost"), config.Get("SmtpPort"), config.Get("SmtpHeloName"),
                               config.Get("SmtpUser"), config.Get("SmtpPassword")};
    const TMailMessage mail{prepared.Name, config.Get("FeedbackSender"), config.Get("FeedbackRecipient"),
                            prepared.Title, FeedbackMailBody(prepared)};
    // The options are copied so that the mail server's certificate file replaces CaFile for this
    // one sending and leaves the caller's options as they were.
    TTransferOptions mailOptions = options;
    if (const std::string caFile = config.Get("SmtpCaFile"); !caFile.empty()) mailOptions.CaFile = caFile;
    sent = SendMail(account, mail, mailOptions);
  } else {
    const std::string service = config.Get("UpdateServiceUrl");
    if (service.empty()) return {false, "UpdateServiceUrl is not configured"};
    sent = HttpGet(FeedbackRequestUrl(service, prepared), options);
  }
  return {sent.Ok, sent.Error};
}

}  // namespace quillon::net
