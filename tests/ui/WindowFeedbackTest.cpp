/*
 * Drives the feedback window through its controls and judges it by what a server on this machine
 * receives. A test writes a configuration, gives its path to the window, fills the form and clicks
 * the send button; the window then waits until SendFinished tells the outcome. Reports go as an
 * HTTP request to the configured service address, a plain message goes by mail, and a form without
 * a title or a text is refused before anything is sent. The spy on SendFinished has to exist
 * before the click, and the message shown to the user is fetched with TakeMessage and compared
 * word for word.
 */
#include <QSignalSpy>
#include <QtTest>

#include "LocalHttpServer.h"
#include "LocalSmtpServer.h"
#include "NetWindowTesting.h"
#include "WindowFeedback.h"

using quillon::TFeedbackWindow;
using quillon::test::TakeMessage;
using quillon::test::TConfigFile;
using quillon::test::TLocalHttpServer;

namespace {

// Finds a control by type and object name at any depth below the window. A missing name or a
// control of another type ends the whole test program through qFatal, so callers can use the
// result without a null check.
template <typename T>
T* Child(TFeedbackWindow& window, const char* name) {
  T* child = window.findChild<T*>(name);
  if (!child) qFatal("no control %s", name);
  return child;
}

// Sets every field but the priority, which keeps its default index 1. Types: 0 asks about a
// problem, 1 about a feature, 2 for a message to the author. Name and email left out are written
// as empty, so a second call also clears what an earlier one had put there.
void Fill(TFeedbackWindow& window, int type, const QString& title, const QString& message,
          const QString& name = "", const QString& email = "") {
  Child<QComboBox>(window, "BugMsgType")->setCurrentIndex(type);
  Child<QLineEdit>(window, "BugTitle")->setText(title);
  Child<QPlainTextEdit>(window, "BugMessage")->setPlainText(message);
  Child<QLineEdit>(window, "BugName")->setText(name);
  Child<QLineEdit>(window, "BugEmail")->setText(email);
}

// The order title, message, name, email is the one the expected lists in the tests are written in;
// the two combo boxes are not covered.
QStringList Fields(TFeedbackWindow& window) {
  return {Child<QLineEdit>(window, "BugTitle")->text(),
          Child<QPlainTextEdit>(window, "BugMessage")->toPlainText(),
          Child<QLineEdit>(window, "BugName")->text(), Child<QLineEdit>(window, "BugEmail")->text()};
}

}  // namespace

class WindowFeedbackTest : public QObject {
  Q_OBJECT

 private slots:
  void controlsAndTypeDescriptions() {
    TConfigFile config("FeedbackPageUrl=https://example.org/bugs\n");
    TFeedbackWindow window;
    window.SetConfigPath(config.PathText());
    // The click on the link is judged by this signal and the address it carries, so the spy has to
    // be in place before the click.
    QSignalSpy links(&window, &TFeedbackWindow::LinkRequested);
    window.show();
    QCOMPARE(window.windowTitle(), QString("Feedback"));
    auto* type = Child<QComboBox>(window, "BugMsgType");
    auto* priority = Child<QComboBox>(window, "BugPriority");
    QCOMPARE(type->currentIndex(), 0);
    QCOMPARE(priority->currentIndex(), 1);
    QCOMPARE(priority->itemText(2), QString("High"));
    QCOMPARE(Child<QPushButton>(window, "Button9")->text(), QString("Send"));
    QCOMPARE(Child<QPushButton>(window, "Button10")->text(), QString("Clear"));
    QCOMPARE(Child<QPushButton>(window, "Button1")->text(), QString("Close"));
    auto* description = Child<QLabel>(window, "BugDescLabel");
    QVERIFY(description->text().startsWith("Please describe what is the nature of the problem"));
    quillon::test::Snapshot(window, "feedback-bug");

    // Type 2 comes before type 1 so that the priority is first switched off and then has to come
    // back on; going from 0 to 1 would not show that.
    type->setCurrentIndex(2);
    QCOMPARE(description->text(), QString("Message to the author:"));
    QVERIFY(!priority->isEnabled());
    QVERIFY(!Child<QLabel>(window, "PriorityLabel")->isEnabled());
    quillon::test::Snapshot(window, "feedback-message");
    type->setCurrentIndex(1);
    QCOMPARE(
        description->text(),
        QString(
            "Please describe precisely the feature you would like to be added and a suggested usage of it:"));
    QVERIFY(priority->isEnabled());
    // Back at type 0 the end of the text is compared, where the first check compared its start.
    type->setCurrentIndex(0);
    QVERIFY(description->text().endsWith("please describe what steps are required:"));

    auto* link = Child<QLabel>(window, "Label1");
    QCOMPARE(link->text(), QString("https://example.org/bugs"));
    QVERIFY(link->isVisible() && Child<QLabel>(window, "LabelLinkIntro")->isVisible());
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(links.count(), 1);
    QCOMPARE(links.at(0).at(0).toString(), QString("https://example.org/bugs"));
  }

