/*
 * Performs one HTTP GET or one SMTP sending per call, each on a curl handle of its own that is
 * freed on return. HttpGet and SendMail take a handle with the shared limits from NewTransfer, add
 * their protocol's options, run the blocking transfer and let Finish turn curl's code into a
 * result. Callback targets and the error text live on the stack of these two functions, so they
 * must stay in place until curl_easy_perform returns. The atomic flag behind Abandon is read in
 * curl's progress callback, which is how another thread ends a transfer.
 */
#include "Transfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <random>
#include <string_view>

namespace quillon::net {

namespace {

constexpr std::size_t MaxReplyBytes = 4 << 20;

// Transfers may start on several threads at once; call_once makes the others wait until curl's
// global setup is done.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TCurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using TCurl = std::unique_ptr<CURL, TCurlDeleter>;

int ProgressCallback(void* abandon, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* flag = static_cast<const std::atomic<bool>*>(abandon);
  // A non-zero return makes curl abort the transfer; without a flag it runs to its end or its time
  // limit.
  return flag && flag->load() ? 1 : 0;
}

// A reply's body, cut off (the transfer ends) once it passes the cap.
struct TReplyBody {
  std::string Text;
  bool TooLarge = false;
};

std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* target) {
  auto* body = static_cast<TReplyBody*>(target);
  if (body->Text.size() + size * count > MaxReplyBytes) {
    body->TooLarge = true;
    // Taking fewer bytes than offered makes curl stop with a write error; TooLarge lets HttpGet
    // tell this from other failures. A body of exactly 4194304 bytes still passes.
    return 0;
  }
  body->Text.append(data, size * count);
  return size * count;
}

struct TUpload {
  const std::string* Text;
  std::size_t Sent = 0;
};

std::size_t ReadUpload(char* buffer, std::size_t size, std::size_t count, void* source) {
  auto* upload = static_cast<TUpload*>(source);
  // Limited to what is left, and 0 at the end, which curl reads as the end of the data: a
  // 70000-byte text and a 65536-byte buffer give 65536, 4464, then 0.
  const std::size_t n = std::min(size * count, upload->Text->size() - upload->Sent);
  std::copy_n(upload->Text->data() + upload->Sent, n, buffer);
  upload->Sent += n;
  return n;
}

// Settings every transfer shares; errorText must outlive the transfer.
TCurl NewTransfer(const TTransferOptions& options, char* errorText) {
  InitCurlOnce();
  TCurl curl(curl_easy_init());
  if (!curl) return curl;
  CURL* c = curl.get();
  // Keeps curl from using signals for its timeouts, which do not mix with several threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, options.TimeoutMs);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, options.TimeoutMs);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.CaFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, options.CaFile.c_str());
  // curl skips the progress callback unless this is 0, and Abandon would then go unnoticed.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, ProgressCallback);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, options.Abandon);
  return curl;
}

TTransferResult Finish(CURL* curl, CURLcode code, const char* errorText, const TTransferOptions& options) {
  TTransferResult result;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.Status);
  // Tested before curl's code, so giving up is reported as "abandoned" and not as a callback
  // failure, even if the transfer had just completed.
  if (options.Abandon && options.Abandon->load())
    result.Error = "abandoned";
  else if (code != CURLE_OK)
    result.Error = errorText[0] ? errorText : curl_easy_strerror(code);
  result.Ok = result.Error.empty();
  return result;
}

TTransferResult Failure(const std::string& why) {
  TTransferResult result;
  result.Error = why;
  return result;
}

bool IsMadeOf(const std::string& text, std::string_view extra) {
  if (text.empty()) return false;
  for (const char c : text)
    if (!std::isalnum(static_cast<unsigned char>(c)) && extra.find(c) == std::string_view::npos) return false;
  return true;
}

bool IsHostName(const std::string& host) { return IsMadeOf(host, ".-"); }

bool IsIpv6Address(const std::string& host) {
  // Two colons tell an address such as "::1" from a name with a port, "mail:25", which has one.
  return IsMadeOf(host, ":.") && std::count(host.begin(), host.end(), ':') >= 2;
}

// The port as a number from 1 to 65535; 0 when the text is not one.
long PortNumber(const std::string& text) {
  if (text.empty()) return 587;
  // Five digits reach 99999 at most, so the sum below cannot overflow; "70000" then fails the
  // range test and gives 0.
  if (text.size() > 5) return 0;
  long port = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    port = port * 10 + (c - '0');
  }
  return port <= 65535 ? port : 0;
}

