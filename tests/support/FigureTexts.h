#pragma once
// The texts a figure file shows, read back by independent readers: an SVG's
// text elements, an EMF through emf2svg-conv, a PDF through poppler's
// pdftotext. For tests that check what a figure draws, not what its
// metadata says.
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <optional>

namespace quillon::test {

// The content of every <text> element, in document order, blanks trimmed.
inline QStringList SvgTexts(const QByteArray& svg) {
  QStringList texts;
  QXmlStreamReader xml(svg);
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("text")) continue;
    const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
    if (!text.isEmpty()) texts << text;
  }
  return texts;
}

inline QByteArray FileBytes(const QString& fileName) {
  QFile file(fileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The program's standard output, or none when it is not installed or fails.
inline std::optional<QByteArray> ToolOutput(const QString& program, const QStringList& arguments) {
  const QString path = QStandardPaths::findExecutable(program);
  if (path.isEmpty()) return std::nullopt;
  QProcess process;
  process.start(path, arguments);
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0)
    return std::nullopt;
  return process.readAllStandardOutput();
}

// The texts of an SVG, EMF or PDF figure; none when the reader the format
// needs is not installed.
inline std::optional<QStringList> FigureTexts(const QString& fileName) {
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  if (suffix == "svg") return SvgTexts(FileBytes(fileName));
  if (suffix == "emf") {
    QTemporaryDir folder;
    const QString svg = folder.filePath("converted.svg");
    if (!ToolOutput("emf2svg-conv", {"-i", fileName, "-o", svg})) return std::nullopt;
    return SvgTexts(FileBytes(svg));
  }
  if (suffix == "pdf") {
    const auto text = ToolOutput("pdftotext", {"-layout", fileName, "-"});
    if (!text) return std::nullopt;
    QStringList lines;
    for (const QString& line : QString::fromUtf8(*text).split('\n')) {
      // Texts side by side on one line of the layout stand apart by two blanks or more.
      for (const QString& part : line.split(QRegularExpression("\\s{2,}"), Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty()) lines << part.trimmed();
    }
    return lines;
  }
  return std::nullopt;
}

// The chart title among texts ("<sample> - <K> components"); empty when none.
inline QString ChartTitleIn(const QStringList& texts) {
  static const QRegularExpression title("^.+ - \\d+ components$");
  for (const QString& text : texts)
    if (title.match(text).hasMatch()) return text;
  return {};
}

}  // namespace quillon::test
