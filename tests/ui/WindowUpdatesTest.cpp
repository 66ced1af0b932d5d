/*
 * Drives the updates window and the windows object that owns it against an HTTP server run by the
 * test, checking what is shown, logged and reported. The usual path is a canned reply, a config
 * file naming the server's address, SetConfigPath, then show(), which starts the check.
 * CheckFinished marks its end, on success and on failure alike. Results are then read from child
 * widgets found by object name, from the LogLines signal and from TakeMessage. Signal spies are
 * attached before show(), so that nothing emitted by the check is missed.
 */
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QtTest>

#include "LocalHttpServer.h"
#include "NetWindowTesting.h"
#include "NetWindows.h"
#include "WindowFeedback.h"
#include "WindowUpdates.h"

using quillon::TUpdatesWindow;
using quillon::test::TakeMessage;
using quillon::test::TConfigFile;
using quillon::test::TLocalHttpServer;

namespace {

// The change notes shown after clicking the list's item at row.
QString PageText(TUpdatesWindow& window, int row) {
  auto* list = window.findChild<QListWidget*>("VersionsListBox");
  // Item views receive mouse input on their viewport, and visualItemRect uses viewport
  // coordinates, so the click must go there and not to the list itself. The row must exist and be
  // within the visible area.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
  return window.findChild<QPlainTextEdit*>("ChangeNotes")->toPlainText();
}

// Whether a label with this text is on screen.
bool Showing(QWidget& window, const QString& text) {
  // isVisible() also depends on the parents, so a label in a hidden window never counts as shown.
  for (QLabel* label : window.findChildren<QLabel*>())
    if (label->isVisible() && label->text() == text) return true;
  return false;
}

QStringList Items(TUpdatesWindow& window) {
  QStringList texts;
  auto* list = window.findChild<QListWidget*>("VersionsListBox");
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

}  // namespace

// QtTest runs each private slot as a test; a slot ending in _data supplies the rows for the slot
// named before that suffix, which runs once per row.
class WindowUpdatesTest : public QObject {
  Q_OBJECT

 private slots:
  void listsTheNewerVersions_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<QString>("newest");
    // Fields are split at "|": the first is the version, the second the notes, split at ";" into
    // one "- " line each. The last two appear neither in the item nor on the page.
    QTest::newRow("one record") << "2.3|new chart;faster fitting|F|U" << QStringList{"version 2.3"}
                                << QStringList{"- new chart\n- faster fitting"} << "2.3";
    // "</br>" separates records, just as a line break does in the next row. The newest version
    // expected is that of the first record.
    QTest::newRow("two records") << "2.4|a|F|U</br>2.3|b|F|U" << QStringList{"version 2.4", "version 2.3"}
                                 << QStringList{"- a", "- b"} << "2.4";
    // An empty line between records still takes a place in the list: the item is "version " with
    // nothing after it and an empty page, so three items are expected, not two.
    QTest::newRow("blank line between")
        << "2.4|a|F|U\r\n\r\n2.3|b|F|U" << QStringList{"version 2.4", "version ", "version 2.3"}
        << QStringList{"- a", "", "- b"} << "2.4";
  }
  void listsTheNewerVersions() {
    QFETCH(QString, body);
    QFETCH(QStringList, items);
    QFETCH(QStringList, pages);
    QFETCH(QString, newest);
    TLocalHttpServer server(200, body.toStdString());
    TConfigFile config("UpdateServiceUrl=" + server.Url() + "\n");
    TUpdatesWindow window;
    window.SetConfigPath(config.PathText());
    QSignalSpy finished(&window, &TUpdatesWindow::CheckFinished);
    QSignalSpy log(&window, &TUpdatesWindow::LogLines);
    window.show();
    QVERIFY(window.Waiting());
    // wait() runs the event loop until the signal arrives and returns false after ten seconds, so
    // a stuck check fails here and does not hang the run.
    QVERIFY(finished.wait(10000));
    QVERIFY(!window.Waiting());
    QVERIFY(window.isVisible());
    QCOMPARE(window.windowTitle(), QString("Updates"));
    QCOMPARE(window.findChild<QLabel*>("LCurrVer")->text(), QString("2.2"));
    QCOMPARE(window.findChild<QLabel*>("LNewVer")->text(), newest);
    QCOMPARE(Items(window), items);
    auto* list = window.findChild<QListWidget*>("VersionsListBox");
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(list->item(0)->sizeHint().height(), 35);
    // Row 0 is selected without a click, so its notes must already be on the page.
    QCOMPARE(window.findChild<QPlainTextEdit*>("ChangeNotes")->toPlainText(), pages[0]);
    // Clicks go from the last row up, because row 0 is already current: with two records, row 1
    // and then row 0 are clicked, and each click has to change the page.
    for (int i = pages.size() - 1; i >= 0; --i) QCOMPARE(PageText(window, i), pages[i]);
    QVERIFY(Showing(window, "New version is available"));
    // The request carries libcurl's own headers and nothing more.
    QCOMPARE(server.HeaderNames(), (std::vector<std::vector<std::string>>{{"Host", "Accept"}}));

    QCOMPARE(log.count(), 1);
    const QStringList lines = log.at(0).at(0).toStringList();
    // One heading line plus one line per list item, blank ones included: the row with the blank
    // line expects 3 + 1 = 4.
    QCOMPARE(lines.size(), items.size() + 1);
    QVERIFY(lines.last().startsWith("   2.3|"));
    quillon::test::Snapshot(window, QString("updates-") + QTest::currentDataTag());
    QCOMPARE(TakeMessage(), QString());
  }