  // Without a configured page the line that would point at it is left out.
  void noFeedbackPageNoLinkLine() {
    // The file exists and holds another key, so the missing page address alone has to hide the
    // line.
    TConfigFile config("UpdateServiceUrl=https://example.org/service\n");
    TFeedbackWindow window;
    window.SetConfigPath(config.PathText());
    window.show();
    QVERIFY(!Child<QLabel>(window, "LabelLinkIntro")->isVisible());
    QVERIFY(!Child<QLabel>(window, "Label1")->isVisible());
  }

  // Neither bad value is an empty string, so a bare test for emptiness would let both through.
  // Each row spoils one field, and the warning must name that one.
  void missingTitleOrTextIsWarnedAndNothingSent_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("warning");
    QTest::newRow("title of spaces") << "   "
                                     << "text"
                                     << "Please include a title";
    QTest::newRow("message of line breaks") << "title"
                                            << "\n\n\n"
                                            << "Please add the message text";
  }
  // The refusal comes within the click itself: the warning is there and the window is not waiting,
  // without any event loop run in between. The fields must come back untouched, spaces and line
  // breaks included.
  void missingTitleOrTextIsWarnedAndNothingSent() {
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(QString, warning);
    TLocalHttpServer server(200, "ok");
    TConfigFile config("UpdateServiceUrl=" + server.Url() + "\n");
    TFeedbackWindow window;
    window.SetConfigPath(config.PathText());
    window.show();
    Fill(window, 0, title, message);
    Child<QPushButton>(window, "Button9")->click();
    QCOMPARE(TakeMessage(), warning);
    QVERIFY(!window.Waiting());
    QCOMPARE(Fields(window), (QStringList{title, message, "", ""}));
    // A complete form sent afterwards is the only request the server sees:
    // requests of one window reach it in order, so a refused one would be first.
    QSignalSpy finished(&window, &TFeedbackWindow::SendFinished);
    Fill(window, 0, "title", "text");
    Child<QPushButton>(window, "Button9")->click();
    QVERIFY(finished.wait(10000));
    TakeMessage();
    QCOMPARE(server.Targets().size(), std::size_t{1});
    // In the second row the refused form has this same title, so there it is the count of one
    // request that proves nothing was sent before.
    QVERIFY(server.Targets().front().find("msg_title=title&") != std::string::npos);
  }

  void bugReportIsDeliveredThenTheWindowClosesEmpty() {
    TLocalHttpServer server(200, "ok");
    TConfigFile config("UpdateServiceUrl=" + server.Url("/s.php") + "\n");
    TFeedbackWindow window;
    window.SetConfigPath(config.PathText());
    QSignalSpy finished(&window, &TFeedbackWindow::SendFinished);
    window.show();
    Fill(window, 0, "a b&c", "it broke");
    Child<QPushButton>(window, "Button9")->click();
    // Checked before the event loop runs again: the button goes off within the click, so a second
    // click cannot send the report twice.
    QVERIFY(window.Waiting());
    QVERIFY(!Child<QPushButton>(window, "Button9")->isEnabled());
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    // The space in "a b&c" becomes a plus and the ampersand %26; left bare, it would end the title
    // and start another parameter. The empty name and email travel as "anonymous" and "unknown",
    // and type 0 and priority 1 are the indexes of the two boxes.
    QCOMPARE(server.Targets(),
             std::vector<std::string>{
                 "/s.php?&mode=feedback&user_name=anonymous&user_email=unknown&app_id=4"
                 "&app_ver=2.2&msg_title=a+b%26c&msg_text=it+broke&msg_type=0&msg_priority=1"});
    QVERIFY(!window.isVisible());
    QCOMPARE(TakeMessage(), QString("Message was send"));
    QCOMPARE(Fields(window), (QStringList{"", "", "", ""}));
    QCOMPARE(Child<QComboBox>(window, "BugMsgType")->currentIndex(), 0);
  }

  // A 302 that names no target is no error status, yet the report has not arrived, so it has to
  // count as a failure like the 500.
  void failedSendKeepsTheWindowAndItsText_data() {
    QTest::addColumn<int>("status");
    QTest::newRow("500") << 500;
    QTest::newRow("302 without a place to go") << 302;
  }
  void failedSendKeepsTheWindowAndItsText() {
    QFETCH(int, status);
    TLocalHttpServer server(status, "");
    TConfigFile config("UpdateServiceUrl=" + server.Url() + "\n");
    TFeedbackWindow window;
    window.SetConfigPath(config.PathText());
    QSignalSpy finished(&window, &TFeedbackWindow::SendFinished);
    window.show();
    // All four fields are filled, one with a letter outside ASCII, so that the comparison after
    // the failure shows nothing lost: the user can press the button again.
    Fill(window, 1, "idea", "more charts", "Zo\u00eb", "z@example.org");
    Child<QPushButton>(window, "Button9")->click();
    QVERIFY(finished.wait(10000));
    QCOMPARE(TakeMessage(), QString("Message could not be send"));
    QVERIFY(window.isVisible());
    QCOMPARE(Fields(window), (QStringList{"idea", "more charts", "Zo\u00eb", "z@example.org"}));
    QVERIFY(Child<QPushButton>(window, "Button9")->isEnabled());
  }

  void plainMessageArrivesByMail() {
    if (!quillon::test::SmtpServerAvailable())
      QSKIP(
          "python3-aiosmtpd (under /usr/bin/python3) or openssl is missing; scripts/install-deps.sh installs "
          "them");
    // The server is started first because the configuration needs its port and its certificate,
    // which is passed as the file to check the connection against. User and password must match
    // those written below.
    quillon::test::TLocalSmtpServer server(QUILLON_NET_TEST_DIR "/smtp_server.py", true, "quillon", "pw");
    TConfigFile config("SmtpHost=127.0.0.1\nSmtpPort=" + std::to_string(server.Port()) +
                       "\nSmtpUser=quillon\nSmtpPassword=pw\nSmtpCaFile=" + server.CertFile() +
                       "\nFeedbackSender=app@example.org\nFeedbackRecipient=team@example.org\n");
    TFeedbackWindow window;
    window.SetConfigPath(config.PathText());
    QSignalSpy finished(&window, &TFeedbackWindow::SendFinished);
    window.show();
    // The spaces around the title are dropped on the way: the subject line is expected to be
    // exactly "Hello".
    Fill(window, 2, " Hello ", "Thanks!", "", "");
    Child<QPushButton>(window, "Button9")->click();
    QVERIFY(finished.wait(20000));
    QCOMPARE(TakeMessage(), QString("Message was send"));
    const std::string stored = server.Stored("mail-1.txt");
    QVERIFY2(stored.find("\nsubject: Hello\n") != std::string::npos, stored.c_str());
    // The leading blank line marks the end of the mail's headers, so the text is shown to open the
    // body, with the sender's line after it.
    QVERIFY2(stored.find("\n\nThanks!\n\nMessage from: anonymous (unknown)\nSend from: Quillon 2.2") !=
                 std::string::npos,
             stored.c_str());
  }

  // A report the server may already hold is not dropped with the window: the
  // request goes on, and its outcome reaches the user and the log.
  void closingWhileSendingStillReportsTheOutcome_data() {
    // A delivered report empties the form, a refused one keeps "t" and "m" for another try.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("fieldsAfter");
    QTest::newRow("delivered") << 200 << "Message was send" << QStringList{"", "", "", ""};
    QTest::newRow("refused") << 500 << "Message could not be send" << QStringList{"t", "m", "", ""};
  }
  void closingWhileSendingStillReportsTheOutcome() {
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(QStringList, fieldsAfter);
    // With the third argument true the server takes the request but holds its answer back until
    // Release, which leaves time to close and reopen the window.
    TLocalHttpServer held(status, "", true);
    TConfigFile config("UpdateServiceUrl=" + held.Url() + "\n");
    // Declared before the feedback window, so it is destroyed after it; the other way round the
    // parent would delete a child that lives on the stack.
    QWidget mainWindow;
    TFeedbackWindow window(&mainWindow);
    window.SetConfigPath(config.PathText());
    QSignalSpy finished(&window, &TFeedbackWindow::SendFinished);
    QSignalSpy log(&window, &TFeedbackWindow::LogLines);
    window.show();
    Fill(window, 0, "t", "m");
    Child<QPushButton>(window, "Button9")->click();
    // The window may be closed once the request has reached the server; closing earlier would test
    // a report that was not yet out.
    QTRY_VERIFY_WITH_TIMEOUT(!held.Targets().empty(), 10000);
    quillon::test::Snapshot(window, "feedback-sending");
    Child<QPushButton>(window, "Button1")->click();
    QVERIFY(!window.isVisible());
    // Reopened meanwhile, it still waits and cannot send twice.
    window.show();
    QVERIFY(window.Waiting());
    QVERIFY(!Child<QPushButton>(window, "Button9")->isEnabled());
    // Closed again, so that the outcome arrives at a hidden window, which must stay hidden.
    window.close();

    held.Release();
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.at(0).at(0).toBool(), status == 200);
    // Closing and reopening must not have repeated the request.
    QCOMPARE(held.Targets().size(), std::size_t(1));
    QCOMPARE(TakeMessage(), message);
    QCOMPARE(log.count(), 1);
    QCOMPARE(log.at(0).at(0).toStringList().first(), "Feedback: " + message);
    QVERIFY(!window.isVisible());
    QVERIFY(!window.Waiting());
    QCOMPARE(Fields(window), fieldsAfter);
    QVERIFY(Child<QPushButton>(window, "Button9")->isEnabled());
  }
};

// The generated moc source is included below because the class with Q_OBJECT is defined here and
// not in a header.
QTEST_MAIN(WindowFeedbackTest)
#include "WindowFeedbackTest.moc"
