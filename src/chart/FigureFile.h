#pragma once
// Saving the chart as a picture file: PNG (a bitmap of the chart's size), SVG
// and PDF (vector, through Qt) and Enhanced Metafile (vector, through libEMF).
// Every format is drawn into memory first and its bytes reach the disk
// through the checked atomic writer, so a short write (a full disk) is a
// failure and never a cut-off file under the figure's name.
#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "core/FigureFormat.h"
#include "core/FigureSize.h"

QT_BEGIN_NAMESPACE
class QPainter;
QT_END_NAMESPACE

namespace quillon {

class TCommitSet;
class TMixtureChart;

// The format a file name's extension asks for (any letter case); none for
// another or no extension.
std::optional<TFigureFormat> FigureFormatOfName(const QString& fileName);
// "png", "svg", "pdf", "emf".
QString FigureExtension(TFigureFormat format);

// The bytes of a picture of size (pixels at 96 dots per inch) in format,
// painted by paint in those pixels: a PNG enlarged to dpi on white, an SVG
// and EMF of that size to the hundredth of a millimetre, a PDF page of it.
// Returns an empty text on success, else why it could not be made.
QString DrawPicture(TFigureFormat format, QSizeF size, const QString& title, int dpi,
                    const std::function<void(QPainter&)>& paint, QByteArray& bytes);

// The file's bytes of the chart as it is drawn now, at its current size,
// with the mixture curve and noise marker in their picture colours. Returns
// an empty text on success, else why the picture could not be made.
// dpi is the resolution a PNG is drawn at (the chart enlarged by dpi / 96)
// and the one it states; the vector formats keep the chart's size at 96 dots
// per inch.
QString DrawChartFigure(TMixtureChart& chart, TFigureFormat format, QByteArray& bytes, int dpi = 96);

// DrawChartFigure, written whole to fileName (or not at all: an earlier file
// stays). Returns an empty text on success, else the reason.
QString SaveChartFigure(TMixtureChart& chart, const QString& fileName, TFigureFormat format, int dpi = 96);

// SaveChartFigure with the chart laid out for size at dpi while it is drawn,
// as the command line lays out its figures; the chart keeps its own size.
QString SaveChartFigure(TMixtureChart& chart, const QString& fileName, TFigureFormat format,
                        const TFigureSize& size, int dpi);

// SaveChartFigure for a file that must appear whole or not at all together
// with others: the figure is written beside fileName (a local 8-bit name) and
// then waits in results for its name. Returns an empty text, else why it
// could not be written; results then fails as a whole.
std::string AddChartFigure(TMixtureChart& chart, const std::string& fileName, TFigureFormat format,
                           TCommitSet& results, int dpi = 96);

// The bytes draw makes (returning an empty text, else why it could not),
// written beside fileName to wait in results as AddChartFigure's do.
std::string AddDrawnFigure(const std::string& fileName, const std::function<QString(QByteArray& bytes)>& draw,
                           TCommitSet& results);

}  // namespace quillon
