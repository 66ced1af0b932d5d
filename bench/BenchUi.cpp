// The real main window, offscreen, driven through a whole analysis of a
// large table with automatic saving: load, columns, a run, its figures,
// every sample of the chart, the noise level methods (each writing the
// figures again), the filtration and every page. A 5 ms timer probes the
// window's event loop all along; how late it fires is how long the window
// could not answer the user. Goal: max_block_ms at most 50. On a loaded
// machine lateness also counts the time the system gave the thread to
// others: max_cpu_ms is the most processor time the window's thread itself
// used between two ticks. With QUILLON_BENCH_SLOW_EVENTS=MS it also prints
// each event that took the window's thread MS milliseconds of processor time
// or more, nested under the event that delivered it.
#include <time.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QMetaEnum>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Bench.h"
#include "BenchApplication.h"
#include "FrameComp.h"
#include "FrameImportData.h"
#include "WindowMain.h"

namespace {

using namespace quillon;
using TClockPoint = std::chrono::steady_clock::time_point;

constexpr int ProbeMilliseconds = 5;
// The checked-in cut of the real table; give the whole table as the argument.
const char* const DefaultTable = QUILLON_EXAMPLE_TABLE;

// One step of the drive: what it does, and when the next may start.
struct TStep {
  std::string Phase;
  std::function<void()> Act;
  std::function<bool()> Done = [] { return true; };
};

double ThreadCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

template <typename T>
T* Control(QWidget& window, const char* name) {
  T* control = window.findChild<T*>(name);
  if (control == nullptr) {
    std::fprintf(stderr, "ui: the window has no control %s\n", name);
    std::exit(1);
  }
  return control;
}

// Times every event; what took at least Threshold milliseconds of the
// thread's processor time is printed once the outermost event is done.
class TTimedApplication : public QApplication {
 public:
  TTimedApplication(int& argc, char** argv, double threshold)
      : QApplication(argc, argv), Threshold(threshold) {}
  const std::string* Phase = nullptr;
  bool notify(QObject* receiver, QEvent* event) override {
    if (Threshold <= 0) return QApplication::notify(receiver, event);
    const int depth = Depth++;
    const int type = event->type();
    const QByteArray name = receiver->objectName().toLocal8Bit();
    const char* cls = receiver->metaObject()->className();
    const double cpu = ThreadCpuMilliseconds();
    const auto start = std::chrono::steady_clock::now();
    const std::size_t mark = Lines.size();
    const bool result = QApplication::notify(receiver, event);
    const double wall =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double used = ThreadCpuMilliseconds() - cpu;
    --Depth;
    if (used >= Threshold) {
      char line[256];
      const char* kind = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
      std::snprintf(line, sizeof line, "%*s%.1f ms cpu (%.1f wall) %s to %s %s", depth * 2, "", used, wall,
                    kind ? kind : "event", cls, name.constData());
      Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(mark), line);
    }
    if (depth == 0) {
      for (const std::string& l : Lines)
        std::fprintf(stderr, "slow [%s]: %s\n", Phase ? Phase->c_str() : "", l.c_str());
      Lines.clear();
    }
    return result;
  }

 private:
  double Threshold;
  int Depth = 0;
  std::vector<std::string> Lines;
};

