#pragma once
// HTTP GET and SMTP sending over libcurl, each bounded in time and able to be
// abandoned from another thread.
#include <atomic>
#include <string>

#include "MailMessage.h"

namespace quillon::net {

struct TTransferOptions {
  long TimeoutMs = 15000;  // the whole exchange, connection included
  std::string CaFile;      // trusted certificates (PEM) in place of the system's; empty: the system's
  // Set from another thread to give up; the transfer then ends within a
  // fraction of a second.
  const std::atomic<bool>* Abandon = nullptr;
};

struct TTransferResult {
  bool Ok = false;
  long Status = 0;          // HTTP status, or the last SMTP reply code
  std::string Body;         // HTTP reply body, as sent
  std::string Error;        // why it failed; never holds a password
  std::string ContentType;  // the HTTP reply's Content-Type header; empty when it had none
};

// Only http:// and https:// addresses (redirects included) are fetched, with
// certificate and host name checks on; only a 2xx status counts as an answer.
// The request carries libcurl's own headers alone (no Accept-Encoding: the
// replies are a few lines, and a packed one would only add an unpacking step
// for hostile input to aim at).
TTransferResult HttpGet(const std::string& url, const TTransferOptions& options);

struct TSmtpAccount {
  std::string Host;
  std::string Port;  // empty: 587
  std::string HeloName;
  std::string User;
  std::string Password;
};

// Sends the mail through the account's server. The session is encrypted
// before anything else is said (STARTTLS, or TLS from the start on port 465)
// and fails when the server cannot do that, so the login never crosses the
// wire in the clear. Nothing here logs or keeps the password.
TTransferResult SendMail(const TSmtpAccount& account, const TMailMessage& mail,
                         const TTransferOptions& options);

}  // namespace quillon::net
