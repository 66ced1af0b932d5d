/*
 * Drives the mixture model page, its chart, the figure size dialog and the writing of figures
 * against fit results made by hand, so that no fitting has to run. FillTwoSamples puts the results
 * into a TAnalysis and AssemblyOf turns them into the outcome that ShowAssembly draws; a frame
 * needs both before its chart shows a sample. The tests then work the controls by object name
 * through Find and read back chart series, colours, titles, emitted signals or the files written.
 * Saving runs through modal dialogs, which a timer-driven helper answers while the click that
 * opened them is still in progress. Background figures go through a TAnalysisSession and are
 * compared with what the page's own chart writes.
 */
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtTest>
#include <functional>
#include <memory>
#include <optional>

#include "AnalysisSession.h"
#include "Appearance.h"
#include "AutoFigures.h"
#include "FigureSizeDialog.h"
#include "FigureTexts.h"
#include "FrameComp.h"
#include "MixtureChart.h"
#include "Screenshots.h"
#include "WindowFitDetails.h"
#include "core/AnalysisLog.h"
#include "fitting/SampleCurve.h"
#include "run/AnalysisSteps.h"

using namespace quillon;

namespace {

// Two fitted samples with two components each, well apart, one intersection at 4.
void FillTwoSamples(TAnalysis& analysis, const std::vector<std::string>& names) {
  // Cleared first, so that a second call replaces the samples instead of adding to them; the
  // sample list test relies on this when it changes the names.
  analysis.FitResults.clear();
  for (std::size_t s = 0; s < names.size(); ++s) {
    TFitResult r;
    r.SampleName = names[s];
    std::vector<float> values;
    for (int i = 0; i < 400; ++i) {
      // u climbs from -0.5 to 0.495 twice. For s = 0 the first 200 values run from 1.5 to 2.495
      // and the other 200 from 5.0 to 6.99, which leaves the intersection at 4 in an empty gap.
      // The 0.1 * s shifts only the lower group, so the two samples get different histograms.
      const float u = (i % 200) / 200.0f - 0.5f;
      values.push_back(i < 200 ? 2.0f + u + 0.1f * s : 6.0f + 2 * u);
    }
    r.Histogram = SampleHistogram(values);
    // Must agree with the number of values pushed above, as ISct must with the entries filled in
    // IStab.
    r.Nrow = 400;
    r.Kcomp = 2;
    r.alpha = {0.5f, 0.5f};
    r.mi = {2.0f, 6.0f};
    r.sigma = {0.3f, 0.6f};
    r.ISct = 1;
    r.IStab[0] = {4.0f, 0.0f, 1.0f};
    r.Noise = 4.0f;
    analysis.FitResults.push_back(r);
  }
  // The height the noise marker is drawn to: the colour scheme test expects it from (4, 0) to (4,
  // 60).
  analysis.CurvePeak = 60;
  analysis.ImportedTable.HeadersNum = names;
}

// The samples "A/1" and "B" apart, their figures named "run (...)" after
// the folder (or file name start) given.
void FillFiguresRun(TAnalysis& analysis, const QString& folder) {
  // The slash is deliberate: it cannot stand in a file name, so the file is expected as "A_1"
  // while the chart title keeps "A/1".
  FillTwoSamples(analysis, {"A/1", "B"});
  analysis.Settings.FilterType = TFilterType::IndividualSample;
  // The analysis name is appended to this text as it stands. A caller that wants a folder ends it
  // with "/", and one that ends it with "/page " gets files named "page run (...)" in that folder.
  analysis.Settings.OutputFolder = folder.toStdString();
  analysis.Settings.AnalysisName = "run";
}

// Builds the result of a completed run from whatever FitResults holds now, so call it again after
// changing the samples. The single manual level is what makes NoiseChoice report a ManualCount of
// 1.
TAssembly AssemblyOf(const TAnalysis& analysis) {
  TAssembly assembly;
  assembly.Complete = true;
  for (const TFitResult& r : analysis.FitResults) assembly.ChartItems.push_back(r.SampleName);
  assembly.ManualLevelItems = {"4.00000"};
  assembly.ManualSelected = 0;
  return assembly;
}

// A page of fitted samples shown at 900 x 560; Ready draws the first.
struct TShownPage {
  // The order of the members matters: Analysis is constructed from Log and Frame from Analysis,
  // and destruction runs the other way, so the frame goes before the data it was given.
  TRecordingLog Log;
  TAnalysis Analysis{Log};
  std::unique_ptr<TCompFrame> Frame;
  explicit TShownPage(const std::vector<std::string>& names) {
    FillTwoSamples(Analysis, names);
    Frame = std::make_unique<TCompFrame>(Analysis);
    Frame->resize(900, 560);
    Frame->show();
  }
  // Kept out of the constructor because waiting can fail: it returns false if the window is not
  // exposed in time, and the test checks that with QVERIFY. Until it has returned true the chart
  // shows no sample.
  bool Ready() {
    if (!QTest::qWaitForWindowExposed(Frame.get())) return false;
    Frame->ShowAssembly(AssemblyOf(Analysis));
    return true;
  }
};

// Searches all descendants by object name and type, so a control of another type counts as not
// found. qFatal ends the whole test program, which is why callers use the result without a null
// check.
template <typename T>
T* Find(const QWidget& parent, const char* name) {
  T* found = parent.findChild<T*>(name);
  if (!found) qFatal("no control %s", name);
  return found;
}

// Answers the dialogs of "save" while it runs: the file dialog with
// fileName, then the figure size dialog by answer (which accepts or rejects
// it). Stops with the figure size dialog, or when it goes out of scope.
class TSaveDialogAnswers : public QObject {
 public:
  // The click on "save" returns only after the dialogs have closed, so they cannot be answered by
  // code that follows it. The timer fires inside the event loop that runs meanwhile, and the
  // object therefore has to exist before the click.
  TSaveDialogAnswers(const QString& fileName, std::function<void(QDialog&)> answer)
      : FileName(fileName), Answer(std::move(answer)) {
    connect(&Timer, &QTimer::timeout, this, [this] { Look(); });
    Timer.start(20);
  }
  bool SizeAsked = false;

