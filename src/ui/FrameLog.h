#pragma once
// The "Analysis Log" page: every line the analysis reported, with the
// buttons to save, copy and clear them.
#include <QStringList>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace quillon {

class TLogFrame : public QWidget {
  Q_OBJECT

 public:
  explicit TLogFrame(QWidget* parent = nullptr);

  void AppendLine(const QString& line);
  QStringList Lines() const;
  // Writes the lines, each ended by CR LF, as UTF-8; false when the file
  // cannot be written completely.
  bool SaveTo(const QString& fileName) const;

 signals:
  // "Save" was pressed: the window asks for the file name with its shared save dialog.
  void SaveRequested();

 public slots:
  void Button1Click();     // "Clear"
  void ButtonCopyClick();  // "Copy"
  void Button3Click();     // "Save"

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // The newest line in view, from its start.
  void ShowNewestLine();

  QPlainTextEdit* MemoLog;
};

}  // namespace quillon