std::string MessageId(const std::string& sender) {
  std::random_device seed;
  char id[40];
  std::snprintf(id, sizeof id, "%08x%08x.%lld", seed(), seed(), static_cast<long long>(std::time(nullptr)));
  // The part from '@' on becomes the id's domain. A sender without '@' would make substr throw, so
  // SendMail checks the address before it calls this.
  return std::string(id) + sender.substr(sender.find('@'));
}

}  // namespace

TTransferResult HttpGet(const std::string& url, const TTransferOptions& options) {
  // Declared ahead of the handle, and so destroyed after it, because curl keeps the pointer.
  char errorText[CURL_ERROR_SIZE] = "";
  TCurl curl = NewTransfer(options, errorText);
  if (!curl) return Failure("no transfer handle");
  CURL* c = curl.get();
  TReplyBody body;
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, AppendBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
  const CURLcode code = curl_easy_perform(c);
  // curl counts an exchange that ends in status 404 as successful, so Finish alone does not settle
  // Ok; the status test below does.
  TTransferResult result = Finish(c, code, errorText, options);
  // curl words both limits as its own failures ("Failure writing output to
  // destination", "Out of memory"); a header line past curl's limit is the
  // only way a reply makes it run out.
  if (!result.Ok && body.TooLarge)
    result.Error = "reply too large (more than " + std::to_string(MaxReplyBytes >> 20) + " MiB)";
  else if (!result.Ok && code == CURLE_OUT_OF_MEMORY)
    result.Error = "header too large (a reply header line passes 100 KiB)";
  // Redirects with a place to go were followed above, so a 3xx here (a 302
  // without Location, a 304 we never asked for) carries no answer either.
  if (result.Ok && (result.Status < 200 || result.Status >= 300)) {
    result.Ok = false;
    result.Error =
        "HTTP status " + std::to_string(result.Status) +
        (result.Status >= 300 && result.Status < 400 ? " (a redirection that was not followed)" : "");
  }
  if (result.Ok) {
    // Handed over on success alone, so an error page does not reach the caller as a body.
    result.Body = std::move(body.Text);
    const char* type = nullptr;
    // The string belongs to the curl handle, so it is copied before the handle goes.
    if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) result.ContentType = type;
  }
  return result;
}

TTransferResult SendMail(const TSmtpAccount& account, const TMailMessage& mail,
                         const TTransferOptions& options) {
  const long port = PortNumber(account.Port);
  if (!IsHostName(account.Host) && !IsIpv6Address(account.Host)) return Failure("no usable mail server name");
  if (port == 0) return Failure("no usable mail server port");
  // This name becomes the path of the URL below, so characters with a meaning in a URL must not
  // get in.
  if (!account.HeloName.empty() && !IsHostName(account.HeloName)) return Failure("no usable greeting name");
  if (!IsPlainMailAddress(mail.FromAddress) || !IsPlainMailAddress(mail.ToAddress))
    return Failure("no usable sender or recipient address");

  char errorText[CURL_ERROR_SIZE] = "";
  TCurl curl = NewTransfer(options, errorText);
  if (!curl) return Failure("no transfer handle");
  CURL* c = curl.get();
  // Brackets keep the address's own colons apart from the one before the port: "::1" becomes
  // "[::1]:587".
  const std::string host = IsIpv6Address(account.Host) ? "[" + account.Host + "]" : account.Host;
  // The URL's path is the name the client greets the server with.
  const std::string url = std::string(port == 465 ? "smtps://" : "smtp://") + host + ":" +
                          std::to_string(port) + "/" + account.HeloName;
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  if (!account.User.empty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, account.User.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, account.Password.c_str());
  }
  const std::string from = "<" + mail.FromAddress + ">";
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
  const std::string to = "<" + mail.ToAddress + ">";
  // curl does not copy this list, so it is freed only after the transfer.
  curl_slist* recipients = curl_slist_append(nullptr, to.c_str());
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients);
  const std::string text = ComposeMail(mail, std::time(nullptr), MessageId(mail.FromAddress));
  TUpload upload{&text};
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(c, CURLOPT_READFUNCTION, ReadUpload);
  curl_easy_setopt(c, CURLOPT_READDATA, &upload);
  curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(text.size()));
  const CURLcode code = curl_easy_perform(c);
  curl_slist_free_all(recipients);
  return Finish(c, code, errorText, options);
}

}  // namespace quillon::net
