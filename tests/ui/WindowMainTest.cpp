#include <QtTest>

#include "WindowMain.h"

class WindowMainTest : public QObject {
  Q_OBJECT

 private slots:
  void captionIsTheProgramsOwn() {
    quillon::TMainWindow window;
    QCOMPARE(window.windowTitle(), QString("Quillon ver. 2.2 Win32  (28.02.16)"));
  }
};

QTEST_MAIN(WindowMainTest)
#include "WindowMainTest.moc"