  // A reply of nothing but spaces and line breaks counts as no update: the window hides itself,
  // and the outcome is told by a message and a two-line log entry.
  void emptyReplyMeansNewest() {
    TLocalHttpServer server(200, " \r\n\n  ");
    TConfigFile config("UpdateServiceUrl=" + server.Url() + "\n");
    TUpdatesWindow window;
    window.SetConfigPath(config.PathText());
    QSignalSpy finished(&window, &TUpdatesWindow::CheckFinished);
    QSignalSpy log(&window, &TUpdatesWindow::LogLines);
    window.show();
    QVERIFY(finished.wait(10000));
    QVERIFY(!window.isVisible());
    QCOMPARE(TakeMessage(), QString("Version 2.2 is the newest availale."));
    QCOMPARE(log.count(), 1);
    QCOMPARE(log.at(0).at(0).toStringList(), (QStringList{"Update check: reply of the update service",
                                                          "   No update information was received."}));
  }

  // Until the reply is read the window claims nothing: no heading, no list,
  // only that it is checking.
  void waitsNeutrallyUntilTheReplyIsRead() {
    // The last argument makes the server keep its reply back until Release() is called, so the
    // waiting state can be examined for as long as needed.
    TLocalHttpServer held(200, "2.3|new chart|F|U", true);
    TConfigFile config("UpdateServiceUrl=" + held.Url() + "\n");
    TUpdatesWindow window;
    window.SetConfigPath(config.PathText());
    QSignalSpy finished(&window, &TUpdatesWindow::CheckFinished);
    window.show();
    // Once a target is recorded the request has reached the server, so the checks below see a
    // window with its request really under way.
    QTRY_VERIFY_WITH_TIMEOUT(!held.Targets().empty(), 10000);
    QVERIFY(window.Waiting());
    QVERIFY(Showing(window, "Checking for updates..."));
    for (const char* claim : {"New version is available", "newest version:", "Version history:"})
      QVERIFY2(!Showing(window, claim), claim);
    QVERIFY(!window.findChild<QListWidget*>("VersionsListBox")->isVisible());
    QVERIFY(!window.findChild<QPushButton*>("Button1")->isVisible());
    QVERIFY(window.findChild<QPushButton*>("Button2")->isVisible());
    quillon::test::Snapshot(window, "updates-waiting");
    held.Release();
    QVERIFY(finished.wait(10000));
    QVERIFY(!Showing(window, "Checking for updates..."));
    QVERIFY(Showing(window, "New version is available"));
    QCOMPARE(window.findChild<QLabel*>("LNewVer")->text(), QString("2.3"));
  }

