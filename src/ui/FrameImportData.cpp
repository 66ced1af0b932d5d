/*
 * Lets the user bring in a table from a file or the clipboard and choose its name, data columns
 * and annotation column for the analysis. File, pasted text and a second reading with another
 * header mode all go through StartRead, which gives the loader a reader to run; ReadFinished then
 * either leaves the page alone after a cancel or has TakeTable clear and refill it. The table
 * lives in Analysis.ImportedTable and the grid's model looks at that same object, so changes to it
 * stand between BeginTableChange and EndTableChange. Updating mutes the list handlers while code
 * fills the widgets, and Unusable bars the analysis of a table read only in part.
 */
#include "FrameImportData.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include "Appearance.h"
#include "CellText.h"
#include "HandlerGuard.h"
#include "ImportTableModel.h"
#include "MessageBoxes.h"
#include "TableActions.h"
#include "TableLoader.h"
#include "core/FileIo.h"

namespace quillon {

namespace {

// A regular expression class body of the control characters.
const char* const ControlCharacters = "\\x{0}-\\x{1f}\\x{7f}";

// The text of item 0 in the annotation list; ShowTable passes it through Tr each time it fills the
// list.
const char* const NoAnnotation = "[no annotation column]";

// Turns "the file x" into "The file x" for the start of a sentence; an empty text has no first
// character to change and comes back as it is.
QString Capitalised(QString text) {
  if (!text.isEmpty()) text[0] = text[0].toUpper();
  return text;
}

QPushButton* Button(QWidget* parent, const char* name, const char* text) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  return button;
}

}  // namespace

