// The update check and the feedback sender against real servers on
// 127.0.0.1: a small HTTP server in this process and an SMTP server with
// STARTTLS and a login check as a child process.
#include <gtest/gtest.h>

#include <thread>

#include "LocalHttpServer.h"
#include "LocalSmtpServer.h"
#include "ProgramIdentity.h"
#include "Services.h"

using namespace quillon::net;
using quillon::test::TLocalHttpServer;
using quillon::test::TLocalSmtpServer;

namespace {

// The macro has to expand to a string literal, since it is joined to the file name at compile
// time.
const std::string SmtpScript = QUILLON_NET_TEST_DIR "/smtp_server.py";

TServiceConfig ServiceAt(const std::string& url) {
  TServiceConfig config;
  config.Set("UpdateServiceUrl", url);
  return config;
}

// Limits are in milliseconds; the other options keep their defaults.
TTransferOptions Within(long ms) {
  TTransferOptions options;
  options.TimeoutMs = ms;
  return options;
}

}  // namespace

TEST(UpdateService, ReadsTheRepliesOfARealServer) {
  struct TCase {
    const char* Name;
    std::string Body;
    std::size_t Entries;
    std::string ReplyText;
  };
  // Records end at a line feed or at </br>, and ReplyText joins them with CR LF, without one at
  // the end. White space alone gives no entry, yet a blank line between two records counts as one,
  // hence 3 entries. A record with two of the four fields is still kept.
  const TCase cases[] = {
      {"one record", "2.3|new chart;faster fitting|F|U\n", 1, "2.3|new chart;faster fitting|F|U"},
      {"two records", "2.4|a|F|U</br>2.3|b|F|U", 2, "2.4|a|F|U\r\n2.3|b|F|U"},
      {"white space only", "  \r\n \n ", 0, ""},
      {"blank line between", "2.4|a|F|U\n\n2.3|b|F|U", 3, "2.4|a|F|U\r\n\r\n2.3|b|F|U"},
      {"two fields", "2.5|x", 1, "2.5|x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new server for each case, so that its list of targets holds this case's request alone.
    TLocalHttpServer server(200, c.Body);
    const TUpdateCheckResult result = CheckForUpdates(ServiceAt(server.Url()), Within(5000));
    ASSERT_TRUE(result.Ok) << result.Error;
    EXPECT_EQ(result.Updates.size(), c.Entries);
    EXPECT_EQ(result.ReplyText, c.ReplyText);
    // Comparing the whole list also proves that the check sent exactly one request. Only the end
    // of the query, OsTag, depends on the platform.
    EXPECT_EQ(server.Targets(),
              std::vector<std::string>{std::string("/modules/mod_appdb/appdb_websrv.php"
                                                   "?mode=vercheck&app_id=4&app_ver=2.2&app_os=") +
                                       OsTag});
  }
}

TEST(UpdateService, FailsOnErrorStatusClosedPortSilenceAndMissingAddress) {
  // Redirects count as failures just as 404 does. The body is a well-formed record, so an empty
  // Updates shows that the body of such a reply is not parsed.
  for (const int status : {404, 302, 304, 300}) {
    SCOPED_TRACE(status);
    TLocalHttpServer server(status, "2.3|not for you|F|U");
    const TUpdateCheckResult result = CheckForUpdates(ServiceAt(server.Url()), Within(5000));
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.Updates.empty());
    EXPECT_NE(result.Error.find("HTTP status " + std::to_string(status)), std::string::npos) << result.Error;
  }
  const std::string closed = "http://127.0.0.1:" + std::to_string(TLocalHttpServer::ClosedPort()) + "/s.php";
  EXPECT_FALSE(CheckForUpdates(ServiceAt(closed), Within(5000)).Ok);
  {
    // This server accepts the connection and reads the request but holds its answer, so only the
    // 300 ms limit can end the call.
    TLocalHttpServer silent(200, "", true);
    const TUpdateCheckResult result = CheckForUpdates(ServiceAt(silent.Url()), Within(300));
    EXPECT_FALSE(result.Ok);
    EXPECT_NE(result.Error.find("timed out"), std::string::npos) << result.Error;
  }
  EXPECT_FALSE(CheckForUpdates(TServiceConfig(), Within(5000)).Ok);
  // A file address must fail even where the file exists and could be read.
  EXPECT_FALSE(CheckForUpdates(ServiceAt("file:///etc/hostname"), Within(5000)).Ok);
}