  // The reply is read in the charset its Content-Type names.
  void readsTheReplyInItsCharset_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("notes");
    // The literal is cut after \x99 because a hex escape takes in every hex digit that follows,
    // and the "d" of the next letters would become part of it.
    QTest::newRow("none declared: UTF-8")
        << QByteArray(
               "2.3|b\xC5\x82\xC4\x99"
               "du;caf\xC3\xA9|F|U")
        << QByteArray() << QString::fromUtf8("- b\u0142\u0119du\n- caf\u00e9");
    QTest::newRow("ISO-8859-1") << QByteArray("2.3|caf\xE9;na\xEFve|F|U")
                                << QByteArray("text/plain; charset=ISO-8859-1")
                                << QString::fromUtf8("- caf\u00e9\n- na\u00efve");
    // Bytes 0x80, 0x93 and 0x94 are the euro sign and curly quotes in Windows-1252 but control
    // characters in ISO-8859-1, so this row fails if the two charsets are treated as one.
    QTest::newRow("Windows-1252") << QByteArray("2.3|\x80 5;\x93quoted\x94|F|U")
                                  << QByteArray("text/html; charset=windows-1252")
                                  << QString::fromUtf8("- \u20ac 5\n- \u201cquoted\u201d");
  }
  void readsTheReplyInItsCharset() {
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, notes);
    // With no content type the extra header text is empty; otherwise it must end in CRLF, as every
    // HTTP header line does.
    TLocalHttpServer server(
        200, body.toStdString(), false,
        contentType.isEmpty() ? "" : "Content-Type: " + contentType.toStdString() + "\r\n");
    TConfigFile config("UpdateServiceUrl=" + server.Url() + "\n");
    TUpdatesWindow window;
    window.SetConfigPath(config.PathText());
    QSignalSpy finished(&window, &TUpdatesWindow::CheckFinished);
    window.show();
    QVERIFY(finished.wait(10000));
    QCOMPARE(window.findChild<QPlainTextEdit*>("ChangeNotes")->toPlainText(), notes);
    QCOMPARE(TakeMessage(), QString());
  }

  // An empty url means the server's own address. "page" and "charset" also use the server but
  // alter its reply, "none" leaves the address out of the config, and anything else is used as the
  // address itself.
  void failuresShowTheConnectionError_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("url");
    QTest::newRow("404") << 404 << false << "";
    QTest::newRow("302 without a place to go") << 302 << false << "";
    QTest::newRow("a web page, no version list") << 200 << false << "page";
    QTest::newRow("a charset that cannot be read") << 200 << false << "charset";
    QTest::newRow("never answers") << 200 << true << "";
    QTest::newRow("closed port") << 0 << false
                                 << QString("http://127.0.0.1:%1/x.php").arg(TLocalHttpServer::ClosedPort());
    QTest::newRow("not configured") << 0 << false << "none";
  }
  void failuresShowTheConnectionError() {
    QFETCH(int, status);
    QFETCH(bool, silent);
    QFETCH(QString, url);
    // Apart from "page", the body is a valid version list, so the 404 row can fail only through
    // its status. The KOI8-R body is plain ASCII, so that row fails because of the charset's name,
    // not its bytes.
    TLocalHttpServer server(status, url == "page" ? "<html><body>Sign in</body></html>" : "2.3|a|F|U", silent,
                            url == "charset" ? "Content-Type: text/plain; charset=KOI8-R\r\n" : "");
    const std::string address = url == "none"                                        ? ""
                                : url.isEmpty() || url == "page" || url == "charset" ? server.Url()
                                                                                     : url.toStdString();
    TConfigFile config(address.empty() ? "# nothing\n" : "UpdateServiceUrl=" + address + "\n");
    TUpdatesWindow window;
    window.SetConfigPath(config.PathText());
    // Lets the row that never answers end after half a second, well inside the ten-second wait
    // below.
    window.SetTimeLimitMs(500);
    QSignalSpy finished(&window, &TUpdatesWindow::CheckFinished);
    QSignalSpy log(&window, &TUpdatesWindow::LogLines);
    window.show();
    QVERIFY(finished.wait(10000));
    QCOMPARE(TakeMessage(), QString("Connection with the update server could not be established"));
    QVERIFY(!window.isVisible());
    QCOMPARE(log.count(), 1);
    const QStringList lines = log.at(0).at(0).toStringList();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QString("Update check: Connection with the update server could not be established"));
    // The second line gives the cause, whose wording differs by row; more than three characters
    // means there is text after the indent.
    QVERIFY2(lines[1].startsWith("   ") && lines[1].size() > 3, qPrintable(lines[1]));
  }

  void closingWhileWaitingAbandonsTheRequest() {
    TLocalHttpServer silent(200, "", true);
    TConfigFile config("UpdateServiceUrl=" + silent.Url() + "\n");
    // Created on the heap because the test itself deletes the window while a request is pending.
    auto* window = new TUpdatesWindow;
    window->SetConfigPath(config.PathText());
    QSignalSpy finished(window, &TUpdatesWindow::CheckFinished);
    window->show();
    QTRY_VERIFY_WITH_TIMEOUT(!silent.Targets().empty(), 10000);
    quillon::test::Snapshot(*window, "updates-waiting");
    window->findChild<QPushButton*>("Button2")->click();
    QVERIFY(!window->isVisible());
    // Here the wait is expected to time out: for 1.5 seconds after closing, the abandoned check
    // must not report an end.
    QVERIFY(!finished.wait(1500));
    QCOMPARE(TakeMessage(), QString());
    window->show();  // a new check, dropped with the window
    // Targets add up over the server's life, so a count of two proves that showing the window
    // again sent a second request.
    QTRY_COMPARE_WITH_TIMEOUT(silent.Targets().size(), std::size_t(2), 10000);
    delete window;
  }

  void mainWindowHooksLogTheReplyAndCheckLinks() {
    TLocalHttpServer server(200, "2.4|a|F|U</br>2.3|b|F|U");
    TConfigFile config("UpdateServiceUrl=" + server.Url() + "\nFeedbackPageUrl=file:///etc/passwd\n");
    QWidget mainWindow;
    QStringList log;
    quillon::TNetWindows windows(&mainWindow, config.FolderText(), [&](const QString& line) { log << line; });
    QSignalSpy finished(windows.UpdatesWindow(), &TUpdatesWindow::CheckFinished);
    windows.OpenUpdatesWindow();
    QVERIFY(finished.wait(10000));
    // Opening again starts a fresh check, hence two requests at the server and the whole reply
    // logged twice in order.
    windows.OpenUpdatesWindow();
    QVERIFY(finished.wait(10000));
    QCOMPARE(server.Targets().size(), std::size_t(2));
    const QStringList reply{"Update check: reply of the update service", "   2.4|a|F|U", "   2.3|b|F|U"};
    QCOMPARE(log, reply + reply);

    // Cleared so that the count below covers only what the click on the link logs.
    log.clear();
    windows.OpenFeedbackWindow();
    auto* link = windows.FeedbackWindow()->findChild<QLabel*>("Label1");
    QCOMPARE(link->text(), QString("file:///etc/passwd"));
    // The label shows the configured address unchanged, but a file: address is not opened on a
    // click; a single log line says so.
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(log.size(), 1);
    QVERIFY(log[0].startsWith("Link not opened"));
  }
};

// Supplies main() with an application object; the .moc include below is needed because the
// Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(WindowUpdatesTest)
#include "WindowUpdatesTest.moc"