int BenchUi(const std::vector<std::string>& args) {
  const std::string given = args.empty() ? DefaultTable : args[0];
  if (!QFileInfo::exists(QString::fromStdString(given))) {
    std::fprintf(stderr, "ui: no table %s (give the path of a large table)%s\n", given.c_str(),
                 args.empty() ? "; skipped" : "");
    return args.empty() ? 0 : 2;
  }
  // Automatic saving writes beside the table: a link to it in a folder of
  // our own keeps the results away from the table's folder.
  QTemporaryDir results;
  const QString table = results.filePath(QFileInfo(QString::fromStdString(given)).fileName());
  if (!results.isValid() ||
      !QFile::link(QFileInfo(QString::fromStdString(given)).absoluteFilePath(), table)) {
    std::fprintf(stderr, "ui: no folder for the results\n");
    return 2;
  }
  const std::vector<std::string> rest(args.size() > 1 ? args.begin() + 1 : args.end(), args.end());
  const std::optional<int> starts = bench::CountArgument(rest, 2, "ui", "the number of initial conditions");
  if (!starts) return 2;
  const auto app = bench::DrawingApplication<TTimedApplication>(
      qEnvironmentVariable("QUILLON_BENCH_SLOW_EVENTS").toDouble());
  QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);

  TMainWindow window;
  window.resize(1280, 720);
  window.show();
  auto click = [&](const char* control) { Control<QAbstractButton>(window, control)->click(); };
  bool runEnded = false;
  QObject::connect(&window, &TMainWindow::RunEnded, [&] { runEnded = true; });
  int figureSets = 0;
  QObject::connect(&window, &TMainWindow::FiguresWritten, [&] { ++figureSets; });
  auto figuresWritten = [&] { return !window.Session().WritingFigures(); };
  const int startWidth = window.width();

  std::vector<TStep> steps;
  steps.push_back({"start", [&] { click("BNewAnalysis"); }});
  steps.push_back({"load", [&] { window.ImportPage()->ImportFile(table); },
                   [&] { return !window.ImportPage()->Loading(); }});
  // The sample names are numbers: the first line is taken for names as a
  // user would (read again, off the window's thread).
  steps.push_back({"load",
                   [&] {
                     auto* names = Control<QCheckBox>(window, "CheckHeaderNames");
                     if (!names->isChecked()) names->click();
                   },
                   [&] { return !window.ImportPage()->Loading(); }});
  steps.push_back({"columns", [&] { click("BNext"); }});
  steps.push_back({"configuration", [&] {
                     // Every sample apart, so that the chart has one per data column.
                     Control<QComboBox>(window, "ComboFilterType")->setCurrentIndex(3);
                     Control<QSpinBox>(window, "SInnitialCond")->setValue(*starts);
                     auto* save = Control<QCheckBox>(window, "SaveCheckBox");
                     if (!save->isChecked()) save->click();
                   }});
  steps.push_back({"run", [&] { click("BNext"); }, [&] { return runEnded; }});
  steps.push_back({"figures", [] {}, figuresWritten});
  steps.push_back({"samples", [] {}});
  QComboBox* samples = Control<QComboBox>(window, "ChartCombo");
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 8; ++i)
      steps.push_back({"samples", [samples, i] {
                         if (i < samples->count()) samples->setCurrentIndex(i);
                       }});
  for (const char* method : {"RFindNoiseTop3", "RFindNoiseFirst", "RFindNoiseKMeans"})
    steps.push_back({"methods", [&, method] { click(method); }, figuresWritten});
  steps.push_back({"filtration", [&] { click("BNext"); }});
  for (int round = 0; round < 2; ++round)
    for (const char* entry :
         {"SideMenuItem1", "SideMenuItem2", "SideMenuItem3", "SideMenuItem4", "SideMenuLog"})
      steps.push_back({std::string("page ") + entry, [&, entry] { click(entry); }});

  // The probe: each tick's lateness beyond its period, by phase.
  std::map<std::string, std::vector<double>> blocks, busy;
  std::vector<double> all, allBusy;
  double lastCpu = ThreadCpuMilliseconds();
  std::string phase = "show";
  app->Phase = &phase;
  TClockPoint last = std::chrono::steady_clock::now();
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  probe.setInterval(ProbeMilliseconds);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const TClockPoint now = std::chrono::steady_clock::now();
    const double late =
        std::max(0.0, std::chrono::duration<double, std::milli>(now - last).count() - ProbeMilliseconds);
    last = now;
    blocks[phase].push_back(late);
    all.push_back(late);
    const double cpu = ThreadCpuMilliseconds();
    busy[phase].push_back(cpu - lastCpu);
    allBusy.push_back(cpu - lastCpu);
    lastCpu = cpu;
    // A box the window opened holds the drive: say what it said and close it.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      std::fprintf(stderr, "ui: the window asked \"%s\" during %s\n", box->text().toLocal8Bit().constData(),
                   phase.c_str());
      box->reject();
    }
  });

  // The drive: each step starts from the event loop once the one before is
  // done and the window had a moment to draw it.
  std::size_t next = 0;
  bool acted = false;
  const auto started = std::chrono::steady_clock::now();
  QTimer drive;
  drive.setInterval(40);
  QObject::connect(&drive, &QTimer::timeout, [&] {
    if (next < steps.size() && acted && !steps[next].Done()) return;
    if (acted) ++next;
    acted = false;
    if (next >= steps.size()) {
      // Not quit(): that closes the window, which asks about the unsaved results.
      QCoreApplication::exit(0);
      return;
    }
    if (phase != steps[next].Phase)
      std::fprintf(stderr, "ui: %6.1f s %s\n",
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
                   steps[next].Phase.c_str());
    phase = steps[next].Phase;
    steps[next].Act();
    acted = true;
  });
  probe.start();
  drive.start();
  QApplication::exec();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  std::printf(
      "ui %s (%d rows, %d initial conditions, %d samples, %d sets of figures), %.0f s: max_block_ms=%.1f "
      "p99_block_ms=%.1f max_cpu_ms=%.1f\n",
      QFileInfo(table).fileName().toLocal8Bit().constData(), window.Analysis().ImportedTable.Rows, *starts,
      samples->count(), figureSets, seconds, Percentile(all, 1.0), Percentile(all, 0.99),
      Percentile(allBusy, 1.0));
  for (const auto& [name, lateness] : blocks)
    std::printf("  %-18s max_block_ms=%.1f p99_block_ms=%.1f max_cpu_ms=%.1f\n", name.c_str(),
                Percentile(lateness, 1.0), Percentile(lateness, 0.99), Percentile(busy[name], 1.0));
  std::printf("  window width %d px at the start, %d px at the end\n", startWidth, window.width());
  return 0;
}

const quillon::bench::TRegisterCommand Register("ui", BenchUi);

}  // namespace