 private:
  // Called every 20 ms. With no modal dialog up the cast gives null and nothing happens until the
  // next tick, so neither dialog has to appear at a known moment.
  void Look() {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
      // selectFile leaves the name out while the name field has the focus.
      if (auto* name = files->findChild<QLineEdit*>("fileNameEdit"))
        name->setText(FileName);
      else
        files->selectFile(FileName);
      // QFileDialog declares accept as protected while QDialog has it public; the call is virtual,
      // so the file dialog's own accept still runs. The timer goes on, since the size dialog is
      // yet to come.
      static_cast<QDialog*>(files)->accept();
    } else if (dialog && dialog->objectName() == "FigureSizeDialog") {
      // Stopped before Answer runs, so that events processed during the answer cannot bring Look
      // in a second time. SizeAsked is set first as well, because a failed check in Answer returns
      // only from that function.
      Timer.stop();
      SizeAsked = true;
      Answer(*dialog);
      // A check that failed in answer left it open.
      if (dialog->isVisible()) dialog->reject();
    }
  }
  QString FileName;
  std::function<void(QDialog&)> Answer;
  QTimer Timer;
};

// The size dialog set to 8.5 x 6 cm at 300 dpi and accepted.
void ChooseColumnSize(QDialog& dialog) {
  // The unit comes first because changing it converts the lengths already entered; set last, it
  // would rescale the 8.5 and the 6. The list index is the enum's value.
  Find<QComboBox>(dialog, "ComboFigureUnit")->setCurrentIndex(int(TSizeUnit::Cm));
  Find<QDoubleSpinBox>(dialog, "SpinFigureWidth")->setValue(8.5);
  Find<QDoubleSpinBox>(dialog, "SpinFigureHeight")->setValue(6);
  Find<QSpinBox>(dialog, "SpinFigureDpi")->setValue(300);
  // A disabled button ignores click. If the dialog refused the size it would stay open, Look would
  // reject it, and the test would find no file.
  Find<QPushButton>(dialog, "BFigureSizeOk")->click();
}

// The numbers of an attribute such as "84.9mm".
double Millimetres(const QString& length) {
  // Examples: "84.9mm" gives 84.9, "8.5cm" gives 85 and "3.35in" gives 85.09. A length with no
  // unit, another unit or no text at all gives -1, which is far enough from the 85 and 60 expected
  // to fail the comparison.
  if (length.endsWith("mm")) return length.chopped(2).toDouble();
  if (length.endsWith("cm")) return 10 * length.chopped(2).toDouble();
  if (length.endsWith("in")) return 25.4 * length.chopped(2).toDouble();
  return -1;
}

}  // namespace

// Qt Test calls the private slots in turn, and a slot with a partner ending in _data once for each
// row that partner adds. Slots that need an analysis make their own, so no results carry over from
// one to the next.
class FrameCompTest : public QObject {
  Q_OBJECT

 private slots:
  void methodLevelTexts_data() {
    QTest::addColumn<double>("level");
    QTest::addColumn<int>("kept");  // -1: not counted
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");
    // 1728 / 12625 is 13.69%, shown as 13.7%. Levels carry five decimals and shares one, and the
    // separator applies to both numbers, as the next row shows.
    QTest::addRow("counted") << 7.65 << 1728 << "."
                             << "level 7.65000, keeps 1728 of 12625 rows (13.7%)";
    QTest::addRow("decimal comma") << 3.27 << 11426 << ","
                                   << "level 3,27000, keeps 11426 of 12625 rows (90,5%)";
    QTest::addRow("not counted") << -3.97 << -1 << "."
                                 << "level -3.97000";
    // NaN is how a method that found no level is passed in; the text then holds no number at all.
    QTest::addRow("no level") << std::nan("") << -1 << "."
                              << "finds no level";
  }
  void methodLevelTexts() {
    QFETCH(double, level);
    QFETCH(int, kept);
    QFETCH(QString, separator);
    QFETCH(QString, text);
    // Kept starts empty and is filled only for a count of 0 or more, so the -1 of the table never
    // reaches MethodLevelText as a count.
    TMethodLevel entry{TNoiseMethod::Top3, level, std::nullopt};
    if (kept >= 0) entry.Kept = kept;
    QCOMPARE(MethodLevelText(entry, 12625, separator.at(0).toLatin1()), text);
  }