// The caps on a reply are named as such, not as curl's own failures.
TEST(UpdateService, OversizedRepliesAndHeadersSaySo) {
  // The body is 4194305 bytes, one more than 4 MiB, so it tests the exact edge of the cap. The
  // second case keeps the body small and puts 204800 filler bytes in one header line, so that only
  // the header limit can be hit.
  struct TCase {
    const char* Name;
    std::string Body;
    std::string Headers;
    const char* Error;
  } cases[] = {
      {"a body past 4 MiB", std::string((4 << 20) + 1, 'x'), "", "reply too large (more than 4 MiB)"},
      {"a header line of 200 KiB", "2.3|a|F|U", "X-Filler: " + std::string(200 << 10, 'h') + "\r\n",
       "header too large"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TLocalHttpServer server(200, c.Body, false, c.Headers);
    const TUpdateCheckResult result = CheckForUpdates(ServiceAt(server.Url()), Within(10000));
    EXPECT_FALSE(result.Ok);
    EXPECT_NE(result.Error.find(c.Error), std::string::npos) << result.Error;
  }
}

// The request blocks this thread while a second thread raises the flag that options points to. The
// flag is atomic because both threads use it, and it has to outlive the request.
TEST(UpdateService, AbandonedRequestEndsLongBeforeItsTimeLimit) {
  TLocalHttpServer silent(200, "", true);
  std::atomic<bool> abandon{false};
  TTransferOptions options = Within(600000);
  options.Abandon = &abandon;
  std::thread closer([&] {
    // Abandoned once the server saw the request, or after a limit that ends
    // the test rather than the ten minutes of the request's own.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Waiting for the target to show up makes sure the request is under way, so the test covers
    // giving up on a running transfer and not one that never began.
    while (silent.Targets().empty() && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    abandon = true;
  });
  const TUpdateCheckResult result = CheckForUpdates(ServiceAt(silent.Url()), options);
  // Joined before any check, since destroying a thread that is still joinable ends the program.
  closer.join();
  // Tells a request that the server saw from one given up because the 30 seconds ran out.
  EXPECT_FALSE(silent.Targets().empty());
  EXPECT_FALSE(result.Ok);
  EXPECT_EQ(result.Error, "abandoned");
}

TEST(FeedbackService, BugReportReachesTheServerByteExact) {
  TLocalHttpServer server(200, "whatever the service says");
  TFeedbackForm form;
  form.Title = "a b&c";
  form.Message = "it broke";
  const TPreparedFeedback prepared = PrepareFeedback(form);
  const TSendResult sent = SendFeedback(ServiceAt(server.Url("/s.php")), prepared.Form, Within(5000));
  ASSERT_TRUE(sent.Ok) << sent.Error;
  // The form travels in the query. Blanks become + and the ampersand in the title becomes %26, so
  // it cannot start a parameter of its own. The empty name and address are sent as anonymous and
  // unknown.
  EXPECT_EQ(
      server.Targets(),
      std::vector<std::string>{"/s.php?&mode=feedback&user_name=anonymous&user_email=unknown&app_id=4"
                               "&app_ver=2.2&msg_title=a+b%26c&msg_text=it+broke&msg_type=0&msg_priority=1"});

  for (const int status : {500, 302}) {
    TLocalHttpServer failing(status, "");
    EXPECT_FALSE(SendFeedback(ServiceAt(failing.Url()), prepared.Form, Within(5000)).Ok) << status;
  }
}

// Mail cases share a configuration that works and a message that is hard to transmit; each failure
// case then spoils one part of that setup.
class MailService : public ::testing::Test {
 protected:
  // A skip in SetUp keeps the test body from running, so no server is started without its tools.
  void SetUp() override {
    if (!quillon::test::SmtpServerAvailable())
      GTEST_SKIP() << "python3-aiosmtpd (under /usr/bin/python3) or openssl is missing; "
                      "scripts/install-deps.sh installs them";
  }

  // The server's certificate is self-signed, so it is named as its own CA file; without that the
  // client has no ground to accept it.
  static TServiceConfig MailConfig(const TLocalSmtpServer& server, const std::string& password = "s3cret!") {
    TServiceConfig config;
    config.Set("SmtpHost", "127.0.0.1");
    config.Set("SmtpPort", std::to_string(server.Port()));
    config.Set("SmtpHeloName", "client.example");
    config.Set("SmtpUser", "quillon");
    config.Set("SmtpPassword", password);
    config.Set("FeedbackSender", "app@example.org");
    config.Set("FeedbackRecipient", "team@example.org");
    config.Set("SmtpCaFile", server.CertFile());
    return config;
  }

  // The text has a line that starts with a dot, which SMTP requires the sender to double, along
  // with plain line feeds and a non-ASCII letter, all of which must arrive intact.
  static TFeedbackForm PlainMessage(std::string title, std::string name = "", std::string email = "") {
    TFeedbackForm form;
    form.Type = TFeedbackType::StandardMessage;
    form.Title = std::move(title);
    form.Message = "Hello,\n.a line with a dot\nZo\xC3\xAB";
    form.Name = std::move(name);
    form.Email = std::move(email);
    return PrepareFeedback(form).Form;
  }
};

TEST_F(MailService, DeliversOverTlsAfterLogin) {
  // One server takes all the mails, so its stored files are numbered on from case to case.
  TLocalSmtpServer server(SmtpScript, true, "quillon", "s3cret!");
  struct TCase {
    std::string Title, Name, Email;
    std::string Subject, FromName, FromLine;
  };
  // The second title tries to smuggle in a Bcc header; its line break must turn into one blank.
  // The third is long and not ASCII, so it has to survive header encoding. Its name, A and B on
  // two lines, becomes "A B" in the header but keeps the break in the body.
  const TCase cases[] = {
      {"Anonymous", "", "", "Anonymous", "anonymous", "Message from: anonymous (unknown)"},
      {"Two\r\nBcc: victim@example.org", "Zo\xC3\xAB", "zoe@example.org", "Two Bcc: victim@example.org",
       "Zo\xC3\xAB", "Message from: Zo\xC3\xAB (zoe@example.org)"},
      {"Gr\xC3\xBC\xC3\x9F"
       "e " +
           std::string(60, 'x') + " \xE2\x82\xAC",
       "A\nB", "a@b",
       "Gr\xC3\xBC\xC3\x9F"
       "e " +
           std::string(60, 'x') + " \xE2\x82\xAC",
       "A B", "Message from: A\nB (a@b)"},
  };
  int mailNumber = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Subject);
    const TSendResult sent =
        SendFeedback(MailConfig(server), PlainMessage(c.Title, c.Name, c.Email), Within(15000));
    ASSERT_TRUE(sent.Ok) << sent.Error;
    const std::string n = std::to_string(++mailNumber);
    const std::string stored = server.Stored("mail-" + n + ".txt");
    // The envelope names the configured recipient alone, so the address in the second title was
    // not added.
    EXPECT_NE(stored.find(
                  "mail_from: app@example.org\nrcpt_tos: team@example.org\ntls: True\nauthenticated: True\n"),
              std::string::npos)
        << stored;
    // The From address stays the configured sender; the address the user typed appears only in the
    // text.
    EXPECT_NE(stored.find("\nfrom_name: " + c.FromName + "\nfrom_address: app@example.org\n"),
              std::string::npos)
        << stored;
    EXPECT_NE(stored.find("\nsubject: " + c.Subject + "\n"), std::string::npos) << stored;
    // The list is matched from start to end, so an injected header would break it. Zero bare line
    // feeds means that the message's own line ends were sent as CR LF.
    EXPECT_NE(stored.find("\nheaders: Date,From,To,Subject,Message-ID,MIME-Version,Content-Type,"
                          "Content-Transfer-Encoding\nbare_line_feeds: 0\n"),
              std::string::npos)
        << stored;
    EXPECT_NE(stored.find("\n\nHello,\n.a line with a dot\nZo\xC3\xAB\n\n" + c.FromLine +
                          "\nSend from: Quillon 2.2"),
              std::string::npos)
        << stored;
    // The login record starts with tls, which shows that the password was sent after the switch to
    // encryption.
    EXPECT_EQ(server.Stored("auth-" + n + ".txt").substr(0, 4), "tls ");
  }
}