// The page starts hidden and without a table.
TImportDataFrame::TImportDataFrame(TAnalysis& analysis, QWidget* parent)
    : QWidget(parent), Analysis(analysis) {
  setObjectName("ImportDataFrame");
  BLoadTab = Button(this, "BLoadTab", "Load");
  BPasteTab = Button(this, "BPasteTab", "Paste");
  BClearTab = Button(this, "BClearTab", "Clear ");
  auto* label1 = new QLabel(
      "This application accepts numerical data in tab delimited table format where rows represent features "
      "and "
      "columns individual samples.",
      this);
  label1->setObjectName("Label1");
  label1->setWordWrap(true);
  EditProjName = new QLineEdit(this);
  EditProjName->setObjectName("EditProjName");
  // The name becomes part of every result's file name: a pasted tab, line
  // break or escape byte is refused as typed.
  EditProjName->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QString("[^%1]*").arg(ControlCharacters)), EditProjName));
  AnnotationColumn = new QComboBox(this);
  AnnotationColumn->setObjectName("AnnotationColumn");
  ColumnList = new QListWidget(this);
  ColumnList->setObjectName("ColumnList");
  QFont listFont = ColumnList->font();
  // Integer arithmetic from left to right: 44 / 3 gives 14 pixels.
  listFont.setPixelSize(11 * 4 / 3);
  ColumnList->setFont(listFont);
  BSelAll = Button(this, "BSelAll", "Select all");
  BUnSelAll = Button(this, "BUnSelAll", "Unselect all");
  CheckHeaderNames = new QCheckBox("First line holds column names", this);
  CheckHeaderNames->setObjectName("CheckHeaderNames");
  // There is no table to read again yet; ShowTable enables the box.
  CheckHeaderNames->setEnabled(false);
  // Offered when the first line was read as data although it looks like
  // sample numbers (whole numbers above values that are not, or with
  // leading zeros): one click reads it as names.
  PanelHeaderNames = new QFrame(this);
  PanelHeaderNames->setObjectName("PanelHeaderNames");
  PanelHeaderNames->setFrameShape(QFrame::StyledPanel);
  LabelHeaderNames =
      new QLabel("The first line looks like sample names. Read it as names?", PanelHeaderNames);
  LabelHeaderNames->setObjectName("LabelHeaderNames");
  LabelHeaderNames->setWordWrap(true);
  BHeaderNames = Button(PanelHeaderNames, "BHeaderNames", "Read as names");
  auto* headerNames = new QVBoxLayout(PanelHeaderNames);
  headerNames->addWidget(LabelHeaderNames);
  headerNames->addWidget(BHeaderNames, 0, Qt::AlignRight);
  PanelHeaderNames->hide();
  CheckSkipMissing = new QCheckBox("Skip rows with missing values", this);
  CheckSkipMissing->setObjectName("CheckSkipMissing");
  CheckSkipMissing->setToolTip(
      "A row with an empty cell, NA or NaN in a data column is left out of the fitting and goes into the "
      "filtered table unjudged; unchecked, such a cell stops the analysis");

  // The model refers to the analysis' own table rather than to one of the page, so a table moved
  // into it shows in the grid without another copy.
  Model = new TImportTableModel(Analysis.ImportedTable, this);
  Loader = new TTableLoader(this);
  ExprDataGrid = new QTableView(this);
  ExprDataGrid->setObjectName("ExprDataGrid");
  ExprDataGrid->setModel(Model);
  // Fixed row heights and column widths keep scrolling a large table cheap.
  ExprDataGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  ExprDataGrid->verticalHeader()->setDefaultSectionSize(21);
  ExprDataGrid->horizontalHeader()->setDefaultSectionSize(70);
  ExprDataGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  QFont gridFont = ExprDataGrid->font();
  gridFont.setPixelSize(11 * 4 / 3);
  ExprDataGrid->setFont(gridFont);
  // Narrow columns show the start of a number rather than an ellipsis.
  ExprDataGrid->setTextElideMode(Qt::ElideNone);
  ExprDataGrid->setWordWrap(false);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BLoadTab);
  buttons->addWidget(BPasteTab);
  buttons->addWidget(BClearTab);
  auto* selection = new QHBoxLayout;
  selection->addWidget(BSelAll);
  selection->addWidget(BUnSelAll);

  auto* leftColumn = new QWidget(this);
  leftColumn->setObjectName("ImportChoicesPanel");
  leftColumn->setFixedWidth(249);
  auto* left = new QVBoxLayout(leftColumn);
  left->setContentsMargins(0, 0, 0, 0);
  left->addLayout(buttons);
  left->addWidget(label1);
  auto* nameLabel = new QLabel("Analysis name (used to name the output files):", leftColumn);
  nameLabel->setWordWrap(true);
  left->addWidget(nameLabel);
  left->addWidget(EditProjName);
  left->addWidget(CheckHeaderNames);
  left->addWidget(PanelHeaderNames);
  left->addWidget(CheckSkipMissing);
  left->addWidget(new QLabel("Annotation column:", leftColumn));
  left->addWidget(AnnotationColumn);
  left->addWidget(new QLabel("Data columns:", leftColumn));
  left->addWidget(ColumnList, 1);
  left->addLayout(selection);

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(leftColumn);
  layout->addWidget(ExprDataGrid, 1);

  connect(BLoadTab, &QPushButton::clicked, this, &TImportDataFrame::BLoadTabClick);
  connect(BPasteTab, &QPushButton::clicked, this, &TImportDataFrame::BPasteTabClick);
  connect(BClearTab, &QPushButton::clicked, this, &TImportDataFrame::BClearTabClick);
  connect(BSelAll, &QPushButton::clicked, this, &TImportDataFrame::BSelAllClick);
  connect(BUnSelAll, &QPushButton::clicked, this, &TImportDataFrame::BUnSelAllClick);
  // itemChanged comes for every change of an item's check state, flags or colour. Loops over the
  // whole list set Updating and report once at their end.
  connect(ColumnList, &QListWidget::itemChanged, this, [this] {
    if (!Updating) ColumnListChangeCheck();
  });
  connect(AnnotationColumn, &QComboBox::currentIndexChanged, this, [this] {
    if (!Updating) AnnotationColumnChange();
  });
  connect(EditProjName, &QLineEdit::textChanged, this, &TImportDataFrame::ChoicesChanged);
  // Connected to clicked, which setChecked does not emit: ShowTable and a cancelled reading can
  // set the box from code without starting another reading.
  connect(CheckHeaderNames, &QCheckBox::clicked, this, &TImportDataFrame::CheckHeaderNamesClick);
  connect(BHeaderNames, &QPushButton::clicked, this, &TImportDataFrame::BHeaderNamesClick);

  // Ctrl+V pastes a table unless a text field (the name, a cell being edited)
  // takes the text itself.
  auto* paste = new QShortcut(QKeySequence::Paste, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
  paste->setObjectName("ShortcutPaste");
  connect(paste, &QShortcut::activated, this, [this] {
    // A focused widget inside the grid, other than the grid itself, is taken for a cell's editor
    // and keeps its own paste. The button's state also blocks the shortcut while a table is
    // loading.
    const QWidget* focus = QApplication::focusWidget();
    const bool editingCell = focus != nullptr && focus != ExprDataGrid && ExprDataGrid->isAncestorOf(focus);
    if (!editingCell && BPasteTab->isEnabled()) BPasteTabClick();
  });
  // Tab goes down the column of choices, then into the grid and out of it
  // again, rather than through its cells.
  ExprDataGrid->setTabKeyNavigation(false);
  QWidget* order[] = {BLoadTab,         BPasteTab,    BClearTab,        EditProjName,
                      CheckHeaderNames, BHeaderNames, CheckSkipMissing, AnnotationColumn,
                      ColumnList,       BSelAll,      BUnSelAll,        ExprDataGrid};
  // Each call links one neighbouring pair, so the 12 widgets need 11 calls, made from first to
  // last.
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  hide();
}

