// "Check stability" on the mixture-model page, driven through the main
// window's controls offscreen: the check runs like a run, fills the labels
// beside the methods, stops on Cancel, and its band reaches the figures.
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>
#include <cmath>
#include <memory>

#include "Appearance.h"
#include "DesktopSettings.h"
#include "FigureTexts.h"
#include "FrameComp.h"
#include "FrameImportData.h"
#include "MixtureChart.h"
#include "Screenshots.h"
#include "TableLoading.h"
#include "WindowMain.h"

using quillon::TMainWindow;
using quillon::TRunStatus;

namespace {

// 420 values in five groups; fitted from three starts per component count the
// chosen model, and with it some methods' levels, differs between seeds.
const QString FiveGroups = QString(QUILLON_FIXTURES) + "/five_groups.txt";

template <typename T>
T* Control(QWidget& window, const char* name) {
  T* control = window.findChild<T*>(name);
  if (control == nullptr) qFatal("no control %s", name);
  return control;
}

QString LogText(QWidget& window) { return Control<QPlainTextEdit>(window, "MemoLog")->toPlainText(); }

// Answers the dialogs of "save": the file dialog with fileName, then the
// figure size dialog as it proposes.
void AnswerSaveDialogs(const QString& fileName) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, fileName] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
      // selectFile leaves the name out while the name field has the focus.
      if (auto* name = files->findChild<QLineEdit*>("fileNameEdit"))
        name->setText(fileName);
      else
        files->selectFile(fileName);
      static_cast<QDialog*>(files)->accept();
    } else if (dialog && dialog->objectName() == "FigureSizeDialog") {
      timer->stop();
      timer->deleteLater();
      dialog->accept();
    }
  });
  timer->start(20);
}

}  // namespace

class StabilityCheckWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TMainWindow> Window;

  // The table loaded and run to the mixture-model page with initConditions
  // starts per component count.
  TMainWindow& RunFiveGroups(int initConditions) {
    Window = std::make_unique<TMainWindow>();
    TMainWindow& w = *Window;
    w.WorkerCount = 2;
    // A fixed seed: whether a method's level splits between the check's
    // seeds, which derive from the run's, must not be left to chance.
    w.Preferences().Program.Seed = 1;
    w.show();
    Control<QPushButton>(w, "BNewAnalysis")->click();
    if (!quillon::test::LoadFile(*w.ImportPage(), FiveGroups)) qFatal("fixture not loaded");
    Control<QPushButton>(w, "BNext")->click();
    Control<QSpinBox>(w, "SInnitialCond")->setValue(initConditions);
    QSignalSpy ended(&w, &TMainWindow::RunEnded);
    Control<QPushButton>(w, "BNext")->click();
    if (!ended.wait(60000) || ended.constFirst().constFirst().value<TRunStatus>() != TRunStatus::Completed)
      qFatal("the run did not complete");
    return w;
  }

 private slots:
  void cleanup() {
    Window.reset();
    quillon::ApplyLanguage(0);
  }

  void checkFillsTheLabelsAndANewRunClearsThem() {
    TMainWindow& w = RunFiveGroups(3);
    auto* check = Control<QPushButton>(w, "BCheckStability");
    QVERIFY(check->isVisible() && check->isEnabled());
    QCOMPARE(Control<QSpinBox>(w, "SStabilitySeeds")->value(), 20);
    Control<QSpinBox>(w, "SStabilitySeeds")->setValue(6);
    const QStringList labels{"LabelStabilityKMeans", "LabelStabilityTop3", "LabelStabilityFirst"};
    for (const QString& name : labels) QVERIFY(Control<QLabel>(w, qPrintable(name))->isHidden());

    QSignalSpy checked(&w, &TMainWindow::StabilityChecked);
    check->click();
    // Like a run: the progress panel instead of the page, nothing else to start.
    QVERIFY(w.Running());
    QVERIFY(Control<QWidget>(w, "ProgresPanel")->isVisible());
    QVERIFY(!Control<QPushButton>(w, "BNext")->isEnabled());
    QVERIFY(!Control<QWidget>(w, "SideMenu")->isEnabled());
    QVERIFY(checked.wait(60000));
    QCOMPARE(checked.constFirst().constFirst().value<TRunStatus>(), TRunStatus::Completed);
    QCOMPARE(w.WizardStep(), int(TMainWindow::MixtureModel));
    QVERIFY(w.CompPage()->isVisible());
    QVERIFY(!w.Analysis().FitResults.empty());

    // The log holds the command line's notes; each label the same numbers.
    const QString log = LogText(w);
    QVERIFY(log.contains("[3] Noise level stability"));
    for (const char* method : {"K-means", "Top-3", "First"})
      QVERIFY2(log.contains(QString("   Note: over 6 seeds %1 gives ").arg(method)), method);
    for (const QString& name : labels) {
      auto* label = Control<QLabel>(w, qPrintable(name));
      QVERIFY2(label->isVisible(), qPrintable(name));
      QVERIFY2(label->text().startsWith("median "), qPrintable(label->text()));
      QVERIFY2(label->text().contains("\nover 6 seeds: "), qPrintable(label->text()));
      QVERIFY2(label->text().contains(" near "), qPrintable(label->text()));
      QVERIFY2(label->text().contains("seed-dependent rows: "), qPrintable(label->text()));
    }
    // Some method splits between seeds on this table: its label names both groups.
    bool split = false;
    for (const QString& name : labels)
      split = split || Control<QLabel>(w, qPrintable(name))->text().count(" near ") > 1;
    QVERIFY(split);

    // The chosen method's band stands behind the marker, in a saved figure too.
    Control<QRadioButton>(w, "RFindNoiseTop3")->click();
    const quillon::TLevelBand& band = w.CompPage()->Chart().LevelBand();
    QVERIFY(!band.Empty());
    // The first seed is the run's own, so the band holds the level shown.
    const double level = w.Analysis().SelectedNoiseLevel;
    QVERIFY(std::isnan(level) || (band.Low <= level && level <= band.High));
    QTemporaryDir folder;
    AnswerSaveDialogs(folder.filePath("band.svg"));
    Control<QPushButton>(w, "BSavePlot")->click();
    const QString texts =
        quillon::test::SvgTexts(quillon::test::FileBytes(folder.filePath("band.svg"))).join('|');
    for (const quillon::TLevelBandGroup& group : band.Groups)
      QVERIFY2(texts.contains(group.Share), qPrintable(group.Share + " in " + texts));
    Control<QRadioButton>(w, "RFindNoiseManual")->click();
    QVERIFY(w.CompPage()->Chart().LevelBand().Empty());

    quillon::ApplyLanguage(1);
    QTRY_VERIFY(Control<QLabel>(w, "LabelStabilityKMeans")->text().startsWith("mediana "));
    QVERIFY(Control<QLabel>(w, "LabelStabilityKMeans")->text().contains("\ndla 6 ziaren: "));
    QVERIFY(Control<QLabel>(w, "LabelStabilityKMeans")->text().contains(" blisko "));
    QCOMPARE(check->text(), QString("Sprawdź stabilność"));
    quillon::ApplyLanguage(0);
    QTRY_VERIFY(Control<QLabel>(w, "LabelStabilityKMeans")->text().startsWith("median "));

    // Another run replaces the results the labels spoke of.
    Control<QToolButton>(w, "SideMenuItem2")->click();
    QSignalSpy ended(&w, &TMainWindow::RunEnded);
    Control<QPushButton>(w, "BNext")->click();
    QVERIFY(!check->isEnabled());
    QVERIFY(ended.wait(60000));
    for (const QString& name : labels) QVERIFY(Control<QLabel>(w, qPrintable(name))->isHidden());
    QVERIFY(w.CompPage()->Chart().LevelBand().Empty());
    QVERIFY(check->isEnabled());
  }

  // Cancel stops the check and keeps the run's results; closing the window
  // during a check ends it and waits for its threads.
  void cancelStopsTheCheck_data() {
    QTest::addColumn<bool>("destroy");
    QTest::addRow("Cancel") << false;
    QTest::addRow("window destroyed") << true;
  }
  void cancelStopsTheCheck() {
    QFETCH(bool, destroy);
    TMainWindow& w = RunFiveGroups(20);
    const double level = w.Analysis().SelectedNoiseLevel;
    Control<QSpinBox>(w, "SStabilitySeeds")->setValue(1000);
    QSignalSpy checked(&w, &TMainWindow::StabilityChecked);
    Control<QPushButton>(w, "BCheckStability")->click();
    QTRY_VERIFY_WITH_TIMEOUT(Control<QLabel>(w, "GeneNameLabel")->text() == "Checking stability...", 20000);
    QTRY_VERIFY_WITH_TIMEOUT(Control<QProgressBar>(w, "ProgressBar")->value() > 0, 20000);
    if (destroy) {
      Window.reset();
      // The check's threads are joined: its queued updates find no window.
      QCoreApplication::sendPostedEvents();
      return;
    }
    Control<QPushButton>(w, "Button2")->click();
    QVERIFY(checked.wait(60000));
    QCOMPARE(checked.constFirst().constFirst().value<TRunStatus>(), TRunStatus::Interrupted);
    QVERIFY(LogText(w).contains("   Stability check was interrupted after "));
    QCOMPARE(w.WizardStep(), int(TMainWindow::MixtureModel));
    QVERIFY(!w.Running());
    QCOMPARE(w.Analysis().SelectedNoiseLevel, level);
    QVERIFY(Control<QLabel>(w, "LabelStabilityKMeans")->isHidden());
    QVERIFY(Control<QPushButton>(w, "BCheckStability")->isEnabled());
    QVERIFY(Control<QPushButton>(w, "BNext")->isEnabled());
  }

  void screenshotsOfTheStabilityLabels() {
    QUILLON_SCREENSHOTS_ONLY();
    TMainWindow& w = RunFiveGroups(3);
    Control<QSpinBox>(w, "SStabilitySeeds")->setValue(12);
    QSignalSpy checked(&w, &TMainWindow::StabilityChecked);
    Control<QPushButton>(w, "BCheckStability")->click();
    QVERIFY(checked.wait(60000));
    Control<QRadioButton>(w, "RFindNoiseTop3")->click();
    QApplication::processEvents();
    QVERIFY(w.grab().save(quillon::test::ScreenshotPath("stability-labels-default.png")));
    w.resize(1100, 640);
    QApplication::processEvents();
    QVERIFY(w.grab().save(quillon::test::ScreenshotPath("stability-labels.png")));
    quillon::ApplyLanguage(1);
    QApplication::processEvents();
    QVERIFY(w.grab().save(quillon::test::ScreenshotPath("stability-labels-pl.png")));
  }
};

QTEST_MAIN(StabilityCheckWindowTest)
#include "StabilityCheckWindowTest.moc"