TEST_F(MailService, WrongPasswordUntrustedCertificateAndBadSettingsSendNothing) {
  TLocalSmtpServer server(SmtpScript, true, "quillon", "s3cret!");
  EXPECT_FALSE(SendFeedback(MailConfig(server, "wrong"), PlainMessage("t"), Within(15000)).Ok);

  TServiceConfig untrusted = MailConfig(server);
  untrusted.Set("SmtpCaFile", "");
  EXPECT_FALSE(SendFeedback(untrusted, PlainMessage("t"), Within(15000)).Ok);

  // Each entry replaces one setting of a working configuration. 70000 lies above the highest port,
  // 65535, and the values with CR LF would add lines of their own to the SMTP dialogue if they
  // were passed on.
  const std::pair<const char*, const char*> bad[] = {
      {"SmtpHost", ""},
      {"SmtpHost", "127.0.0.1/x"},
      {"SmtpPort", "http"},
      {"SmtpPort", "70000"},
      {"FeedbackSender", ""},
      {"FeedbackRecipient", "a@b>\r\nDATA"},
      {"SmtpHeloName", "a b\r\n"},
  };
  for (const auto& [key, value] : bad) {
    TServiceConfig config = MailConfig(server);
    config.Set(key, value);
    EXPECT_FALSE(SendFeedback(config, PlainMessage("t"), Within(15000)).Ok) << key << "=" << value;
  }
  // Login records may be there, as the wrong password is tried against the server; only names that
  // begin with mail- would mean a delivery.
  for (const std::string& name : server.StoredNames())
    EXPECT_EQ(name.rfind("mail-", 0), std::string::npos) << name;
}

TEST_F(MailService, ServerWithoutStartTlsNeverSeesTheLogin) {
  TLocalSmtpServer server(SmtpScript, false, "quillon", "s3cret!");
  EXPECT_FALSE(SendFeedback(MailConfig(server), PlainMessage("t"), Within(15000)).Ok);
  // This server does offer a login in the clear, so an empty store shows that the client stopped
  // before sending one.
  EXPECT_TRUE(server.StoredNames().empty());
}