  void controlsCarryTheirTexts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addRow("K-means") << "RFindNoiseKMeans"
                             << "K-means";
    QTest::addRow("Top-3") << "RFindNoiseTop3"
                           << "Top-3";
    QTest::addRow("First") << "RFindNoiseFirst"
                           << "First component";
    QTest::addRow("Manual") << "RFindNoiseManual"
                            << "Manual";
    QTest::addRow("low") << "RFilterLow"
                         << "Remove low values";
    QTest::addRow("high") << "RFilterHigh"
                          << "Remove high values";
    QTest::addRow("mark") << "RFilterAddCol"
                          << "Add result into new column";
    QTest::addRow("classic") << "RFilterSimple"
                             << "Classic";
    QTest::addRow("t-test") << "RFilterTtest"
                            << "t-test filtering";
    QTest::addRow("save") << "BSavePlot"
                          << "save";
    QTest::addRow("copy") << "BCopyPlot"
                          << "copy";
    QTest::addRow("settings") << "Button1"
                              << "plot settings";
    QTest::addRow("details") << "BResDetails"
                             << "Detailed results";
    QTest::addRow("grid") << "CheckShowGrid"
                          << "Show grid";
    QTest::addRow("mark all") << "CInterMarkAll"
                              << "Mark all intersections";
    QTest::addRow("bars") << "CheckShowBars"
                          << "Show bars";
    QTest::addRow("transparent") << "CheckTransBars"
                                 << "Transparent bars";
  }
  void controlsCarryTheirTexts() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    TRecordingLog log;
    TAnalysis analysis(log);
    TCompFrame frame(analysis);
    // QAbstractButton is the common base of push buttons, radio buttons and check boxes, so one
    // lookup serves all the rows. It is done without Find so that an unknown name fails its own
    // row instead of ending the program.
    auto* button = frame.findChild<QAbstractButton*>(name);
    QVERIFY2(button, qPrintable(name));
    QCOMPARE(button->text(), text);
  }

  void defaultsAndHiddenTestControls() {
    TRecordingLog log;
    TAnalysis analysis(log);
    TCompFrame frame(analysis);
    QVERIFY(Find<QRadioButton>(frame, "RFindNoiseKMeans")->isChecked());
    QVERIFY(Find<QRadioButton>(frame, "RFilterLow")->isChecked());
    QVERIFY(!Find<QComboBox>(frame, "EditFixedNoiseLev")->isEnabled());
    // The frame is not shown here, so isVisible would be false for all its children; isHidden
    // tells whether the panel itself was hidden.
    QVERIFY(Find<QWidget>(frame, "Panel4")->isHidden());
    QVERIFY(!Find<QWidget>(frame, "SigLevel")->isEnabled());
    QCOMPARE(Find<QComboBox>(frame, "SigLevel")->currentText(), QString("0.05"));
    QCOMPARE(frame.Chart().Title(), QString("N/A"));
    // setChecked is enough to enable the significance level and the correction list and to change
    // FiltrationSettings; going back to "Classic" below disables the group again.
    Find<QRadioButton>(frame, "RFilterTtest")->setChecked(true);
    QVERIFY(Find<QWidget>(frame, "SigLevel")->isEnabled());
    QVERIFY(Find<QWidget>(frame, "CMultiTest")->isEnabled());
    QVERIFY(frame.FiltrationSettings().TTest);
    Find<QRadioButton>(frame, "RFilterSimple")->setChecked(true);
    QVERIFY(!Find<QWidget>(frame, "Label8")->isEnabled());
  }

  void colourSchemeFollowsTheFiltration_data() {
    QTest::addColumn<QString>("radio");
    QTest::addColumn<uint>("noise");
    QTest::addColumn<uint>("signal");
    // The component whose values are removed is drawn in 0xFFFD5757 and the other in 0xFF87E7A2,
    // so the two colours swap between removing low and high values. The columns stand for the
    // curves of the components at 2 and at 6, on either side of the level 4.
    QTest::addRow("remove low") << "RFilterLow" << 0xFFFD5757u << 0xFF87E7A2u;
    QTest::addRow("remove high") << "RFilterHigh" << 0xFF87E7A2u << 0xFFFD5757u;
    QTest::addRow("add column") << "RFilterAddCol" << 0xFF5AA2EEu << 0xFF87E7A2u;
  }
  void colourSchemeFollowsTheFiltration() {
    QFETCH(QString, radio);
    QFETCH(uint, noise);
    QFETCH(uint, signal);
    TRecordingLog log;
    TAnalysis analysis(log);
    FillTwoSamples(analysis, {"A", "B"});
    TCompFrame frame(analysis);
    // Needed for the count below: on a hidden page a change of filtration sends no
    // NoiseChoiceChanged.
    frame.show();
    // The window's part: every intent runs the selection and shows its outcome.
    int selections = 0;
    // The selection runs inside the signal, so once click has returned the chart already shows the
    // outcome and can be checked without waiting. The abort flag is never set, so each selection
    // runs to its end.
    connect(&frame, &TCompFrame::NoiseChoiceChanged, &frame, [&] {
      ++selections;
      std::atomic<bool> abort{false};
      frame.ShowNoiseSelection(SelectNoiseLevel(analysis, frame.NoiseChoice(), abort, 1));
    });
    frame.ShowAssembly(AssemblyOf(analysis));
    Find<QRadioButton>(frame, "RFindNoiseFirst")->click();
    Find<QRadioButton>(frame, qPrintable(radio))->click();
    // "Remove low values" is checked from the start, so clicking it changes nothing and only the
    // method's click counts. The other two filtrations add a second selection.
    QCOMPARE(selections, radio == "RFilterLow" ? 1 : 2);
    QCOMPARE(frame.Chart().ColourAt(FirstComponentCurve).rgba(), QRgb(noise));
    QCOMPARE(frame.Chart().ColourAt(FirstComponentCurve + 1).rgba(), QRgb(signal));
    // The level found is the samples' intersection at 4, and the marker is a vertical line there,
    // from 0 up to CurvePeak.
    QCOMPARE(frame.Chart().PointsAt(NoiseMarker), (QList<QPointF>{{4.0, 0.0}, {4.0, 60.0}}));
  }

  void intentsFollowTheHandlersEvents() {
    TRecordingLog log;
    TAnalysis analysis(log);
    FillTwoSamples(analysis, {"A", "B"});
    TCompFrame frame(analysis);
    // Listens before ShowAssembly, so the zero below proves that filling the lists is not taken
    // for a choice by the user.
    QSignalSpy spy(&frame, &TCompFrame::NoiseChoiceChanged);
    frame.ShowAssembly(AssemblyOf(analysis));
    QCOMPARE(spy.count(), 0);
    // Hidden page: the filtration choice alone does not select again.
    Find<QRadioButton>(frame, "RFilterHigh")->click();
    QCOMPARE(spy.count(), 0);
    // A method always does, and "Manual" opens its list.
    Find<QRadioButton>(frame, "RFindNoiseManual")->click();
    QCOMPARE(spy.count(), 1);
    QVERIFY(Find<QComboBox>(frame, "EditFixedNoiseLev")->isEnabled());
    QCOMPARE(frame.NoiseChoice().Method, TNoiseMethod::Manual);
    QCOMPARE(frame.NoiseChoice().ManualCount, 1);
    frame.show();
    // The same kind of click that was ignored while the page was hidden now counts, taking the spy
    // from 1 to 2.
    Find<QRadioButton>(frame, "RFilterAddCol")->click();
    QCOMPARE(spy.count(), 2);
    QCOMPARE(frame.NoiseChoice().Filtration, TFiltrationMethod::AddColumn);
    QSignalSpy details(&frame, &TCompFrame::DetailsRequested);
    Find<QPushButton>(frame, "BResDetails")->click();
    QCOMPARE(details.count(), 1);
  }

  void idleStateWithSeveralIndividualSamples() {
    TRecordingLog log;
    TAnalysis analysis(log);
    TCompFrame frame(analysis);
    frame.show();
    QSignalSpy spy(&frame, &TCompFrame::NoiseChoiceChanged);
    // This switches the checked method from K-means to the first component, yet no
    // NoiseChoiceChanged may follow: the change comes from the program, and a signal would start a
    // selection nobody asked for.
    frame.SetIdleState(true);
    QVERIFY(Find<QRadioButton>(frame, "RFindNoiseFirst")->isChecked());
    for (const char* name : {"RFindNoiseKMeans", "RFindNoiseTop3", "RFindNoiseManual"})
      QVERIFY(!Find<QRadioButton>(frame, name)->isEnabled());
    QCOMPARE(spy.count(), 0);
    frame.SetIdleState(false);
    QVERIFY(Find<QRadioButton>(frame, "RFindNoiseKMeans")->isEnabled());
  }

  void sampleListDrawsTheChosenSample() {
    TRecordingLog log;
    TAnalysis analysis(log);
    FillTwoSamples(analysis, {"A", "B"});
    TCompFrame frame(analysis);
    frame.ShowAssembly(AssemblyOf(analysis));
    QCOMPARE(frame.Chart().Title(), QString("A - 2 components"));
    auto* combo = Find<QComboBox>(frame, "ChartCombo");
    combo->setCurrentIndex(1);
    QCOMPARE(frame.Chart().Title(), QString("B - 2 components"));
    QCOMPARE(combo->itemData(0, Qt::FontRole).value<QFont>().pointSize(), 11);
    // Nothing chosen: the last sample.
    combo->setCurrentIndex(-1);
    // "B" was already drawn, so its title alone would prove nothing. Clearing the chart first
    // makes sure that ChartComboChange, called with index -1, did the drawing.
    frame.Chart().Clear();
    frame.ChartComboChange();
    QCOMPARE(frame.Chart().Title(), QString("B - 2 components"));
    Find<QCheckBox>(frame, "CInterMarkAll")->setChecked(true);
    // One series more than the fixed ones, as each sample has a single intersection (ISct is 1).
    QCOMPARE(frame.Chart().SeriesCount(), FixedSeriesCount + 1);
    // An 8-bit name reads in the list and the chart as the import grid reads it.
    FillTwoSamples(analysis, {"S\xe9rie 1", "Caf\xc3\xa9"});
    // The first name holds a lone 0xE9 byte, which is not valid UTF-8, and the second the UTF-8
    // pair 0xC3 0xA9. Both have to come out as "é", so the decoding is decided for each name, not
    // for the whole list.
    frame.ShowAssembly(AssemblyOf(analysis));
    QCOMPARE(combo->itemText(0), QString::fromUtf8("Série 1"));
    QCOMPARE(frame.Chart().Title(), QString::fromUtf8("Série 1 - 2 components"));
    combo->setCurrentIndex(1);
    QCOMPARE(frame.Chart().Title(), QString::fromUtf8("Café - 2 components"));
    // Clearing empties both lists and takes the chart back to its fixed series; the marker series
    // goes even though "Mark all intersections" is still checked.
    frame.ClearResults();
    QCOMPARE(combo->count(), 0);
    QCOMPARE(Find<QComboBox>(frame, "EditFixedNoiseLev")->count(), 0);
    QCOMPARE(frame.Chart().Title(), QString("   "));
    QCOMPARE(frame.Chart().SeriesCount(), int(FixedSeriesCount));
  }

  void barsSwitchDisablesTransparentBars() {
    TRecordingLog log;
    TAnalysis analysis(log);
    TCompFrame frame(analysis);
    auto* bars = Find<QCheckBox>(frame, "CheckShowBars");
    auto* transparent = Find<QCheckBox>(frame, "CheckTransBars");
    QVERIFY(!frame.Chart().PerBarColours());
    // Checking the box first puts it in a known state, so that unchecking it next is a real
    // change. PerBarColours is the opposite of this box.
    transparent->setChecked(true);
    QVERIFY(!frame.Chart().PerBarColours());
    transparent->setChecked(false);
    QVERIFY(frame.Chart().PerBarColours());
    bars->setChecked(false);
    QVERIFY(!transparent->isEnabled());
    QVERIFY(!frame.Chart().SeriesAt(HistogramBars)->isVisible());
    // Switching the bars off only disables the transparency box. Its unchecked state has to
    // survive, so the bars come back as they were.
    bars->setChecked(true);
    QVERIFY(transparent->isEnabled());
    QVERIFY(!transparent->isChecked());
  }

  void copyPutsTheGreyPictureOnTheClipboard() {
    TShownPage page({"A", "B"});
    QVERIFY(page.Ready());
    TCompFrame& frame = *page.Frame;
    Find<QPushButton>(frame, "BCopyPlot")->click();
    const QImage copied = QApplication::clipboard()->image();
    QCOMPARE(copied.size(), frame.Chart().PictureSize());
    // These look at the chart on the page, not at the copied image: copying turns the mixture
    // curve and the noise marker white there too, and they stay so afterwards.
    QCOMPARE(frame.Chart().ColourAt(MixtureCurve).rgba(), ChartWhite);
    QCOMPARE(frame.Chart().ColourAt(NoiseMarker).rgba(), ChartWhite);
  }

  // "save" asks for the figure's size and resolution after the file: the
  // file is written at that size whatever the chart's size on screen (a PNG
  // of its pixels, stating its resolution; SVG and PDF of its length on
  // paper), the screen keeps its chart, and the next save proposes the same.
  void saveAsksForSizeAndResolution_data() {
    QTest::addColumn<QString>("extension");
    for (const char* extension : {"png", "svg", "pdf"}) QTest::addRow("%s", extension) << extension;
  }
  void saveAsksForSizeAndResolution() {
    QFETCH(QString, extension);
    // The helper can only find and fill a file dialog made of Qt widgets; a native one would never
    // be the active modal widget, and the click on "save" would wait for a user.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QTemporaryDir folder;
    TShownPage page({"A", "B"});
    QVERIFY(page.Ready());
    TCompFrame& frame = *page.Frame;
    // Taken before saving, because it serves twice: as the size the dialog must propose first and
    // as the size the chart must still have afterwards.
    const QSize onScreen = frame.Chart().PictureSize();
    const QString file = folder.filePath("figure." + extension);
    {
      // The first time it proposes the chart as it is on screen.
      TSaveDialogAnswers answers(file, [&](QDialog& dialog) {
        QCOMPARE(Find<QComboBox>(dialog, "ComboFigureUnit")->currentIndex(), int(TSizeUnit::Px));
        QCOMPARE(Find<QDoubleSpinBox>(dialog, "SpinFigureWidth")->value(), double(onScreen.width()));
        QCOMPARE(Find<QDoubleSpinBox>(dialog, "SpinFigureHeight")->value(), double(onScreen.height()));
        QCOMPARE(Find<QSpinBox>(dialog, "SpinFigureDpi")->value(), 96);
        ChooseColumnSize(dialog);
      });
      Find<QPushButton>(frame, "BSavePlot")->click();
      QVERIFY(answers.SizeAsked);
    }
    QVERIFY2(QFileInfo::exists(file), qPrintable(file));
    if (extension == "png") {
      const QImage png(file);
      // 8.5 cm / 2.54 * 300 is 1003.9 and 6 cm / 2.54 * 300 is 708.7, rounded to 1004 x 709
      // pixels. The resolution is stored per metre: 300 / 0.0254 is 11811.
      QCOMPARE(png.size(), QSize(1004, 709));
      QCOMPARE(png.dotsPerMeterX(), 11811);
    } else if (extension == "svg") {
      QFile svg(file);
      QVERIFY(svg.open(QIODevice::ReadOnly));
      QXmlStreamReader xml(&svg);
      // Stops on the first svg start element, whose attributes are read below. If the file ends
      // without one the attributes are empty, Millimetres gives -1 and the checks fail.
      while (!xml.atEnd() && !(xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"svg")) {
      }
      // Whole pixels of the layout at 96 per inch: within 0.3 mm.
      QVERIFY2(std::abs(Millimetres(xml.attributes().value("width").toString()) - 85) < 0.3,
               qPrintable(xml.attributes().value("width").toString()));
      // 60 mm is 226.8 pixels at 96 per inch; the whole 227 make 60.06 mm, well inside the
      // tolerance.
      QVERIFY2(std::abs(Millimetres(xml.attributes().value("height").toString()) - 60) < 0.3,
               qPrintable(xml.attributes().value("height").toString()));
    } else {
      QFile pdf(file);
      QVERIFY(pdf.open(QIODevice::ReadOnly));
      // The page size stands as plain text in the file. Reading it as Latin-1 gives one character
      // per byte, so the binary parts around it cannot upset the decoding.
      const QRegularExpressionMatch box = QRegularExpression(R"(/MediaBox \[0 0 ([\d.]+) ([\d.]+)\])")
                                              .match(QString::fromLatin1(pdf.readAll()));
      QVERIFY(box.hasMatch());
      // PDF lengths are in points of 1/72 inch: 8.5 cm is 240.94 and 6 cm is 170.08.
      QVERIFY2(std::abs(box.captured(1).toDouble() - 8.5 / 2.54 * 72) < 0.1, qPrintable(box.captured(0)));
      QVERIFY2(std::abs(box.captured(2).toDouble() - 6 / 2.54 * 72) < 0.1, qPrintable(box.captured(0)));
    }
    QCOMPARE(frame.Chart().PictureSize(), onScreen);
    // The next save proposes the choice; cancelling it writes nothing. (A
    // new name: the file dialog may still list a removed file.)
    const QString again = folder.filePath("again." + extension);
    {
      TSaveDialogAnswers answers(again, [&](QDialog& dialog) {
        QCOMPARE(Find<QComboBox>(dialog, "ComboFigureUnit")->currentIndex(), int(TSizeUnit::Cm));
        QCOMPARE(Find<QDoubleSpinBox>(dialog, "SpinFigureWidth")->value(), 8.5);
        QCOMPARE(Find<QDoubleSpinBox>(dialog, "SpinFigureHeight")->value(), 6.0);
        QCOMPARE(Find<QSpinBox>(dialog, "SpinFigureDpi")->value(), 300);
        Find<QPushButton>(dialog, "BFigureSizeCancel")->click();
      });
      Find<QPushButton>(frame, "BSavePlot")->click();
      QVERIFY(answers.SizeAsked);
    }
    QVERIFY(!QFileInfo::exists(again));
  }

  // The dialog converts between units keeping the length on paper, names a
  // size the chart cannot take and holds "OK" back until it can; in English
  // and in Polish (screenshots of both).
  void figureSizeDialogNamesWhatItMakes() {
    // English again afterwards, also when a check fails.
    struct TEnglishAfter {
      ~TEnglishAfter() { ApplyLanguage(0); }
    } englishAfter;
    // The numbers as the spin boxes write them.
    const QLocale locale;
    // At 96 per inch, 800 pixels are 21.17 cm and 500 are 13.23 cm. The text is built once, before
    // the loop changes the language, and is expected in both.
    const QString paper =
        QString("%1 × %2 cm").arg(locale.toString(21.2, 'f', 1), locale.toString(13.2, 'f', 1));
    for (const int language : {0, 1}) {
      ApplyLanguage(language);
      TFigureSizeDialog dialog({800, 500, TSizeUnit::Px}, 96);
      dialog.show();
      QVERIFY(QTest::qWaitForWindowExposed(&dialog));
      auto* label = Find<QLabel>(dialog, "LabelFigurePixels");
      auto* ok = Find<QPushButton>(dialog, "BFigureSizeOk");
      QCOMPARE(label->text(), language == 0
                                  ? "A PNG of 800 × 500 pixels; " + paper + " on paper."
                                  : "PNG o wymiarach 800 × 500 pikseli; " + paper + " na papierze.");
      QCOMPARE(dialog.windowTitle(), language == 0 ? QString("Figure size") : QString("Rozmiar rysunku"));
      Find<QComboBox>(dialog, "ComboFigureUnit")->setCurrentIndex(int(TSizeUnit::In));
      // 800 / 96 is 8.333, held to the two decimals of the spin box.
      QCOMPARE(Find<QDoubleSpinBox>(dialog, "SpinFigureWidth")->value(), 8.33);
      QCOMPARE(dialog.Size().Unit, TSizeUnit::In);
      Find<QSpinBox>(dialog, "SpinFigureDpi")->setValue(300);
      // The pixels follow from the rounded inches: 8.33 * 300 is 2499, not 2500, and 5.21 * 300 is
      // 1563.
      QCOMPARE(label->text().left(label->text().indexOf(';')),
               language == 0 ? QString("A PNG of 2499 × 1563 pixels")
                             : QString("PNG o wymiarach 2499 × 1563 pikseli"));
      QVERIFY(test::KeepScreenshot(dialog.grab(),
                                   QString("figure-size-dialog-%1.png").arg(language == 0 ? "en" : "pl")));
      // One inch is 2.54 cm, under the 2.7 cm that the label names, so "OK" is disabled; three
      // inches, 7.62 cm, enable it again.
      Find<QDoubleSpinBox>(dialog, "SpinFigureHeight")->setValue(1);
      QVERIFY(!ok->isEnabled());
      QVERIFY2(label->text().contains(language == 0 ? "2.7 cm" : "2,7 cm"), qPrintable(label->text()));
      Find<QDoubleSpinBox>(dialog, "SpinFigureHeight")->setValue(3);
      QVERIFY(ok->isEnabled());
    }
  }

  // Automatic saving writes one figure per sample through the session, as the
  // page's chart draws it; each figure carries its own sample's title.
  void automaticFiguresOnePerSample() {
    QTemporaryDir folder;
    TAnalysisSession session;
    FillFiguresRun(session.Analysis(), folder.path() + "/");
    TCompFrame frame(session.Analysis());
    frame.ShowAssembly(AssemblyOf(session.Analysis()));
    // Stays empty until the callback has run, which is how the wait below tells that the writing
    // has ended, well or badly.
    std::optional<TFigureOutcome> outcome;
    session.WriteFigures(TFigureFormat::Emf, frame.FigureLook(),
                         [&](const TFigureOutcome& o) { outcome = o; });
    // WriteFigures returns while the work is still going on; the wait that follows keeps the event
    // loop running so that the outcome can be delivered.
    QVERIFY(session.WritingFigures());
    QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 30000);
    QCOMPARE(outcome->Error, std::string());
    QVERIFY(outcome->Committed);
    // Compares the whole folder, so an extra file fails the test as surely as an absent one.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), (QStringList{"run (A_1).emf", "run (B).emf"}));
    for (const auto& [file, title] :
         {std::pair{"run (A_1).emf", "A/1 - 2 components"}, std::pair{"run (B).emf", "B - 2 components"}}) {
      const auto texts = quillon::test::FigureTexts(folder.filePath(file));
      // Reading the titles takes an external converter. Without it the test is skipped from here
      // on, after the names and the outcome have been checked.
      if (!texts) QSKIP("emf2svg-conv is not installed");
      QCOMPARE(quillon::test::ChartTitleIn(*texts), QString(title));
    }
  }

  // The figures written in the background are those the page's chart would
  // write, with its plot settings and the selection's colours; the page
  // stays with the sample it shows. Files are compared byte for byte.
  void backgroundFiguresMatchThePagesChart_data() {
    QTest::addColumn<int>("format");
    QTest::addRow("emf") << int(TFigureFormat::Emf);
    QTest::addRow("svg") << int(TFigureFormat::Svg);
  }
  void backgroundFiguresMatchThePagesChart() {
    QFETCH(int, format);
    QTemporaryDir folder;
    TAnalysisSession session;
    TAnalysis& analysis = session.Analysis();
    FillFiguresRun(analysis, folder.path() + "/background ");
    TCompFrame frame(analysis);
    frame.ShowAssembly(AssemblyOf(analysis));
    // These four settings are changed before FigureLook is called, so that the look handed to the
    // background differs from the one the page starts with.
    Find<QSpinBox>(frame, "SpinFontSize")->setValue(13);
    Find<QComboBox>(frame, "ComboFigureStyle")->setCurrentIndex(1);
    Find<QCheckBox>(frame, "CheckShowGrid")->setChecked(false);
    Find<QCheckBox>(frame, "CheckTransBars")->setChecked(true);
    // Filled by hand instead of by SelectNoiseLevel: level 4 with the first component as noise, in
    // the colours used for removing low values.
    TNoiseSelection selection;
    selection.Ran = true;
    selection.Level = 4.0;
    selection.Colours = {0xFFFD5757, 0xFF87E7A2};
    selection.NoiseComponents = {true, false};
    frame.ShowNoiseSelection(selection);

    std::optional<TFigureOutcome> outcome;
    session.WriteFigures(TFigureFormat(format), frame.FigureLook(),
                         [&](const TFigureOutcome& o) { outcome = o; });
    QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 30000);
    QVERIFY(!session.WritingFigures());
    QCOMPARE(outcome->Error, std::string());
    QVERIFY(outcome->Committed);
    QCOMPARE(outcome->Files.size(), std::size_t(2));
    // The background writing must not move the page from the sample it shows, the first one.
    QCOMPARE(Find<QComboBox>(frame, "ChartCombo")->currentIndex(), 0);
    // As the window does once they are written.
    frame.ShowLastSample();
    QCOMPARE(frame.Chart().Title(), QString("B - 2 components"));

    // The page's own chart, drawn sample by sample.
    analysis.Settings.OutputFolder = (folder.path() + "/page ").toStdString();
    auto* samples = Find<QComboBox>(frame, "ChartCombo");
    // WriteSampleFigures writes from the page's chart and calls back with each sample's index to
    // have that sample drawn.
    QCOMPARE(WriteSampleFigures(frame.Chart(), analysis, TFigureFormat(format),
                                [&](int sample) {
                                  // With the list's signals blocked, changing its index draws
                                  // nothing by itself; the direct call to ChartComboChange then
                                  // draws the sample exactly once.
                                  const QSignalBlocker blocker(samples);
                                  samples->setCurrentIndex(sample);
                                  frame.ChartComboChange();
                                })
                 .Error,
             std::string());
    const QString extension = FigureExtension(TFigureFormat(format));
    for (const char* sample : {"A_1", "B"}) {
      QFile background(folder.filePath(QString("background run (%1).%2").arg(sample, extension)));
      QFile page(folder.filePath(QString("page run (%1).%2").arg(sample, extension)));
      QVERIFY(background.open(QIODevice::ReadOnly) && page.open(QIODevice::ReadOnly));
      const QByteArray bytes = background.readAll();
      // Two empty files would also be equal, so the size is checked before the bytes are compared.
      QVERIFY(bytes.size() > 1000);
      QVERIFY2(bytes == page.readAll(), sample);
    }
  }

  // A session that goes while its figures are written writes them whole
  // first, as the user asked: no temporary file stays beside them.
  void figuresOfASessionThatGoesAreWrittenWhole() {
    QTemporaryDir folder;
    // Declared outside the block because the callback may run while the session is being
    // destroyed, and must still find it alive.
    bool reported = false;
    {
      TAnalysisSession session;
      FillFiguresRun(session.Analysis(), folder.path() + "/");
      // Declared after the session, so it is destroyed first: the figures have to be finished from
      // the look already handed over, without the page.
      TCompFrame frame(session.Analysis());
      frame.ShowAssembly(AssemblyOf(session.Analysis()));
      session.WriteFigures(TFigureFormat::Emf, frame.FigureLook(),
                           [&](const TFigureOutcome&) { reported = true; });
    }
    QVERIFY(reported);
    // QDir::Hidden also lists files whose names begin with a dot, so a hidden temporary file left
    // behind would show up here.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"run (A_1).emf", "run (B).emf"}));
  }

  void everyButtonLiesInsideThePage() {
    TRecordingLog log;
    TAnalysis analysis(log);
    FillTwoSamples(analysis, {"Sample A", "Sample B"});
    TCompFrame frame(analysis);
    frame.resize(900, 560);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    frame.ShowAssembly(AssemblyOf(analysis));
    std::atomic<bool> abort{false};
    frame.ShowNoiseSelection(SelectNoiseLevel(analysis, frame.NoiseChoice(), abort, 1));
    // Pressed before the picture and the measuring, because the loop below passes over buttons
    // that are not visible. Each position is mapped to the frame first, since a child's own
    // coordinates are relative to its parent.
    Find<QPushButton>(frame, "Button1")->click();
    QVERIFY(test::KeepScreenshot(frame.grab(), "mixture-model-page.png"));
    // Every control of the left column lies inside the page.
    for (QWidget* child : frame.findChildren<QAbstractButton*>())
      if (child->isVisible())
        QVERIFY2(frame.rect().contains(QRect(child->mapTo(&frame, QPoint(0, 0)), child->size())),
                 qPrintable(child->objectName()));
    TFitDetailsWindow details(analysis);
    details.show();
    QVERIFY(QTest::qWaitForWindowExposed(&details));
    QVERIFY(test::KeepScreenshot(details.grab(), "fit-details-window.png"));
  }
};

// Supplies a main that creates the QApplication and runs the slots. The .moc file is included
// below because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(FrameCompTest)
#include "FrameCompTest.moc"