// DataColumns gets one entry for each list item in table order, so entry i speaks of the table's
// column i.
TImportChoices TImportDataFrame::Choices() const {
  TImportChoices choices;
  choices.Header = Header;
  choices.Missing = CheckSkipMissing->isChecked() ? TMissingValues::Skip : TMissingValues::Fail;
  for (int i = 0; i < ColumnList->count(); ++i)
    choices.DataColumns.push_back(ColumnList->item(i)->checkState() == Qt::Checked);
  // Item 0 is "[no annotation column]", item k the table's column k - 1.
  choices.AnnotationColumn = AnnotationColumn->currentIndex() - 1;
  // An emptied list has current index -1, which gives -2 above; it means the same as item 0, no
  // annotation column.
  if (choices.AnnotationColumn < -1) choices.AnnotationColumn = -1;
  choices.AnalysisName = EditProjName->text().trimmed().toStdString();
  // The folder is in the encoding of file names while the analysis name above is UTF-8. Pasted
  // text leaves LastFileFolder as it was, so its results go by the last file read.
  choices.OutputFolder = QFile::encodeName(LastFileFolder).toStdString();
  return choices;
}

int TImportDataFrame::CheckedCount() const {
  int count = 0;
  for (int i = 0; i < ColumnList->count(); ++i) count += ColumnList->item(i)->checkState() == Qt::Checked;
  return count;
}

QString TImportDataFrame::AnalysisName() const { return EditProjName->text(); }

// Depends on the loader, the name and the check marks; a name of blanks alone does not count.
// Whatever changes one of these has to emit ChoicesChanged, or a listener goes on with an old
// answer.
bool TImportDataFrame::NextAllowed() const {
  return !Unusable && !Loading() && !AnalysisName().trimmed().isEmpty() && CheckedCount() > 0;
}

// The question comes before the file dialog, so a user who wants to keep the table is not asked
// for a file first. With MayReplaceTable unset there is no question.
void TImportDataFrame::BLoadTabClick() {
  if (MayReplaceTable && !MayReplaceTable()) return;
  OpenLoadDialog();
}

