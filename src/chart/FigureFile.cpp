#include "FigureFile.h"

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

QString CannotWrite(const QString& fileName) {
  return QString("The file %1 cannot be written.").arg(fileName);
}

}  // namespace

// The chart's series as they are, without the full curves.
static QString SaveChartFigureAsShown(TMixtureChart& chart, const QString& fileName, TFigureFormat format);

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

QString SaveChartFigure(TMixtureChart& chart, const QString& fileName, TFigureFormat format) {
  if (format != TFigureFormat::Png) {
    QString error;
    chart.WithFullCurves([&] { error = SaveChartFigureAsShown(chart, fileName, format); });
    return error;
  }
  return SaveChartFigureAsShown(chart, fileName, format);
}

std::string AddChartFigure(TMixtureChart& chart, const std::string& fileName, TFigureFormat format,
                           TCommitSet& results) {
  TAtomicFile target(fileName);
  if (!target.Failed()) {
    // The drawing libraries write to a name of their own; their messages
    // name the file the user will look for.
    const QString temporary = QString::fromLocal8Bit(target.TempName());
    const QString error =
        SaveChartFigure(chart, temporary, format).replace(temporary, QString::fromLocal8Bit(fileName));
    if (!error.isEmpty()) {
      results.Fail(error.toLocal8Bit().toStdString());
      return results.Error();
    }
  }
  return results.Add(std::move(target));
}

static QString SaveChartFigureAsShown(TMixtureChart& chart, const QString& fileName, TFigureFormat format) {
  const QSize size = chart.PictureSize().expandedTo({1, 1});
  const QRectF target(QPointF(0, 0), QSizeF(size));
  QString error;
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
  switch (format) {
    case TFigureFormat::Png: {
      if (!chart.Picture().save(fileName, "PNG")) error = CannotWrite(fileName);
      break;
    }
    case TFigureFormat::Svg: {
      QSvgGenerator svg;
      svg.setFileName(fileName);
      svg.setSize(size);
      svg.setViewBox(target);
      svg.setResolution(96);
      svg.setTitle(chart.Title());
      // Qt's SVG writer ignores clipping: the primitives are cut first.
      TClippedPaintDevice clipped(svg);
      if (!paintOn(clipped)) error = CannotWrite(fileName);
      break;
    }
    case TFigureFormat::Pdf: {
      QPdfWriter pdf(fileName);
      pdf.setResolution(96);
      pdf.setPageSize(QPageSize(QSizeF(size) * 72.0 / 96.0, QPageSize::Point));
      pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
      pdf.setTitle(chart.Title());
      if (!paintOn(pdf)) error = CannotWrite(fileName);
      break;
    }
    case TFigureFormat::Emf: {
      TEmfPaintDevice emf(fileName, size);
      paintOn(emf);  // the file is complete once the painter has ended
      error = emf.Error();
      break;
    }
  }
  return error;
}

}  // namespace quillon
