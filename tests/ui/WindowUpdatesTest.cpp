#include <QSignalSpy>
#include <QTextEdit>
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

QString PageText(TUpdatesWindow& window, int page) {
  auto* pages = window.findChild<QStackedWidget*>("TabControlUpdateLog");
  return pages->widget(page)->findChild<QTextEdit*>()->toPlainText();
}

QStringList Items(TUpdatesWindow& window) {
  QStringList texts;
  auto* list = window.findChild<QListWidget*>("VersionsListBox");
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

}  // namespace

class WindowUpdatesTest : public QObject {
  Q_OBJECT

 private slots:
  void listsTheNewerVersions_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<QString>("newest");
    QTest::newRow("one record") << "2.3|new chart;faster fitting|F|U" << QStringList{"version 2.3"}
                                << QStringList{"- new chart\n- faster fitting"} << "2.3";
    QTest::newRow("two records") << "2.4|a|F|U</br>2.3|b|F|U" << QStringList{"version 2.4", "version 2.3"}
                                 << QStringList{"- a", "- b"} << "2.4";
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
    QVERIFY(finished.wait(10000));
    QVERIFY(!window.Waiting());
    QVERIFY(window.isVisible());
    QCOMPARE(window.windowTitle(), QString("Updates"));
    QCOMPARE(window.findChild<QLabel*>("LCurrVer")->text(), QString("2.2"));
    QCOMPARE(window.findChild<QLabel*>("LNewVer")->text(), newest);
    QCOMPARE(Items(window), items);
    auto* list = window.findChild<QListWidget*>("VersionsListBox");
    auto* stack = window.findChild<QStackedWidget*>("TabControlUpdateLog");
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(list->item(0)->sizeHint().height(), 35);
    QCOMPARE(stack->count(), pages.size());
    for (int i = 0; i < pages.size(); ++i) QCOMPARE(PageText(window, i), pages[i]);
    QCOMPARE(stack->currentIndex(), 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(items.size() - 1)).center());
    QCOMPARE(stack->currentIndex(), items.size() - 1);

    QCOMPARE(log.count(), 1);
    const QStringList lines = log.at(0).at(0).toStringList();
    QCOMPARE(lines.size(), items.size() + 1);
    QVERIFY(lines.last().startsWith("   2.3|"));
    quillon::test::Snapshot(window, QString("updates-") + QTest::currentDataTag());
    QCOMPARE(TakeMessage(), QString());
  }

  void emptyReplyMeansNewest() {
    TLocalHttpServer server(200, " \r\n\n  ");
    TConfigFile config("UpdateServiceUrl=" + server.Url() + "\n");
    TUpdatesWindow window;
    window.SetConfigPath(config.PathText());
    QSignalSpy finished(&window, &TUpdatesWindow::CheckFinished);
    window.show();
    QVERIFY(finished.wait(10000));
    QVERIFY(!window.isVisible());
    QCOMPARE(TakeMessage(), QString("Version 2.2 is the newest availale."));
  }

  void failuresShowTheConnectionError_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("url");
    QTest::newRow("404") << 404 << false << "";
    QTest::newRow("never answers") << 200 << true << "";
    QTest::newRow("closed port") << 0 << false
                                 << QString("http://127.0.0.1:%1/x.php").arg(TLocalHttpServer::ClosedPort());
    QTest::newRow("not configured") << 0 << false << "none";
  }
  void failuresShowTheConnectionError() {
    QFETCH(int, status);
    QFETCH(bool, silent);
    QFETCH(QString, url);
    TLocalHttpServer server(status, "2.3|a|F|U", silent);
    const std::string address = url == "none" ? "" : url.isEmpty() ? server.Url() : url.toStdString();
    TConfigFile config(address.empty() ? "# nothing\n" : "UpdateServiceUrl=" + address + "\n");
    TUpdatesWindow window;
    window.SetConfigPath(config.PathText());
    window.SetTimeLimitMs(500);
    QSignalSpy finished(&window, &TUpdatesWindow::CheckFinished);
    window.show();
    QVERIFY(finished.wait(10000));
    QCOMPARE(TakeMessage(), QString("Connection with the update server could not be established"));
    QVERIFY(!window.isVisible());
  }

  void closingWhileWaitingAbandonsTheRequest() {
    TLocalHttpServer silent(200, "", true);
    TConfigFile config("UpdateServiceUrl=" + silent.Url() + "\n");
    auto* window = new TUpdatesWindow;
    window->SetConfigPath(config.PathText());
    QSignalSpy finished(window, &TUpdatesWindow::CheckFinished);
    window->show();
    QTRY_VERIFY_WITH_TIMEOUT(!silent.Targets().empty(), 10000);
    quillon::test::Snapshot(*window, "updates-waiting");
    window->findChild<QPushButton*>("Button2")->click();
    QVERIFY(!window->isVisible());
    QVERIFY(!finished.wait(1500));
    QCOMPARE(TakeMessage(), QString());
    window->show();  // a new check, dropped with the window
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
    windows.OpenUpdatesWindow();
    QVERIFY(finished.wait(10000));
    QCOMPARE(server.Targets().size(), std::size_t(2));
    const QStringList reply{"Update check: reply of the update service", "   2.4|a|F|U", "   2.3|b|F|U"};
    QCOMPARE(log, reply + reply);

    log.clear();
    windows.OpenFeedbackWindow();
    auto* link = windows.FeedbackWindow()->findChild<QLabel*>("Label1");
    QCOMPARE(link->text(), QString("file:///etc/passwd"));
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(log.size(), 1);
    QVERIFY(log[0].startsWith("Link not opened"));
  }
};

QTEST_MAIN(WindowUpdatesTest)
#include "WindowUpdatesTest.moc"
