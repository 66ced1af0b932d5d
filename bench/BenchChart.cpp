// Redrawing the mixture chart for one sample of 50,000 values with 8
// components (10,000-point curves) from its histogram and model: the chart
// must follow a change of sample within 33 ms of processor time.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "Bench.h"
#include "BenchApplication.h"
#include "BenchTiming.h"
#include "FigureFile.h"
#include "MixtureChart.h"
#include "core/Random.h"
#include "fitting/SampleCurve.h"

namespace {

using namespace quillon;
using bench::Median;
using bench::Milliseconds;
using bench::TTimes;

constexpr int BenchValues = 50000;
constexpr int BenchComponents = 8;
constexpr int Rounds = 9;

// Eight evenly weighted components one unit apart, their values drawn by
// Box-Muller; shift moves the whole sample so two samples differ.
TFitResult BenchSample(std::uint64_t seed, float shift) {
  TRandomEngine engine(seed);
  TFitResult r;
  r.SampleName = "bench";
  r.Kcomp = BenchComponents;
  for (int k = 0; k < BenchComponents; ++k) {
    r.alpha.push_back(1.0f / BenchComponents);
    r.mi.push_back(2.0f + k + shift);
    r.sigma.push_back(0.3f);
  }
  std::vector<float> values;
  values.reserve(BenchValues);
  for (int i = 0; i < BenchValues; ++i) {
    const int k = i % BenchComponents;
    const double u1 = 1.0 - UniformDraw(engine), u2 = UniformDraw(engine);
    values.push_back(static_cast<float>(r.mi[k] + r.sigma[k] * std::sqrt(-2.0 * std::log(u1)) *
                                                      std::cos(2.0 * 3.141592653589793 * u2)));
  }
  std::sort(values.begin(), values.end());
  r.Histogram = SampleHistogram(values);
  r.Nrow = BenchValues;
  for (int k = 0; k + 1 < BenchComponents; ++k) r.IStab[k] = {r.mi[k] + 0.5f, float(k), float(k + 1)};
  r.ISct = BenchComponents - 1;
  r.Noise = r.IStab[1][0];
  return r;
}

int BenchChart(const std::vector<std::string>&) {
  const auto app = quillon::bench::DrawingApplication();

  const TFitResult samples[] = {BenchSample(1, 0.0f), BenchSample(2, 0.5f)};
  TMixtureChart chart;
  chart.SetPictureSize({800, 500});
  QImage image(800, 500, QImage::Format_ARGB32_Premultiplied);

  std::vector<double> fill, paint, redraw, wall;
  for (int round = 0; round < Rounds; ++round) {
    const TFitResult& r = samples[round % 2];  // as switching samples in the drop-down
    const TTimes f = Milliseconds([&] { chart.Draw(r, 1000.0, false); });
    const TTimes p = Milliseconds([&] {
      QPainter painter(&image);
      chart.Paint(painter, QRectF(0, 0, 800, 500));
    });
    fill.push_back(f.Cpu);
    paint.push_back(p.Cpu);
    redraw.push_back(f.Cpu + p.Cpu);
    wall.push_back(f.Wall + p.Wall);
  }
  QTemporaryDir folder;
  const TTimes emf =
      Milliseconds([&] { SaveChartFigure(chart, folder.filePath("bench.emf"), TFigureFormat::Emf); });
  std::printf(
      "chart %d values, %d components, %d-point curves: redraw_ms=%.1f (fill %.1f, paint %.1f; "
      "processor time) redraw_wall_ms=%.1f emf_ms=%.1f\n",
      BenchValues, BenchComponents, ChartGridPoints, Median(redraw), Median(fill), Median(paint),
      Median(wall), emf.Cpu);
  return 0;
}

const quillon::bench::TRegisterCommand Register("chart", BenchChart);

}  // namespace