void TImportDataFrame::OpenLoadDialog() {
  QFileDialog dialog(this, Tr("Load data"), OpenFolder ? OpenFolder() : LastFileFolder);
  dialog.setObjectName("OpenDialog");
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // The kinds of table files people keep, compressed ones too.
  dialog.setNameFilters({Tr("Tables (*.txt *.tsv *.tab *.csv *.gz)"), Tr("All files (*)")});
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  ImportFile(dialog.selectedFiles().constFirst());
}

// True means that the reading has begun, not that a table was loaded; that is told later by
// LoadFinished. The source's analysis name stays empty, so TakeTable uses the one the reader
// found.
bool TImportDataFrame::ImportFile(const QString& fileName) {
  TSource source;
  source.File = fileName;
  return StartRead(source);
}

void TImportDataFrame::BPasteTabClick() {
  const QMimeData* mime = QApplication::clipboard()->mimeData();
  if (mime == nullptr || !mime->hasText() || mime->text().isEmpty()) {
    Analysis.Log.AddLogLine("   Inappropriate data format");
    ShowInputWarning(this, Tr("Inappropriate data format: the clipboard holds no text to paste."));
    return;
  }
  // Asked only once the clipboard is known to hold text, so an unusable clipboard does not cost
  // the user a decision.
  if (MayReplaceTable && !MayReplaceTable()) return;
  // A table copied from this program comes back byte for byte.
  ImportText(mime->hasFormat(TableBytesMimeType) ? mime->data(TableBytesMimeType) : mime->text().toUtf8());
}

// Pasted text has no file to be named after, so it brings a fixed name. Like ImportFile, the
// result says only whether the reading has begun.
bool TImportDataFrame::ImportText(const QByteArray& text) {
  TSource source;
  source.Text = text;
  source.AnalysisName = "NewAnalysis";
  return StartRead(source);
}

bool TImportDataFrame::Loading() const { return Loader->Busy(); }

// Only asks for the stop. ReadFinished sees the request and keeps the page as it was, even when
// the reader had already reached the end of the table.
void TImportDataFrame::CancelLoading() { Loader->Cancel(); }

int TImportDataFrame::LoadPercent() const { return Loader->Percent(); }

// The busy state is taken before Shutdown, which ends it; the controls are given back only if a
// reading had locked them. Unlike AbandonLoading, this emits no LoadFinished.
void TImportDataFrame::ShutdownLoading() {
  const bool was = Loader->Busy();
  Loader->Shutdown();
  if (was) SetLoadingControls(false);
}

// Emits LoadFinished(false) itself to close the LoadStarted of the reading it drops; with no
// reading under way it emits nothing.
void TImportDataFrame::AbandonLoading() {
  if (!Loader->Busy()) return;
  Loader->Abandon();
  SetLoadingControls(false);
  emit LoadFinished(false);
}

// The clear button is left enabled during a reading, as BClearTabClick abandons it first. The
// header box needs a table as well as an idle loader. ChoicesChanged is emitted because
// NextAllowed depends on the loading state.
void TImportDataFrame::SetLoadingControls(bool loading) {
  BLoadTab->setEnabled(!loading);
  BPasteTab->setEnabled(!loading);
  CheckHeaderNames->setEnabled(!loading && Analysis.ImportedTable.Cols > 0);
  BHeaderNames->setEnabled(!loading);
  emit ChoicesChanged();
}

