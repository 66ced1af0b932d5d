#pragma once
// The "Input data" page: brings a table in from a file or the clipboard,
// shows it in an editable grid, and holds the choices later steps read: the
// data columns, the annotation column, the analysis name and what a missing
// value in a data column does.
#include <QByteArray>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/AnalysisSettings.h"
#include "run/Analysis.h"
#include "table/TableImport.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTableView;

namespace quillon {

class TImportTableModel;

class TImportDataFrame : public QWidget {
  Q_OBJECT

 public:
  TImportDataFrame(TAnalysis& analysis, QWidget* parent = nullptr);

  // What the later steps read: the checked columns, the annotation column,
  // the analysis name, the missing-value choice and the folder of the file
  // last loaded.
  TImportChoices Choices() const;
  int CheckedCount() const;
  QString AnalysisName() const;
  // A name to go on with and at least one data column of a table read whole.
  bool NextAllowed() const;
  // The checked columns leave no row to fit: they are unchecked again.
  void UncheckColumns();

  // "Clear", then the file through the table reader; false when nothing was read.
  bool ImportFile(const QString& fileName);
  // "Clear", then the text through the table reader as "Paste" does; the
  // analysis is named "NewAnalysis".
  bool ImportText(const QByteArray& text);

  QPushButton* BLoadTab;
  QPushButton* BPasteTab;
  QPushButton* BClearTab;
  QLineEdit* EditProjName;
  QComboBox* AnnotationColumn;
  QListWidget* ColumnList;
  QPushButton* BSelAll;
  QPushButton* BUnSelAll;
  QCheckBox* CheckHeaderNames;
  // Unchecked a missing value stops the run; checked its row is left out of
  // the fitting. Kept across imports: it is the user's way with such tables.
  QCheckBox* CheckSkipMissing;
  QTableView* ExprDataGrid;
  // Where "Load" opens its dialog; the folder of the last file loaded unless set.
  std::function<QString()> OpenFolder;

 signals:
  // The checked columns or the name changed: the window updates "Next  >>".
  void ChoicesChanged();
  // "Clear" emptied the page: the window clears the results.
  void Cleared();
  // A file was loaded whole (its absolute path).
  void FileLoaded(const QString& fileName);

 public slots:
  void BLoadTabClick();
  void BPasteTabClick();
  void BClearTabClick();
  void BSelAllClick();
  void BUnSelAllClick();
  void ColumnListChangeCheck();
  void AnnotationColumnChange();
  // "First line holds column names" changed: read the same text again.
  void CheckHeaderNamesClick();

 private:
  // Reads the file or the pasted text with the current header choice.
  bool ReadSource(const QString& analysisName);
  bool ReadSourceUnguarded(const QString& analysisName);
  // What the message box says about a table the reader refused, or read
  // only in part; empty when it was read whole.
  QString RefusalText(const TImportResult& result) const;
  void ShowTable(const TImportResult& result);
  void SetColumnsUsable(bool usable);
  void ClearPage();

  TAnalysis& Analysis;
  TImportTableModel* Model;
  QString LastFileFolder;  // folder of the file last loaded, with its trailing separator
  // What the table was last read from, to read it again with another header choice.
  QString SourceFile;
  std::optional<QByteArray> SourceText;
  // Automatic after every new import; the check box chooses names or data.
  THeaderMode Header = THeaderMode::Automatic;
  bool Updating = false;
  // The table was read only in part: shown, but no column can be chosen.
  bool Unusable = false;
};

}  // namespace quillon
