// quillon-bench chart-page [FILE]: the "Mixture model" page as a user meets
// it, offscreen, on the table FILE (default the bundled 400-row cut of the
// eight-sample table; the goal is meant for the whole 12,625-row table, whose
// first line holds the names). It prints, for a sample
// switch, a method change and a zoom step, the time from the click to the
// end of the repaint it causes: processor time of the window's thread and
// elapsed time, the median of several rounds. Goal: each within 100 ms.
//
// The sample switch and the zoom step run on the eight individual samples
// (one chart each), the method change on their average signal (with several
// individual samples only "First component" can be chosen). The fits use 3
// initial conditions to keep the setup short; the page draws what any fit
// gives it.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Bench.h"
#include "BenchApplication.h"
#include "BenchTiming.h"
#include "FrameComp.h"
#include "MixtureChart.h"
#include "fitting/FitData.h"
#include "run/AnalysisSteps.h"
#include "run/RunDriver.h"
#include "table/TableImport.h"

namespace {

using namespace quillon;
using bench::Median;
using bench::Milliseconds;
using bench::TTimes;

// The checked-in cut of the real table; give the whole table as the argument.
constexpr const char* DefaultTable = QUILLON_EXAMPLE_TABLE;
constexpr int Rounds = 9;
constexpr int PageWidth = 1280, PageHeight = 800;

// Counts the chart's paints, so a step ends with the repaint it caused.
class TPaintCounter : public QObject {
 public:
  int Paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++Paints;
    return false;
  }
};

struct TFitted {
  TAssembly Assembly;
  TNoiseSelection Noise;
};

// Imports the table and fits it as the page's run would; none when that fails.
std::unique_ptr<TFitted> FitTable(TAnalysis& analysis, const std::string& file, TFilterType filter,
                                  TRecordingLog& log) {
  const TImportResult imported = ImportTableFile(file, analysis.ImportedTable, '.', log, THeaderMode::Names);
  if (!imported.Complete) return nullptr;
  analysis.Import.DataColumns = imported.DataColumns;
  analysis.Import.AnnotationColumn = imported.AnnotationColumn;
  const TPrepareOutcome prepared =
      PrepareNumericTable(analysis.ImportedTable, analysis.Import.DataColumns, false, '.', log);
  if (!prepared.Ok) return nullptr;
  TFitSettings settings;
  settings.Scale = prepared.Scale;
  settings.FilterType = filter;
  settings.InitialConditions = 3;
  settings.Seed = 1;
  TRunObserver observer;
  TAnalysisRun run(analysis, settings, TNoiseChoice{},
                   std::max(1, static_cast<int>(std::thread::hardware_concurrency())), observer);
  if (!run.Start()) return nullptr;
  TRunOutcome outcome = run.Wait();
  if (outcome.Status != TRunStatus::Completed) return nullptr;
  return std::make_unique<TFitted>(TFitted{std::move(outcome.Assembly), std::move(outcome.Noise)});
}

// The page of one fitted analysis, shown offscreen at a window's size, its
// method changes selecting the level again as the main window does.
struct TPage {
  TCompFrame Frame;
  TPaintCounter Counter;
  TPage(TAnalysis& analysis, const TFitted& fitted) : Frame(analysis) {
    QObject::connect(&Frame, &TCompFrame::NoiseChoiceChanged, &Frame, [this, &analysis] {
      const std::atomic<bool> notStopped{false};
      Frame.ShowNoiseSelection(SelectNoiseLevel(analysis, Frame.NoiseChoice(), notStopped,
                                                analysis.Settings.Seed, Frame.FiltrationSettings()));
    });
    Frame.resize(PageWidth, PageHeight);
    Frame.show();
    Frame.ShowAssembly(fitted.Assembly);
    Frame.ShowNoiseSelection(fitted.Noise);
    Frame.SetIdleState(analysis.Settings.FilterType == TFilterType::IndividualSample &&
                       analysis.FitResults.size() > 1);
    Frame.Chart().viewport()->installEventFilter(&Counter);
    Settle();
  }
  // Delivers what is pending: the layout, the queued thinning, the repaints.
  void Settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  // From action to the end of the repaint it causes.
  TTimes Step(const std::function<void()>& action) {
    return Milliseconds([&] {
      Counter.Paints = 0;
      action();
      for (int i = 0; i < 100 && Counter.Paints == 0; ++i) QApplication::processEvents();
      Settle();
    });
  }
  template <typename T>
  T& Control(const char* name) {
    T* found = Frame.findChild<T*>(name);
    if (!found) qFatal("chart-page: no control %s", name);
    return *found;
  }
};

void Report(const char* what, const std::vector<TTimes>& times) {
  std::vector<double> cpu, wall;
  for (const TTimes& t : times) {
    cpu.push_back(t.Cpu);
    wall.push_back(t.Wall);
  }
  const double goal = 100;
  std::printf("chart-page %s: %.1f ms processor time, %.1f ms elapsed (goal <= %.0f ms: %s)\n", what,
              Median(cpu), Median(wall), goal, Median(cpu) <= goal ? "met" : "missed");
}

// The offscreen platform's complaint about every shown window says nothing here.
void QuietOffscreen(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (message.contains("propagateSizeHints")) return;
  std::fprintf(stderr, "%s%s\n", type == QtWarningMsg ? "warning: " : "", qPrintable(message));
}

int BenchChartPage(const std::vector<std::string>& args) {
  const std::string file = args.empty() ? DefaultTable : args[0];
  qInstallMessageHandler(QuietOffscreen);
  const auto app = bench::DrawingApplication();

  TRecordingLog log;
  TAnalysis samples(log), average(log);
  const auto fittedSamples = FitTable(samples, file, TFilterType::IndividualSample, log);
  const auto fittedAverage = fittedSamples ? FitTable(average, file, TFilterType::Signal, log) : nullptr;
  if (!fittedSamples || !fittedAverage) {
    std::fprintf(stderr, "chart-page: cannot fit %s\n", file.c_str());
    for (const std::string& line : log.Messages()) std::fprintf(stderr, "%s\n", line.c_str());
    return 1;
  }
  std::printf("chart-page %s: %d rows, %zu samples, page %dx%d\n", file.c_str(), samples.ImportedTable.Rows,
              samples.FitResults.size(), PageWidth, PageHeight);

  std::vector<TTimes> switches, zooms, methods;
  {
    TPage page(samples, *fittedSamples);
    auto& combo = page.Control<QComboBox>("ChartCombo");
    for (int round = 0; round < Rounds; ++round)
      switches.push_back(
          page.Step([&] { combo.setCurrentIndex((combo.currentIndex() + 1) % combo.count()); }));
    for (int round = 0; round < Rounds; ++round)
      zooms.push_back(page.Step(
          [&] { page.Control<QAbstractButton>(round % 2 ? "SpeedButton1" : "SpeedButton2").click(); }));
  }
  {
    TPage page(average, *fittedAverage);
    const char* buttons[] = {"RFindNoiseTop3", "RFindNoiseFirst", "RFindNoiseKMeans"};
    for (int round = 0; round < Rounds; ++round)
      methods.push_back(page.Step([&] { page.Control<QAbstractButton>(buttons[round % 3]).click(); }));
  }
  Report("sample switch", switches);
  Report("method change", methods);
  Report("zoom step", zooms);
  return 0;
}

const quillon::bench::TRegisterCommand Register("chart-page", BenchChartPage);

}  // namespace