// One reading at a time: while the loader is busy this returns false, changes nothing and never
// calls then. Otherwise then gets (loaded, cancelled) from ReadFinished, just before LoadFinished
// is emitted.
bool TImportDataFrame::StartRead(const TSource& source, std::function<void(bool, bool)> then) {
  if (Loader->Busy()) return false;
  // Copies for the loader's thread; the window changes nothing of them meanwhile.
  const std::string file = QFile::encodeName(source.File).toStdString();
  // Null means that the file is to be read. The test is whether the source has a text, not whether
  // that text is empty, and copies of the reader share this one buffer.
  const std::shared_ptr<const QByteArray> text =
      source.Text ? std::make_shared<const QByteArray>(*source.Text) : nullptr;
  TLogSink& log = Analysis.Log;
  const char separator = Analysis.DecimalSeparator;
  const TClock clock = Analysis.Clock;
  const THeaderMode header = source.Header;
  // Runs on the loader's thread, so it uses the copies made above and touches no widget. The log
  // is the exception: it is captured by reference and is Analysis.Log itself, which must outlive
  // the reading.
  TTableLoader::TRead read = [=, &log](TGridTable& table, const TReadLimits& limits) {
    // Pasted text is read where it is: no file of it is written anywhere,
    // so it can never name the analysis nor decide where results go.
    if (text)
      return ImportTableText(std::string_view(text->constData(), text->size()), "clipboard", table, separator,
                             log, header, clock, limits);
    return ImportTableFile(file, table, separator, log, header, clock, limits);
  };
  // A plain source passes the reader twice; how much a packed one unpacks
  // to is not known ahead.
  QByteArray start;
  qint64 size = 0;
  if (source.Text) {
    start = source.Text->left(2);
    size = source.Text->size();
  } else if (const TRegularFile opened = OpenRegularFile(file); opened.File) {
    // Opened without waiting: a pipe or a device is left to the reader,
    // which refuses it on its own thread.
    char magic[2] = {};
    // fread runs before the byte array is built from magic, and its count becomes the length: a
    // file of one byte gives a start of one byte, not two.
    start = QByteArray(magic, static_cast<qsizetype>(std::fread(magic, 1, sizeof magic, opened.File.get())));
    size = static_cast<qint64>(opened.Size);
  }
  const bool packed =
      StartsLikeGzip(std::string_view(start.constData(), static_cast<std::size_t>(start.size())));
  // A plain table of 5000 bytes gives 10000. A packed source, an empty one or a file that could
  // not be opened here gives 0, no known amount.
  const std::uint64_t expected = packed || size <= 0 ? 0 : 2 * static_cast<std::uint64_t>(size);
  // The callback keeps its own copy of the source, since the caller's is gone by the time the
  // reading ends.
  Loader->Start(std::move(read), expected, [this, source, then = std::move(then)](TTableLoad& load) {
    ReadFinished(source, load, then);
  });
  SetLoadingControls(true);
  emit LoadStarted();
  return true;
}

void TImportDataFrame::ReadFinished(const TSource& source, TTableLoad& load,
                                    const std::function<void(bool, bool)>& then) {
  SetLoadingControls(false);
  if (load.CancelRequested() || load.Result.Stopped) {
    // Whatever the page showed stays, results too; a reading that ended
    // before it saw the stop is set aside all the same.
    if (!load.Result.Stopped)
      Analysis.Log.AddLogLine("   The loading was cancelled; the table read was set aside");
    if (then) then(false, true);
    emit LoadFinished(false);
    return;
  }
  // Set after the check for a cancel, so that a cancelled reading leaves the source of the table
  // still on show, and before TakeTable, because RefusalText names the source from these fields.
  SourceFile = source.File;
  SourceText = source.Text;
  Header = source.Header;
  // "/data/run/t.txt" gives "/data/run/". The folder is kept even if the file turns out to hold no
  // table, so the next dialog can open there.
  if (!source.File.isEmpty()) LastFileFolder = QFileInfo(source.File).absolutePath() + QDir::separator();
  bool loaded = false;
  const bool ran = RunGuarded(
      this, "Loading the table", [this](const QString& line) { Analysis.Log.AddLogLine(line.toStdString()); },
      [&] { loaded = TakeTable(load, source.AnalysisName); });
  // A failure halfway through TakeTable could leave the lists and the table out of step, so the
  // page is emptied.
  if (!ran) ClearPage();
  loaded = ran && loaded;
  // Emitted for a file read completely; a part of a table or pasted text does not count.
  if (loaded && !source.File.isEmpty()) emit FileLoaded(QFileInfo(source.File).absoluteFilePath());
  if (then) then(loaded, false);
  emit LoadFinished(loaded);
}

