#include "FigureFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cctype>
#include <cmath>

#include "EmfPaintDevice.h"
#include "MixtureChart.h"
#include "SvgPaintDevice.h"
#include "core/AtomicFile.h"

namespace quillon {

namespace {

const QString CannotDraw = "The picture could not be drawn.";

// Qt states a PDF page in whole points (8.5 cm became 85.02 mm): the media
// box gets the exact size, written in the room of the whole numbers so no
// offset of the file moves.
void StateExactPage(QByteArray& pdf, QSizeF points) {
  const QByteArray key = "/MediaBox [0 0 ";
  const qsizetype at = pdf.indexOf(key);
  if (at < 0) return;
  qsizetype from = at + key.size();
  for (const double value : {points.width(), points.height()}) {
    qsizetype end = from;
    while (end < pdf.size() && (std::isdigit(static_cast<unsigned char>(pdf[end])) || pdf[end] == '.')) ++end;
    const QByteArray exact = QByteArray::number(value, 'f', 6);
    const qsizetype room = end - from;
    if (room <= 0 || exact.size() > room) return;
    pdf.replace(from, room, QByteArray(room - exact.size(), ' ') + exact);
    from = end + 1;
  }
}

}  // namespace

QString DrawPicture(TFigureFormat format, QSizeF size, const QString& title, int dpi,
                    const std::function<void(QPainter&)>& paint, QByteArray& bytes) {
  size = size.expandedTo({1, 1});
  // Paints on device; false when the device cannot be opened.
  auto paintOn = [&](QPaintDevice& device, double scale = 1.0) {
    QPainter painter;
    if (!painter.begin(&device)) return false;
    painter.scale(scale, scale);
    paint(painter);
    return true;
  };
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  switch (format) {
    case TFigureFormat::Png: {
      const double scale = dpi / 96.0;
      QImage image((size * scale).toSize().expandedTo({1, 1}), QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::white);
      if (!paintOn(image, scale)) return CannotDraw;
      // Stated only now: painted at 96 dots per inch, the fonts keep the
      // chart's proportions and are enlarged with it.
      const int dotsPerMetre = static_cast<int>(std::lround(dpi / 0.0254));
      image.setDotsPerMeterX(dotsPerMetre);
      image.setDotsPerMeterY(dotsPerMetre);
      return image.save(&buffer, "PNG") ? QString() : CannotDraw;
    }
    case TFigureFormat::Svg: {
      TSvgPaintDevice svg(size, title);
      if (!paintOn(svg)) return CannotDraw;
      bytes = svg.Bytes();
      return {};
    }
    case TFigureFormat::Pdf: {
      QPdfWriter pdf(&buffer);
      pdf.setResolution(96);
      pdf.setPageSize(QPageSize(size * 72.0 / 96.0, QPageSize::Point));
      pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
      pdf.setTitle(title);
      if (!paintOn(pdf)) return CannotDraw;
      buffer.close();
      StateExactPage(bytes, size * 72.0 / 96.0);
      return {};
    }
    case TFigureFormat::Emf: {
      TEmfPaintDevice emf(size);
      paintOn(emf);  // the picture is complete once the painter has ended
      if (!emf.Error().isEmpty()) return emf.Error();
      bytes = emf.Bytes();
      return {};
    }
  }
  return CannotDraw;
}

namespace {

// The chart's series as they are: thinned curves for a PNG at the screen's
// resolution, every point for the vector formats, which keep their detail
// when enlarged.
QString DrawAsShown(TMixtureChart& chart, TFigureFormat format, QByteArray& bytes, int dpi) {
  const QSizeF size = chart.LayoutSize().expandedTo({1, 1});
  QString error;
  chart.WithExportColours([&] {
    error = DrawPicture(
        format, size, chart.Title(), dpi,
        [&](QPainter& painter) { chart.Paint(painter, QRectF(QPointF(0, 0), size)); }, bytes);
  });
  return error;
}

}  // namespace

std::optional<TFigureFormat> FigureFormatOfName(const QString& fileName) {
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  for (TFigureFormat format :
       {TFigureFormat::Png, TFigureFormat::Svg, TFigureFormat::Pdf, TFigureFormat::Emf})
    if (suffix == FigureExtension(format)) return format;
  return std::nullopt;
}

QString FigureExtension(TFigureFormat format) { return QString::fromLatin1(FigureFormatExtension(format)); }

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
  return AddDrawnFigure(
      fileName, [&](QByteArray& bytes) { return DrawChartFigure(chart, format, bytes, dpi); }, results);
}

std::string AddDrawnFigure(const std::string& fileName, const std::function<QString(QByteArray& bytes)>& draw,
                           TCommitSet& results) {
  TAtomicFile target(fileName);
  if (!target.Failed()) {
    QByteArray bytes;
    const QString error = draw(bytes);
    if (!error.isEmpty()) {
      results.Fail("Cannot write file " + fileName + ": " + error.toLocal8Bit().toStdString());
      return results.Error();
    }
    target.Write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  }
  return results.Add(std::move(target));
}

}  // namespace quillon
