/*
 * Builds the callback that draws an analysis into figure files. Each call makes sure a Qt
 * application exists, sets up a new chart from the request, and passes a drawing function to the
 * sample and overview writers. Both writers also receive the caller's commit set. The file names
 * and the first error go back together.
 */
#include "ChartFigureWriter.h"

#include <QApplication>

#include "MixtureChart.h"
#include "OverviewFigure.h"
#include "SampleFigures.h"

namespace quillon::cli {

namespace {

// Qt's own notes (missing runtime folder, offscreen platform remarks) are
// not the command line's business; its failures still reach stderr.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
}

// Started on the first figure and kept until the process ends.
void StartHeadlessApplication() {
  // An application object that already exists is used as it is, which also makes later calls do
  // nothing.
  if (QCoreApplication::instance()) return;
  // Qt picks its platform while QApplication is constructed, so the variable has to be set before
  // that.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QuietQtMessages);
  // QApplication keeps references to argc and argv, so both must live as long as it does; hence
  // the statics.
  static int argc = 1;
  static char name[] = "quillon-cli";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // NOLINT: lives as long as the process
}

}  // namespace

TFigureWriter ChartFigureWriter() {
  return [](const TAnalysis& analysis, const TFigureRequest& request, TCommitSet& results) {
    StartHeadlessApplication();
    TMixtureChart chart;
    const auto [width, height] = FigureLayoutSize(request.Size, request.Dpi);
    chart.SetPictureSize({width, height});
    chart.SetLook(request.Style == TFigureStyle::Paper ? TChartLook::Paper : TChartLook::Screen);
    chart.SetComponentColours(request.Colours, request.NoiseComponents);
    chart.SetValueMeaning(analysis.Settings.FilterType, analysis.Settings.Scale);
    chart.SetFontSize(request.FontSize);
    chart.SetLineWidth(request.LineWidth);
    if (request.LabelDecimals) chart.SetLabelDecimals(*request.LabelDecimals);
    chart.SetLegendVisible(request.Legend);
    if (request.Title) chart.SetFigureTitle(QString::fromStdString(*request.Title));
    if (request.Stability)
      chart.SetLevelBand(LevelBandOf(*request.Stability, request.Method, request.DecimalSeparator));
    // Captures by reference, so it is valid only during this call. It redraws the one shared chart
    // for the sample asked for.
    const auto show = [&](int sample) {
      chart.Draw(analysis.FitResults[static_cast<std::size_t>(sample)], analysis.CurvePeak, request.MarkAll,
                 ChartLevelsOf(analysis, sample));
    };
    const TFigureFormat format = FigureFormatOf(request.Kind);
    TSampleFigures written = WriteSampleFigures(chart, analysis, format, show, request.Dpi, &results);
    // The overview is tried only after the sample figures succeeded, and its name is listed only
    // once it was written. If it fails, the sample files are still returned beside the error.
    if (written.Error.empty() && request.Overview) {
      written.Error = AddOverviewFigure(chart, analysis, show, format, results, request.Dpi);
      if (written.Error.empty()) written.Files.push_back(OverviewFigureFileName(analysis, format));
    }
    return TFigureFiles{written.Files, written.Error};
  };
}

}  // namespace quillon::cli