// Returns true only for a complete table. The old table goes first, so a refused source leaves no
// earlier data on the page that could be mistaken for its own.
bool TImportDataFrame::TakeTable(TTableLoad& load, const QString& analysisName) {
  ClearPage();
  emit Cleared();
  TImportResult& result = load.Result;
  QString failure;
  if (!load.Error.empty()) {
    // Whatever the reader could not handle leaves the page empty, never the program gone.
    Analysis.Log.AddLogLine("   Error: the table cannot be read: " + load.Error);
    result = TImportResult{};
    failure = Tr("The table cannot be read: %1").arg(QString::fromLocal8Bit(load.Error));
  } else {
    Model->BeginTableChange();
    Analysis.ImportedTable = std::move(load.Table);
    Model->EndTableChange();
  }
  if (failure.isEmpty()) failure = RefusalText(result);
  if (!failure.isEmpty()) ShowInputWarning(this, failure);
  if (!result.Loaded) return false;
  ShowTable(result);
  // A file name may hold control characters the box refuses as typed.
  QString name = analysisName.isEmpty() ? CellToString(result.AnalysisName) : analysisName;
  // setText does not ask the validator, so the same characters are replaced here: a name with a
  // tab between a and b becomes "a_b".
  static const QRegularExpression control(QString("[%1]").arg(ControlCharacters));
  EditProjName->setText(name.replace(control, "_"));
  // A table read only in part stays in view, but none of its columns can be
  // analysed: the rows past the fault would silently be missing from the fit.
  if (!result.Complete) {
    // Set after ShowTable, whose call of AnnotationColumnChange does nothing once this is set.
    // From here on it keeps a change of the annotation column from enabling the locked columns
    // again.
    Unusable = true;
    SetColumnsUsable(false);
    return false;
  }
  return true;
}

