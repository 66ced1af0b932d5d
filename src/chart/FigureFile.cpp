#include "FigureFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include "ClippedPaintDevice.h"
#include "EmfPaintDevice.h"
#include "MixtureChart.h"
#include "core/AtomicFile.h"

namespace quillon {

namespace {

const QString CannotDraw = "The picture could not be drawn.";

// The chart's series as they are: thinned curves for a PNG at the screen's
// resolution, every point for the vector formats, which keep their detail
// when enlarged.
QString DrawAsShown(TMixtureChart& chart, TFigureFormat format, QByteArray& bytes, int dpi) {
  const QSizeF size = chart.LayoutSize().expandedTo({1, 1});
  const QRectF target(QPointF(0, 0), size);
  // Paints the chart in its picture colours on device; false when the
  // device cannot be opened.
  auto paintOn = [&](QPaintDevice& device) {
    bool opened = false;
    chart.WithExportColours([&] {
      QPainter painter;
      if (!painter.begin(&device)) return;
      opened = true;
      chart.Paint(painter, target);
    });
    return opened;
  };
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  switch (format) {
    case TFigureFormat::Png:
      return chart.Picture(dpi).save(&buffer, "PNG") ? QString() : CannotDraw;
    case TFigureFormat::Svg: {
      QSvgGenerator svg;
      svg.setOutputDevice(&buffer);
      svg.setSize(size.toSize());
      svg.setViewBox(target);
      svg.setResolution(96);
      svg.setTitle(chart.Title());
      // Qt's SVG writer ignores clipping: the primitives are cut first.
      TClippedPaintDevice clipped(svg);
      return paintOn(clipped) ? QString() : CannotDraw;
    }
    case TFigureFormat::Pdf: {
      QPdfWriter pdf(&buffer);
      pdf.setResolution(96);
      pdf.setPageSize(QPageSize(size * 72.0 / 96.0, QPageSize::Point));
      pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
      pdf.setTitle(chart.Title());
      return paintOn(pdf) ? QString() : CannotDraw;
    }
    case TFigureFormat::Emf: {
      TEmfPaintDevice emf(size.toSize());
      paintOn(emf);  // the picture is complete once the painter has ended
      if (!emf.Error().isEmpty()) return emf.Error();
      bytes = emf.Bytes();
      return {};
    }
  }
  return CannotDraw;
}

}  // namespace

std::optional<TFigureFormat> FigureFormatOfName(const QString& fileName) {
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  for (TFigureFormat format :
       {TFigureFormat::Png, TFigureFormat::Svg, TFigureFormat::Pdf, TFigureFormat::Emf})
    if (suffix == FigureExtension(format)) return format;
  return std::nullopt;
}

QString FigureExtension(TFigureFormat format) {
  switch (format) {
    case TFigureFormat::Png:
      return "png";
    case TFigureFormat::Svg:
      return "svg";
    case TFigureFormat::Pdf:
      return "pdf";
    case TFigureFormat::Emf:
      return "emf";
  }
  return {};
}

QString DrawChartFigure(TMixtureChart& chart, TFigureFormat format, QByteArray& bytes, int dpi) {
  bytes.clear();
  QString error;
  // The screen's curves are thinned to its pixels; a bitmap of finer ones
  // takes every point, as the vector formats do.
  if (format == TFigureFormat::Png && dpi <= 96)
    error = DrawAsShown(chart, format, bytes, dpi);
  else
    chart.WithFullCurves([&] { error = DrawAsShown(chart, format, bytes, dpi); });
  if (!error.isEmpty()) bytes.clear();
  return error;
}

QString SaveChartFigure(TMixtureChart& chart, const QString& fileName, TFigureFormat format,
                        const TFigureSize& size, int dpi) {
  const TLayoutSize layout = FigureLayoutSize(size, dpi);
  QString error;
  chart.WithPictureSize({layout.Width, layout.Height},
                        [&] { error = SaveChartFigure(chart, fileName, format, dpi); });
  return error;
}

QString SaveChartFigure(TMixtureChart& chart, const QString& fileName, TFigureFormat format, int dpi) {
  TCommitSet figure;
  std::string error = AddChartFigure(chart, QFile::encodeName(fileName).toStdString(), format, figure, dpi);
  if (error.empty() && !figure.Commit()) error = figure.Error();
  return QString::fromLocal8Bit(error);
}

std::string AddChartFigure(TMixtureChart& chart, const std::string& fileName, TFigureFormat format,
                           TCommitSet& results, int dpi) {
  TAtomicFile target(fileName);
  if (!target.Failed()) {
    QByteArray bytes;
    const QString error = DrawChartFigure(chart, format, bytes, dpi);
    if (!error.isEmpty()) {
      results.Fail("Cannot write file " + fileName + ": " + error.toLocal8Bit().toStdString());
      return results.Error();
    }
    target.Write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  }
  return results.Add(std::move(target));
}

}  // namespace quillon
