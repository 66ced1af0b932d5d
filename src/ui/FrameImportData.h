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
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTableView;

namespace quillon {

class TImportTableModel;
class TTableLoader;
struct TTableLoad;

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

  // Starts reading the file through the table reader, away from the
  // window's thread; false when a reading is already going. LoadFinished
  // tells the end. The page shows what it showed until the reading ends, and
  // keeps it when the reading is cancelled; otherwise "Clear" comes first.
  bool ImportFile(const QString& fileName);
  // ImportFile for the text, as "Paste" reads it; the analysis is named
  // "NewAnalysis".
  bool ImportText(const QByteArray& text);
  // "Load" without asking MayReplaceTable: the file dialog, then ImportFile.
  void OpenLoadDialog();
  // A reading is going.
  bool Loading() const;
  // Asks the reading to stop; LoadFinished follows, with the page as it was.
  void CancelLoading();
  // How far the reading is, 0 to 100; -1 when that is not known.
  int LoadPercent() const;
  // Waits for the reading's thread to end (the window closes): nothing it
  // uses is touched afterwards.
  void ShutdownLoading();

  QPushButton* BLoadTab;
  QPushButton* BPasteTab;
  QPushButton* BClearTab;
  QLineEdit* EditProjName;
  QComboBox* AnnotationColumn;
  QListWidget* ColumnList;
  QPushButton* BSelAll;
  QPushButton* BUnSelAll;
  QCheckBox* CheckHeaderNames;
  // The box that offers to read a first line of sample numbers as names.
  QFrame* PanelHeaderNames;
  QLabel* LabelHeaderNames;
  QPushButton* BHeaderNames;
  // Unchecked a missing value stops the run; checked its row is left out of
  // the fitting. Kept across imports: it is the user's way with such tables.
  QCheckBox* CheckSkipMissing;
  QTableView* ExprDataGrid;
  // Where "Load" opens its dialog; the folder of the last file loaded unless set.
  std::function<QString()> OpenFolder;
  // Asked before "Load" and "Paste" replace the table (and with it the
  // results): false keeps everything as it is. Unset, nothing is asked.
  std::function<bool()> MayReplaceTable;

 signals:
  // The checked columns or the name changed: the window updates "Next  >>".
  void ChoicesChanged();
  // "Clear" emptied the page: the window clears the results.
  void Cleared();
  // A file was loaded whole (its absolute path).
  void FileLoaded(const QString& fileName);
  // A reading began; the window shows it is busy and offers to stop it.
  void LoadStarted();
  // The reading ended: loaded, refused, cancelled or abandoned; loaded when
  // a table was read whole.
  void LoadFinished(bool loaded);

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
  // The box's button: ticks "First line holds column names" and reads again.
  void BHeaderNamesClick();

 private:
  // What a table is read from, and how.
  struct TSource {
    QString File;
    std::optional<QByteArray> Text;
    THeaderMode Header = THeaderMode::AnyNumber;
    QString AnalysisName;  // empty: the reader's name of the file
  };
  // Reads source on the loader's thread; then runs with whether a table was
  // read whole, or cancelled set when the reading was stopped and the page
  // kept what it had.
  bool StartRead(const TSource& source, std::function<void(bool loaded, bool cancelled)> then = {});
  void ReadFinished(const TSource& source, TTableLoad& load,
                    const std::function<void(bool loaded, bool cancelled)>& then);
  bool TakeTable(TTableLoad& load, const QString& analysisName);
  // Stops and forgets a reading that is going; its end is reported at once.
  void AbandonLoading();
  // Load, Paste and the header choice wait while a table is being read.
  void SetLoadingControls(bool loading);
  // What the message box says about a table the reader refused, or read
  // only in part; empty when it was read whole.
  QString RefusalText(const TImportResult& result) const;
  void ShowTable(const TImportResult& result);
  void SetColumnsUsable(bool usable);
  void ClearPage();

  TAnalysis& Analysis;
  TImportTableModel* Model;
  TTableLoader* Loader;
  QString LastFileFolder;  // folder of the file last loaded, with its trailing separator
  // What the table was last read from, to read it again with another header choice.
  QString SourceFile;
  std::optional<QByteArray> SourceText;
  // The test of any number after every new import; the check box chooses
  // names or data.
  THeaderMode Header = THeaderMode::AnyNumber;
  bool Updating = false;
  // The table was read only in part: shown, but no column can be chosen.
  bool Unusable = false;
};

}  // namespace quillon