// Locking also removes the check marks, which brings CheckedCount to 0; unlocking does not put
// them back. Listeners hear of it once, after the loop.
void TImportDataFrame::SetColumnsUsable(bool usable) {
  Updating = true;
  for (int i = 0; i < ColumnList->count(); ++i) {
    QListWidgetItem* item = ColumnList->item(i);
    if (!usable) item->setCheckState(Qt::Unchecked);
    item->setFlags(usable ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
  }
  BSelAll->setEnabled(usable);
  BUnSelAll->setEnabled(usable);
  Updating = false;
  ColumnListChangeCheck();
}

void TImportDataFrame::UncheckColumns() { BUnSelAllClick(); }

// An empty answer means there is nothing to tell: the reading was stopped or the table is
// complete. A partly read table is tested before the bare problem text, since it has a problem too
// but stays in view.
QString TImportDataFrame::RefusalText(const TImportResult& result) const {
  if (result.Stopped || (result.Loaded && result.Complete)) return {};
  const QString source =
      SourceText ? Tr("the pasted text") : Tr("the file %1").arg(QDir::toNativeSeparators(SourceFile));
  if (result.Loaded)
    return Tr("%1 was read only in part: %2. Its columns cannot be analysed: correct the table and load it "
              "again.")
        .arg(Capitalised(source), CellToString(result.Problem));
  if (!result.Problem.empty()) return Capitalised(CellToString(result.Problem)) + ".";
  return Tr("Inappropriate data format: %1 holds no table. A table needs at least two lines of cells "
            "separated by tabs.")
      .arg(source);
}

// Column k becomes item k of the data list and item k + 1 of the annotation list, after "[no
// annotation column]". The handlers are muted while both lists fill and are run by hand at the
// end.
void TImportDataFrame::ShowTable(const TImportResult& result) {
  const TGridTable& table = Analysis.ImportedTable;
  Updating = true;
  ColumnList->clear();
  AnnotationColumn->clear();
  AnnotationColumn->addItem(Tr(NoAnnotation));
  for (int col = 0; col < table.Cols; ++col) {
    const QString name =
        col < static_cast<int>(table.Headers.size()) ? CellToString(table.Headers[col]) : QString();
    // Giving the list as parent appends the item and makes the list its owner. A column beyond the
    // headers still gets an item, with an empty name, so that positions keep matching the table.
    auto* item = new QListWidgetItem(name, ColumnList);
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    const bool data = col < static_cast<int>(result.DataColumns.size()) && result.DataColumns[col];
    item->setCheckState(data ? Qt::Checked : Qt::Unchecked);
    AnnotationColumn->addItem(name);
  }
  // The reader's -1, no annotation, selects item 0; column 0 selects item 1.
  AnnotationColumn->setCurrentIndex(result.AnnotationColumn + 1);
  CheckHeaderNames->setEnabled(true);
  CheckHeaderNames->setChecked(!result.GenericNames);
  // The question keeps every line it wraps to; the column list below gives way.
  if (result.NamesLikely) {
    // The panel may still be hidden and not laid out, so the width comes from the check box in the
    // same column of the page.
    LabelHeaderNames->setMinimumHeight(LabelHeaderNames->heightForWidth(CheckHeaderNames->width() - 20));
    PanelHeaderNames->setMinimumHeight(PanelHeaderNames->layout()->minimumSize().height());
  }
  PanelHeaderNames->setVisible(result.NamesLikely);
  Updating = false;
  // Has to follow the filling: it takes the check mark from the annotation column even where the
  // reader had marked it as data.
  AnnotationColumnChange();
  ColumnListChangeCheck();
}

// The reading is abandoned first, or its end could fill the page just cleared. Forgetting the
// source leaves CheckHeaderNamesClick nothing to read again.
void TImportDataFrame::BClearTabClick() {
  AbandonLoading();
  SourceFile.clear();
  SourceText.reset();
  ClearPage();
  emit Cleared();
}

// Leaves SourceFile and SourceText alone, because TakeTable calls this when they already name the
// new source. Cleared is not emitted here; TakeTable and BClearTabClick do that themselves.
void TImportDataFrame::ClearPage() {
  Unusable = false;
  BSelAll->setEnabled(true);
  BUnSelAll->setEnabled(true);
  Model->BeginTableChange();
  ClearGridTable(Analysis.ImportedTable);
  Analysis.ImportedTable.Headers.clear();
  Analysis.ImportedTable.HeadersNum.clear();
  Analysis.ImportedTable.Nums.clear();
  Model->EndTableChange();
  Updating = true;
  ColumnList->clear();
  AnnotationColumn->clear();
  AnnotationColumn->setCurrentIndex(-1);
  CheckHeaderNames->setEnabled(false);
  PanelHeaderNames->hide();
  Updating = false;
  EditProjName->clear();
  // Clearing a name that was already empty sends no textChanged, so the change of the lists is
  // announced here in any case.
  emit ChoicesChanged();
}

// Skips disabled items, so the annotation column stays unchecked. With Updating set, a table of 12
// columns causes one ChoicesChanged rather than up to 12.
void TImportDataFrame::BSelAllClick() {
  Updating = true;
  for (int i = 0; i < ColumnList->count(); ++i) {
    QListWidgetItem* item = ColumnList->item(i);
    if (item->flags() & Qt::ItemIsEnabled) item->setCheckState(Qt::Checked);
  }
  Updating = false;
  ColumnListChangeCheck();
}

void TImportDataFrame::BUnSelAllClick() {
  Updating = true;
  for (int i = 0; i < ColumnList->count(); ++i) ColumnList->item(i)->setCheckState(Qt::Unchecked);
  Updating = false;
  ColumnListChangeCheck();
}

void TImportDataFrame::ColumnListChangeCheck() { emit ChoicesChanged(); }

// Moving the annotation from column 0 to column 2 disables and unchecks column 2 and enables
// column 0 again, which stays unchecked until the user or the caller checks it.
void TImportDataFrame::AnnotationColumnChange() {
  if (Unusable) return;
  // Item 0 gives -1 and an empty list -2; neither matches a column, so all of them are enabled.
  const int annotation = AnnotationColumn->currentIndex() - 1;
  for (int i = 0; i < ColumnList->count(); ++i) {
    QListWidgetItem* item = ColumnList->item(i);
    // The annotation column can never be a data column.
    if (i == annotation) {
      item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
      item->setCheckState(Qt::Unchecked);
      // Drawn as disabled whatever the look's list colours, and saying why.
      item->setForeground(ColumnList->palette().brush(QPalette::Disabled, QPalette::Text));
      item->setToolTip(
          Tr("This is the annotation column: it names the rows and cannot be a data column. "
             "Choose another annotation column to analyse it."));
    } else {
      item->setFlags(item->flags() | Qt::ItemIsEnabled);
      // An invalid value removes the item's own colour, and the list's normal text colour applies
      // again.
      item->setData(Qt::ForegroundRole, QVariant());
      item->setToolTip(QString());
    }
  }
}

// setChecked emits no clicked, so the handler is called directly. With the box already checked, or
// disabled during a reading, there is nothing to do.
void TImportDataFrame::BHeaderNamesClick() {
  if (CheckHeaderNames->isChecked() || !CheckHeaderNames->isEnabled()) return;
  CheckHeaderNames->setChecked(true);
  CheckHeaderNamesClick();
}

void TImportDataFrame::CheckHeaderNamesClick() {
  if (SourceFile.isEmpty() && !SourceText) return;
  // The same text again, the choices kept where their columns still exist.
  QStringList checkedNames;
  // Names are kept rather than positions, because the new reading rebuilds the list.
  for (int i = 0; i < ColumnList->count(); ++i)
    if (ColumnList->item(i)->checkState() == Qt::Checked) checkedNames << ColumnList->item(i)->text();
  const QString annotation =
      AnnotationColumn->currentIndex() > 0 ? AnnotationColumn->currentText() : QString();
  TSource source;
  source.File = SourceFile;
  source.Text = SourceText;
  // The name as it stands in the box, edits included, survives the second reading; if the box is
  // empty, TakeTable falls back to the reader's name.
  source.AnalysisName = EditProjName->text();
  source.Header = CheckHeaderNames->isChecked() ? THeaderMode::Names : THeaderMode::Data;
  // The box already shows the new choice when this runs, so the earlier one is its opposite.
  const bool namesBefore = !CheckHeaderNames->isChecked();
  const bool started = StartRead(source, [=, this](bool loaded, bool cancelled) {
    // A cancel leaves the old table on the page, and the box must again say how that table was
    // read. A table that was not loaded has no choices to restore.
    if (cancelled) CheckHeaderNames->setChecked(namesBefore);
    if (!loaded) return;
    // findText gives -1 for a name that is gone, and 0 is the item for no annotation; in both
    // cases the reader's proposal stands. Done before Updating is set, so that
    // AnnotationColumnChange runs and the loop below can skip the disabled column.
    const int annotationIndex = annotation.isEmpty() ? -1 : AnnotationColumn->findText(annotation);
    if (annotationIndex > 0) AnnotationColumn->setCurrentIndex(annotationIndex);
    Updating = true;
    bool anyKept = false;
    for (int i = 0; i < ColumnList->count(); ++i)
      anyKept |= checkedNames.contains(ColumnList->item(i)->text());
    // If no checked name came back, say because "S1" and "S2" are now read as data, restoring
    // would uncheck every column, so the reader's own choice stays. Columns that share a name are
    // checked together if one of them was.
    if (anyKept) {
      for (int i = 0; i < ColumnList->count(); ++i) {
        QListWidgetItem* item = ColumnList->item(i);
        if (item->flags() & Qt::ItemIsEnabled)
          item->setCheckState(checkedNames.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
      }
    }
    Updating = false;
    ColumnListChangeCheck();
  });
  // Another reading was under way and nothing was read, so the box goes back to match the table on
  // show.
  if (!started) CheckHeaderNames->setChecked(namesBefore);
}

}  // namespace quillon
