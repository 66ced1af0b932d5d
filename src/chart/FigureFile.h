#pragma once
// Saving the chart as a picture file: PNG (a bitmap of the chart's size), SVG
// and PDF (vector, through Qt) and Enhanced Metafile (vector, through libEMF).
#include <QString>
#include <optional>
#include <string>

namespace quillon {

class TCommitSet;
class TMixtureChart;

enum class TFigureFormat { Png, Svg, Pdf, Emf };

// The format a file name's extension asks for (any letter case); none for
// another or no extension.
std::optional<TFigureFormat> FigureFormatOfName(const QString& fileName);
// "png", "svg", "pdf", "emf".
QString FigureExtension(TFigureFormat format);

// Writes the chart as it is drawn now, at its current size, with the
// mixture curve and noise marker in light grey. Returns an empty text on
// success, else the reason the file could not be written.
QString SaveChartFigure(TMixtureChart& chart, const QString& fileName, TFigureFormat format);

// SaveChartFigure for a file that must appear whole or not at all: the figure
// is drawn into a file beside fileName (a local 8-bit name), which then waits
// in results for its name. Returns an empty text, else why it could not be
// written; results then fails as a whole.
std::string AddChartFigure(TMixtureChart& chart, const std::string& fileName, TFigureFormat format,
                           TCommitSet& results);

}  // namespace quillon
