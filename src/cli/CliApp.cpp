#include "CliApp.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CliOptions.h"
#include "Console.h"
#include "InterruptWatcher.h"
#include "JsonReport.h"
#include "LocaleSeparator.h"
#include "ProgramVersion.h"
#include "TableChoices.h"
#include "core/AnalysisLog.h"
#include "core/AtomicFile.h"
#include "core/Choices.h"
#include "fitting/FitData.h"
#include "noise/Filtration.h"
#include "run/Analysis.h"
#include "run/RunDriver.h"
#include "run/RunSummary.h"
#include "run/StabilityCheck.h"
#include "table/TableExport.h"
#include "table/TableImport.h"

namespace quillon::cli {

namespace {

using TSteadyClock = std::chrono::steady_clock;

int DefaultThreadCount() {
  const unsigned processors = std::thread::hardware_concurrency();
  return processors == 0 ? 1 : static_cast<int>(std::min<unsigned>(processors, ThreadsRange.Max));
}

// Writes text whole and flushes it; false (errno set) when the stream failed.
bool WriteAll(std::FILE* stream, const std::string& text) {
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  return std::fflush(stream) == 0 && written && std::ferror(stream) == 0;
}

// Whether everything written to the stream so far reached it.
bool Flushed(std::FILE* stream) { return std::fflush(stream) == 0 && std::ferror(stream) == 0; }

void Complain(std::FILE* err, const std::string& message) {
  std::fputs(("quillon-cli: " + message + "\n").c_str(), err);
  std::fflush(err);
}

// The folder part of a path with its trailing separator; empty for a bare
// file name, which then stands for the working folder.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string WithTrailingSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// The options hold alpha as text with a point; from_chars reads it whatever the locale.
float AlphaValue(const std::string& text) {
  float alpha = 0;
  std::from_chars(text.data(), text.data() + text.size(), alpha);
  return alpha;
}

// What is wrong with the refused cell, and what helps.
std::string CellProblem(const TPrepareOutcome& prepared, const std::vector<std::string>& headers) {
  const std::string column = "\"" + headers[static_cast<std::size_t>(prepared.BadColumn)] + "\"";
  const std::string place = "row " + std::to_string(prepared.BadRow + 1) + " of column " + column;
  if (prepared.Thousands)
    return "the whole numbers of column " + column + " carry thousands separators (\"" + prepared.BadCell +
           "\" in row " + std::to_string(prepared.BadRow + 1) +
           "); remove the separators from the table, or leave the column out with --columns";
  if (prepared.BadIsMissing)
    return place + " holds a missing value (\"" + prepared.BadCell +
           "\"); --missing skip leaves such rows out of the fitting";
  return place + " is not a number: \"" + prepared.BadCell + "\" (choose other columns with --columns)";
}

// Why the data columns could not be read, and what helps. A refused cell of
// the first line read as data may well be a column name.
std::string PreparationProblem(const TPrepareOutcome& prepared, const std::vector<std::string>& headers,
                               bool firstLineIsData) {
  if (prepared.BadRow < 0 || prepared.BadColumn >= static_cast<int>(headers.size()))
    return "the data columns cannot be read (see the log)";
  const std::string names =
      firstLineIsData && prepared.BadRow == 0
          ? "; row 1 is the file's first line: if it holds the column names, say so with --header yes"
          : "";
  return CellProblem(prepared, headers) + names;
}

// Passes the analysis's log lines on, or holds them back until Release: a
// step that runs early for the memory it frees reports in its usual place.
class THoldingLog : public TLogSink {
 public:
  explicit THoldingLog(TLogSink& next) : Next(next) {}
  void AddLogLine(const std::string& message) override {
    if (Holding)
      Held.push_back(message);
    else
      Next.AddLogLine(message);
  }
  void Hold() { Holding = true; }
  // Writes the held lines, or drops them for a step whose report no longer
  // belongs to the run.
  void Release(bool write) {
    Holding = false;
    if (write)
      for (const std::string& message : Held) Next.AddLogLine(message);
    Held.clear();
  }
  // Stops holding and hands the held lines over, for a later place.
  std::vector<std::string> Take() {
    Holding = false;
    return std::exchange(Held, {});
  }

 private:
  TLogSink& Next;
  bool Holding = false;
  std::vector<std::string> Held;
};

// Draws the run's progress. The default RunOnMainThread suits the command
// line: only the run's driver calls it, while the main thread waits for the run.
class TCliObserver : public TRunObserver {
 public:
  explicit TCliObserver(TConsole& console) : Console(console) {}
  void Progress(float percent, const std::string& activity) override { Console.Progress(percent, activity); }

 private:
  TConsole& Console;
};

// One invocation after its options were accepted.
class TCliSession {
 public:
  TCliSession(const TCliSettings& settings, std::FILE* in, std::FILE* out, std::FILE* err,
              const std::atomic<bool>* interrupt, const TFigureWriter* figures)
      : Settings(settings),
        Figures(figures),
        In(in),
        Out(out),
        Err(err),
        Interrupt(interrupt),
        Console(err, isatty(fileno(err)) != 0),
        Log([this](const TLogLine& line) { Console.WriteLine(line.Text); }),
        AnalysisLog(Log),
        Analysis(AnalysisLog, LocaleDecimalSeparator()),
        Results(interrupt) {}

  int Run();

 private:
  int PrepareOutputFolder();
  int ReadTable();
  int ChooseColumns();
  int ChooseNameAndFolder();
  int KeepTheInput();
  int CheckResultFolder();
  std::vector<std::string> ResultFileNames() const;
  TFigureKind FigureKindAsked() const;
  int ChooseFilter();
  int ReadDataColumns();
  int FitAndSelect();
  int Filter();
  int FilterRowsOnce(std::string& complaint);
  void ReleaseCells();
  int CheckStability();
  int WriteFigures();
  int FilterThenWriteFigures();
  void TakeFiles();
  bool Interrupted() const { return Interrupt != nullptr && Interrupt->load(); }
  int StopInterrupted();
  int PutResultsInPlace(int status);
  void ListWrittenFiles();
  TAnalysisReport Report() const;
  TSettingsReport SettingsReport() const;

  // The settings as parsed; the session completes the table-dependent ones.
  TCliSettings Settings;
  const TFigureWriter* Figures;
  std::vector<std::string> FigureFiles;
  std::FILE* In;
  std::FILE* Out;
  std::FILE* Err;
  const std::atomic<bool>* Interrupt;
  TSteadyClock::time_point Started = TSteadyClock::now();
  TConsole Console;
  TStampedLog Log;
  THoldingLog AnalysisLog;
  TAnalysis Analysis;
  // Every result file of the run, each written whole, waiting for its name.
  TCommitSet Results;

  TImportResult Imported;
  bool RunCompleted = false;
  TRunOutcome Outcome;
  std::optional<TFiltrationOutcome> Filtration;
  TRunSummary Summary;
  std::optional<TStabilityReport> Stability;
  std::vector<std::string> StabilityFiles;
  std::vector<std::string> Files;
};

int TCliSession::Run() {
  int status = PrepareOutputFolder();
  for (const auto step :
       {&TCliSession::ReadTable, &TCliSession::ChooseColumns, &TCliSession::ChooseNameAndFolder,
        &TCliSession::KeepTheInput, &TCliSession::ChooseFilter, &TCliSession::ReadDataColumns,
        &TCliSession::CheckResultFolder})
    if (status == ExitOk) status = (this->*step)();
  // A stop signal also ends a call that was waiting (an open, a read) with a
  // failure of its own; the stop is what happened.
  if (status != ExitInterrupted && Interrupted()) status = StopInterrupted();
  if (status == ExitOk) status = FitAndSelect();
  // The figures draw from the models' histograms; only a stability check
  // fits the values again.
  if (Settings.Stability == 0) Analysis.FitDataSet = TFitDataSet();
  // The figures draw the band of the levels the seeds give: the check comes
  // before them, its log lines still after the filtration's, as without.
  const bool checkFirst =
      Settings.Stability > 0 && Settings.StabilityBand && FigureKindAsked() != TFigureKind::None;
  std::vector<std::string> stabilityLines;
  if (checkFirst && (status == ExitOk || status == ExitNoNoiseLevel)) {
    AnalysisLog.Hold();
    const int checked = CheckStability();
    stabilityLines = AnalysisLog.Take();
    if (checked != ExitOk) status = checked;
  }
  if (status == ExitOk && FigureKindAsked() != TFigureKind::None) {
    status = FilterThenWriteFigures();
  } else {
    if (status == ExitOk || status == ExitNoNoiseLevel) {
      const int drawn = WriteFigures();
      if (drawn != ExitOk) status = drawn;
    }
    if (status == ExitOk) status = Filter();
  }
  if (!checkFirst && (status == ExitOk || status == ExitNoNoiseLevel) && Settings.Stability > 0) {
    const int checked = CheckStability();
    if (checked != ExitOk) status = checked;
  }
  if (status == ExitOk || status == ExitNoNoiseLevel)
    for (const std::string& line : stabilityLines) AnalysisLog.AddLogLine(line);
  status = PutResultsInPlace(status);
  ListWrittenFiles();
  if (status == ExitOk && Settings.Strict && !Summary.Warnings.empty()) {
    Complain(Err, "--strict: " + Summary.Warnings.front());
    status = ExitFlagged;
  }
  // The summary describes a finished run; after a refusal or a failure the log says it all.
  if (Settings.Json && RunCompleted && status != ExitInterrupted &&
      !WriteAll(Out, ReportJsonText(Report()))) {
    Complain(Err, std::string("cannot write the summary to standard output: ") + std::strerror(errno));
    status = ExitWriteFailed;
  }
  // A log that did not reach standard error is a failure the caller must see.
  if (!Flushed(Err) && status == ExitOk) status = ExitWriteFailed;
  return status;
}

int TCliSession::PrepareOutputFolder() {
  if (!Settings.OutDir) return ExitOk;
  namespace fs = std::filesystem;
  std::error_code error;
  fs::create_directories(*Settings.OutDir, error);
  if (!fs::is_directory(*Settings.OutDir, error)) {
    // A file in the way is a wrong argument; a folder that cannot be made is
    // a place the results cannot be written to.
    const bool fileInTheWay = fs::exists(*Settings.OutDir, error);
    Complain(Err, "--out: '" + *Settings.OutDir + "' is not a folder and cannot be created");
    return fileInTheWay ? ExitUsage : ExitWriteFailed;
  }
  return ExitOk;
}

int TCliSession::ReadTable() {
  const std::string& file = Settings.InputFile;
  const bool standardInput = file == "-";
  Analysis.Import.Header = Settings.Header;
  Analysis.Import.Missing = Settings.Missing;
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(file, error);
  if (!standardInput && fs::is_directory(status)) {
    Complain(Err, "'" + file + "' is a folder, not a table file");
    return ExitBadInput;
  }
  // Opening a pipe would wait for its writer, and the import reads a file twice.
  if (!standardInput && fs::exists(status) && !fs::is_regular_file(status)) {
    Complain(Err, "'" + file +
                      "' is not a regular file (a pipe or a device); give its table on standard "
                      "input instead: quillon-cli --name NAME - < '" +
                      file + "'");
    return ExitBadInput;
  }
  // Ctrl-C is honoured between the blocks read, also while a pipe sends nothing.
  TReadLimits limits;
  limits.Stop = Interrupt;
  try {
    if (standardInput) {
      Imported = ImportTableStream(In, "standard input", Analysis.ImportedTable, Analysis.DecimalSeparator,
                                   Log, Settings.Header, limits);
    } else {
      Imported = ImportTableFile(file, Analysis.ImportedTable, Analysis.DecimalSeparator, Log,
                                 Settings.Header, std::chrono::system_clock::now, limits);
    }
  } catch (const std::bad_alloc&) {
    Complain(Err, "not enough memory to read " + (standardInput ? "standard input" : "'" + file + "'"));
    return ExitBadInput;
  } catch (const std::exception& failure) {
    Complain(Err, "cannot read '" + file + "': " + failure.what());
    return ExitBadInput;
  }
  if (Imported.Stopped) return StopInterrupted();
  if (!Imported.Loaded) {
    if (Imported.Problem.empty())
      Complain(Err, "'" + file + "' holds no table: it needs at least two lines of tab-separated cells");
    else
      Complain(Err, Imported.Problem);
    return ExitBadInput;
  }
  if (!Imported.Complete) {
    Complain(Err, "'" + file + "' was read only in part: " + Imported.Problem);
    return ExitBadInput;
  }
  return ExitOk;
}

// The data and annotation columns: those named by the options, else the import's proposal.
int TCliSession::ChooseColumns() {
  const std::vector<std::string>& headers = Analysis.ImportedTable.Headers;
  TImportChoices& import = Analysis.Import;
  import.DataColumns = Imported.DataColumns;
  if (Settings.Columns) {
    auto resolution = ResolveDataColumns(headers, *Settings.Columns);
    if (!resolution.Error.empty()) {
      Complain(Err, resolution.Error);
      return ExitUsage;
    }
    import.DataColumns = std::move(resolution.Flags);
  }
  if (import.CheckedCount() == 0) {
    Complain(Err, "'" + Settings.InputFile + "' has no numeric data columns; name them with --columns");
    return ExitBadInput;
  }
  import.AnnotationColumn = Imported.AnnotationColumn;
  if (Settings.Annotation) {
    const auto resolution = ResolveAnnotationColumn(headers, *Settings.Annotation);
    if (!resolution.Error.empty()) {
      Complain(Err, resolution.Error);
      return ExitUsage;
    }
    import.AnnotationColumn = resolution.Column;
  }
  // As on the import page, the annotation column is never a data column.
  const int annotation = import.AnnotationColumn;
  if (annotation < 0 || !import.DataColumns[static_cast<std::size_t>(annotation)]) return ExitOk;
  const std::string name = "\"" + headers[static_cast<std::size_t>(annotation)] + "\"";
  if (Settings.Annotation && Settings.Columns) {
    Complain(Err,
             "--annotation: column " + name +
                 " is also named by --columns; a column cannot be both the annotation and a data column");
    return ExitUsage;
  }
  if (Settings.Columns) {
    import.AnnotationColumn = -1;
    Log.AddLogLine("   Note: Column " + name +
                   " is a data column (--columns), so the table has no annotation column; name one with "
                   "--annotation");
  } else {
    import.DataColumns[static_cast<std::size_t>(annotation)] = false;
    Log.AddLogLine("   Note: Column " + name +
                   " is the annotation column (--annotation) and is not analysed");
    if (import.CheckedCount() == 0) {
      Complain(Err, "'" + Settings.InputFile +
                        "' has no numeric data columns but the annotation column; "
                        "name them with --columns");
      return ExitBadInput;
    }
  }
  return ExitOk;
}

int TCliSession::ChooseNameAndFolder() {
  TImportChoices& import = Analysis.Import;
  import.AnalysisName = Settings.Name ? *Settings.Name : AnalysisNameOfFile(Settings.InputFile);
  if (import.AnalysisName.find_first_not_of(" \t") == std::string::npos) {
    Complain(Err, "the analysis name taken from the file name is empty; give one with --name");
    return ExitUsage;
  }
  if (HoldsControlCharacter(import.AnalysisName)) {
    Complain(Err, "the analysis name taken from the file name, '" + VisibleText(import.AnalysisName) +
                      "', holds a line break, a tab or another control character; give one with --name");
    return ExitUsage;
  }
  import.OutputFolder = Settings.OutDir ? WithTrailingSlash(*Settings.OutDir) : FolderOf(Settings.InputFile);
  Settings.Fit.AnalysisName = import.AnalysisName;
  Settings.Fit.OutputFolder = import.OutputFolder;
  return ExitOk;
}

// Every file the run will write, as it will be named: the tables (the
// stability table when asked for) and, when figures are drawn, one figure per
// fitted sample.
std::vector<std::string> TCliSession::ResultFileNames() const {
  const TImportChoices& import = Analysis.Import;
  const std::string& folder = import.OutputFolder;
  const std::string& name = import.AnalysisName;
  std::vector<std::string> names{NoiseLevelTableFileName(folder, name),
                                 DecompositionsTableFileName(folder, name),
                                 FilteredTableFileName(folder, name)};
  if (Settings.StabilityTable) names.push_back(StabilityTableFileName(folder, name));
  const TFigureKind kind = FigureKindAsked();
  if (kind == TFigureKind::None) return names;
  std::vector<std::string> captions;
  if (SummaryChoiceOf(Settings.Fit.FilterType).Summary == nullptr)
    captions = Analysis.ImportedTable.HeadersNum;
  else
    captions.emplace_back(SummarySampleLabel(Settings.Fit.FilterType));
  for (const std::string& caption : captions) {
    names.push_back(FigureFileName(folder, name, caption, FigureFormatOf(kind)));
  }
  return names;
}

TFigureKind TCliSession::FigureKindAsked() const {
  if (!Figures) return TFigureKind::None;
  return Settings.Figures.value_or(TFigureKind::Emf);
}

// A run that cannot save its results fails now, not after the fitting. Each
// file is really started there, given a block of the disk and dropped:
// permission bits alone do not tell a read-only or full file system, nor what
// root may do; and a name too long for the file system, or a pipe or a folder
// in a result's place, is found here too.
int TCliSession::CheckResultFolder() {
  for (const std::string& file : ResultFileNames()) {
    const std::string problem = CheckWritable(file);
    if (problem.empty()) continue;
    const std::string& folder = Analysis.Import.OutputFolder;
    Complain(Err, "cannot write the results into '" + (folder.empty() ? std::string(".") : folder) +
                      "': " + problem);
    return ExitWriteFailed;
  }
  return ExitOk;
}

// No result file may replace the table it comes from: compared as files, so
// that another spelling of the same path (or a link to it) is caught too.
int TCliSession::KeepTheInput() {
  if (Settings.InputFile == "-") return ExitOk;
  const TImportChoices& import = Analysis.Import;
  for (const std::string& result : {NoiseLevelTableFileName(import.OutputFolder, import.AnalysisName),
                                    DecompositionsTableFileName(import.OutputFolder, import.AnalysisName),
                                    FilteredTableFileName(import.OutputFolder, import.AnalysisName),
                                    StabilityTableFileName(import.OutputFolder, import.AnalysisName)}) {
    std::error_code error;
    if (std::filesystem::equivalent(result, Settings.InputFile, error)) {
      Complain(Err, "the result file '" + result +
                        "' would replace the input table; choose another --name or --out");
      return ExitUsage;
    }
  }
  return ExitOk;
}

// The summarization: asked for, else IS for one data column and S for several.
int TCliSession::ChooseFilter() {
  const bool oneColumn = Analysis.Import.CheckedCount() == 1;
  const TFilterType filter =
      Settings.Filter.value_or(oneColumn ? TFilterType::IndividualSample : TFilterType::Signal);
  if (oneColumn && SummaryChoiceOf(filter).NeedsTwoColumns) {
    Complain(Err, std::string("--summary ") + FilterOptionText(filter) +
                      ": a row variance needs at least two data columns, and one is chosen");
    return ExitUsage;
  }
  if (oneColumn && Settings.Filtration.TTest) {
    Complain(Err, "--ttest: a row t-test needs at least two data columns, and one is chosen");
    return ExitUsage;
  }
  Settings.Fit.FilterType = filter;
  return ExitOk;
}

// Parses the data columns, which also detects the scale when none was asked
// for. The values are not kept: the run reads the cells again.
int TCliSession::ReadDataColumns() {
  TPrepareOutcome prepared;
  try {
    prepared = PrepareNumericTable(Analysis.ImportedTable, Analysis.Import.DataColumns, true,
                                   Analysis.DecimalSeparator, Log, Settings.Missing, TParsedValues::Drop);
  } catch (const std::exception& failure) {
    Complain(Err, std::string("the data columns cannot be read: ") + failure.what());
    return ExitBadInput;
  }
  if (!prepared.Ok) {
    Complain(Err, PreparationProblem(prepared, Analysis.ImportedTable.Headers, Imported.GenericNames));
    return ExitBadInput;
  }
  if (Settings.Scale) Log.AddLogLine(std::string("   Scale set by --scale: ") + ScaleText(*Settings.Scale));
  Settings.Fit.Scale = Settings.Scale.value_or(prepared.Scale);
  Analysis.DecimSym = Settings.Decimal;
  return ExitOk;
}

int TCliSession::FitAndSelect() {
  TCliObserver observer(Console);
  try {
    TAnalysisRun run(Analysis, Settings.Fit, Settings.Noise, Settings.Threads, observer);
    run.SetFiltration(Settings.Filtration);
    run.SetResultFiles(&Results);
    if (!run.Start()) {
      Complain(Err, "a cell of the data columns is not a number");
      return ExitBadInput;
    }
    TInterruptWatcher watcher(Interrupt, [&run] { run.Cancel(); });
    Outcome = run.Wait();
  } catch (const std::exception& failure) {
    Console.ClearProgress();
    Complain(Err, std::string("the model fitting failed: ") + failure.what());
    return ExitFitFailed;
  }
  Console.ClearProgress();

  switch (Outcome.Status) {
    case TRunStatus::Completed:
      break;
    case TRunStatus::Interrupted:
      return StopInterrupted();
    case TRunStatus::Failed:
      Complain(Err, "a model could not be fitted to the data (see the log)");
      return ExitFitFailed;
    case TRunStatus::NotStarted:
      Complain(Err, "the model fitting did not start");
      return ExitFitFailed;
  }
  RunCompleted = true;
  Summary = SummariseRun(Analysis, Outcome, Settings.Noise, nullptr);
  TakeFiles();
  if (Interrupted()) return StopInterrupted();

  if (Summary.MethodReplaced)
    Log.AddLogLine(
        std::string("   Note: with \"IS - Individual Sample\" on several columns every sample's level ") +
        "is chosen by \"First component\" and the lowest serves the table; --method " +
        MethodOptionText(Settings.Noise.Method) + " was not used");

  if (!Summary.NoiseLevel) {
    Complain(Err, "no noise level could be selected; the fitted models are in the tables written");
    return ExitNoNoiseLevel;
  }
  return ExitOk;
}

int TCliSession::Filter() {
  std::string complaint;
  const int status = FilterRowsOnce(complaint);
  if (!complaint.empty()) Complain(Err, complaint);
  return status;
}

// The filtration and its table; what went wrong goes to complaint, for the
// caller to write when its turn comes.
int TCliSession::FilterRowsOnce(std::string& complaint) {
  try {
    // The q-value bootstrap follows the run's seed, drawn or given.
    TFiltrationSettings filtration = Settings.Filtration;
    if (!filtration.Seed) filtration.Seed = Analysis.Settings.Seed;
    Filtration =
        FilterRows(Analysis, *Summary.NoiseLevel, Settings.Noise.Filtration, filtration, &Results, Interrupt);
  } catch (const std::exception& failure) {
    complaint = std::string("the filtration failed: ") + failure.what();
    return ExitWriteFailed;
  }
  if (Filtration->Stopped) return StopInterrupted();
  Summary = SummariseRun(Analysis, Outcome, Settings.Noise, &*Filtration);
  TakeFiles();
  if (!Filtration->Done) {
    complaint = "the filtration did not run (see the log)";
    return ExitWriteFailed;
  }
  if (!Summary.AllTablesWritten) {
    complaint = "a result file could not be written (see the log)";
    return ExitWriteFailed;
  }
  return ExitOk;
}

// The figures need Qt, whose start takes tens of megabytes; the imported
// cells are as large as the table. So the filtered table, the last reader of
// the cells, is written first and the cells go before Qt starts. The log
// and the messages keep their order: the figures' lines, then the
// filtration's, which a failed or stopped figure run leaves out as before.
int TCliSession::FilterThenWriteFigures() {
  AnalysisLog.Hold();
  std::string complaint;
  const int filtered = FilterRowsOnce(complaint);
  if (filtered == ExitInterrupted) {
    AnalysisLog.Release(false);
    return filtered;
  }
  // A stability check fits and filters the table again.
  if (Settings.Stability == 0) ReleaseCells();
  const int drawn = WriteFigures();
  AnalysisLog.Release(drawn == ExitOk);
  if (drawn != ExitOk) {
    // The summary, too, tells of no filtration.
    Filtration.reset();
    Summary = SummariseRun(Analysis, Outcome, Settings.Noise, nullptr);
    TakeFiles();
    return drawn;
  }
  if (!complaint.empty()) Complain(Err, complaint);
  return filtered;
}

// Lets go of everything as large as the table that nothing reads after the
// filtration: the cells (the filtered table's shared with the imported
// one's), the parsed values and the row summaries. Counts, names and the
// fitted models stay for the figures and the summary.
void TCliSession::ReleaseCells() {
  Analysis.ImportedTable.Data.Clear();
  Analysis.ImportedTable.Nums.clear();
  Analysis.FilteredTable.Data.Clear();
  Analysis.RowSummary = TTab1d();
}

void TCliSession::TakeFiles() {
  Files = Summary.Files;
  Files.insert(Files.end(), FigureFiles.begin(), FigureFiles.end());
  Files.insert(Files.end(), StabilityFiles.begin(), StabilityFiles.end());
}

// The fitting and level selection again with --stability seeds, on the
// workers; the notes go to the log and the report to the summary.
int TCliSession::CheckStability() {
  TCliObserver observer(Console);
  TStabilityOutcome outcome;
  try {
    TStabilityCheck check(Analysis, Settings.Stability, Settings.Noise.Filtration, Settings.Filtration,
                          Settings.Threads, observer);
    if (!check.Start()) {
      Complain(Err, "the stability check did not start: there is no fitted model to repeat");
      return ExitFitFailed;
    }
    TInterruptWatcher watcher(Interrupt, [&check] { check.Cancel(); });
    outcome = check.Wait();
  } catch (const std::exception& failure) {
    Console.ClearProgress();
    Complain(Err, std::string("the stability check failed: ") + failure.what());
    return ExitFitFailed;
  }
  Console.ClearProgress();
  switch (outcome.Status) {
    case TRunStatus::Completed:
      break;
    case TRunStatus::Interrupted:
      return StopInterrupted();
    case TRunStatus::Failed:
    case TRunStatus::NotStarted:
      Complain(Err, "a model could not be fitted in the stability check (see the log)");
      return ExitFitFailed;
  }
  Stability = std::move(outcome.Report);
  if (Interrupted()) return StopInterrupted();
  if (!Settings.StabilityTable) return ExitOk;
  const TImportChoices& import = Analysis.Import;
  AutoSaveGridTable(StabilityTable(*Stability, Analysis.ImportedTable, import),
                    StabilityTableFileName(import.OutputFolder, import.AnalysisName), Analysis.DecimSym,
                    "Stability table", AnalysisLog, StabilityFiles, &Results);
  TakeFiles();
  if (StabilityFiles.empty()) {
    Complain(Err, "the stability table could not be written (see the log)");
    return ExitWriteFailed;
  }
  return ExitOk;
}

// One figure per sample, as the desktop program saves them automatically,
// also when no level could be selected.
int TCliSession::WriteFigures() {
  const TFigureKind kind = FigureKindAsked();
  if (kind == TFigureKind::None) return ExitOk;
  TFigureRequest request;
  request.Kind = kind;
  request.Colours = Outcome.Noise.Colours;
  request.NoiseComponents = Outcome.Noise.NoiseComponents;
  request.Style = Settings.FigureStyle;
  request.Size = Settings.FigureSize;
  request.Dpi = Settings.Dpi;
  request.LabelDecimals = Settings.LabelDecimals;
  request.Legend = Settings.Legend;
  request.Title = Settings.FigureTitle;
  request.FontSize = Settings.FontSize;
  request.LineWidth = Settings.LineWidth;
  request.MarkAll = Settings.MarkAll;
  request.Method = Outcome.Noise.Method;
  if (Stability && Settings.StabilityBand) request.Stability = &*Stability;
  request.DecimalSeparator = Analysis.DecimalSeparator;
  request.Overview = Settings.FiguresOverview;
  const TFigureFiles drawn = (*Figures)(Analysis, request, Results);
  FigureFiles = drawn.Files;
  TakeFiles();
  if (!drawn.Error.empty()) {
    Complain(Err, "a figure could not be written: " + drawn.Error);
    return ExitWriteFailed;
  }
  // One line with the pattern of the names, as automatic saving writes it.
  Log.AddLogLine("   Figure(s) were saved to: " + FigureFileName(Analysis.Settings.OutputFolder,
                                                                 Analysis.Settings.AnalysisName, "Sample",
                                                                 FigureFormatOf(kind)));
  if (Interrupted()) return StopInterrupted();
  return ExitOk;
}

// Ctrl-C leaves no new result file behind, also when it came after the
// tables were written: they still wait under their temporary names, and the
// earlier results of those names stay.
int TCliSession::StopInterrupted() {
  Results.Abandon();
  Files.clear();
  Complain(Err, "interrupted");
  return ExitInterrupted;
}

// The results take their names together, and only after a run that ended
// well and was not stopped; after a failure the earlier results stay too.
int TCliSession::PutResultsInPlace(int status) {
  if (status != ExitOk && status != ExitNoNoiseLevel) {
    Results.Abandon();
    Files.clear();
    return status;
  }
  if (Interrupted()) return StopInterrupted();
  if (Results.Commit()) return status;
  if (Interrupted()) return StopInterrupted();
  Complain(Err, "the results were not put in place: " + Results.Error());
  Files.clear();
  return ExitWriteFailed;
}

void TCliSession::ListWrittenFiles() {
  if (Files.empty()) return;
  std::string line = "quillon-cli: wrote";
  for (std::size_t i = 0; i < Files.size(); ++i) line += (i == 0 ? " \"" : ", \"") + Files[i] + "\"";
  Console.WriteLine(line);
}

TAnalysisReport TCliSession::Report() const {
  TAnalysisReport report;
  report.Input = Settings.InputFile;
  report.AnalysisName = Analysis.Import.AnalysisName;
  report.Settings = SettingsReport();
  report.Samples = Summary.Samples;
  report.NoiseLevel = Summary.NoiseLevel;
  report.Levels = Summary.Levels;
  report.Rows = Summary.Rows;
  report.Warnings = Summary.Warnings;
  report.Stability = Stability;
  report.Files = Files;
  report.Seconds = std::chrono::duration<double>(TSteadyClock::now() - Started).count();
  return report;
}

TSettingsReport TCliSession::SettingsReport() const {
  const std::vector<std::string>& headers = Analysis.ImportedTable.Headers;
  const TImportChoices& import = Analysis.Import;
  const TFitSettings& fit = Settings.Fit;
  TSettingsReport s;
  s.Filter = FilterOptionText(fit.FilterType);
  s.Scale = ScaleOptionText(fit.Scale);
  for (std::size_t k = 0; k < import.DataColumns.size() && k < headers.size(); ++k)
    if (import.DataColumns[k]) s.Columns.push_back(headers[k]);
  if (import.AnnotationColumn >= 0 && import.AnnotationColumn < static_cast<int>(headers.size()))
    s.Annotation = headers[static_cast<std::size_t>(import.AnnotationColumn)];
  s.InitialConditions = fit.InitialConditions;
  s.KMin = fit.KMin;
  s.KMax = fit.KMax;
  s.Precision = PrecisionExponentOf(fit.PrecisionItem);
  s.Iterations = fit.MaxIterations;
  s.ZeroComponent = fit.ZeroComponent;
  s.PriorCount = fit.PriorCount;
  s.MinSupport = fit.MinSupport;
  s.MinSamples = Settings.Filtration.MinSamples;
  s.Method = MethodOptionText(Summary.Method);
  s.ManualIndex = Summary.ManualIndex;
  s.Filtration = FiltrationOptionText(Settings.Noise.Filtration);
  s.TTest = Settings.Filtration.TTest;
  s.Alpha = AlphaValue(Settings.Filtration.SigLevelText);
  s.QValues = Settings.Filtration.MultipleTesting;
  s.Threads = Settings.Threads;
  // The seed the run used: the one given, else the one it drew.
  s.Seed = Analysis.Settings.Seed ? Analysis.Settings.Seed : fit.Seed;
  s.Name = import.AnalysisName;
  s.Out = import.OutputFolder;
  s.Decimal = DecimalOptionText(Settings.Decimal);
  s.Header = HeaderOptionText(Settings.Header);
  s.Missing = MissingOptionText(Settings.Missing);
  return s;
}

}  // namespace

int RunCli(int argc, const char* const argv[], std::FILE* out, std::FILE* err,
           const std::atomic<bool>* interrupt, const TFigureWriter* figures, std::FILE* in) {
  const TParsedArguments parsed = ParseCliArguments(argc, argv, DefaultThreadCount());
  switch (parsed.Action) {
    case TParsedArguments::TAction::Help:
    case TParsedArguments::TAction::Version: {
      const bool help = parsed.Action == TParsedArguments::TAction::Help;
      if (WriteAll(out, help ? UsageText() : "quillon-cli " QUILLON_VERSION "\n")) return ExitOk;
      Complain(err, std::string("cannot write the ") + (help ? "help" : "version") +
                        " to standard output: " + std::strerror(errno));
      return ExitWriteFailed;
    }
    case TParsedArguments::TAction::Refuse:
      Complain(err, parsed.Error);
      std::fputs("Try 'quillon-cli --help' for the options.\n", err);
      return ExitUsage;
    case TParsedArguments::TAction::Run:
      break;
  }
  if (!figures && parsed.Settings.Figures && *parsed.Settings.Figures != TFigureKind::None) {
    Complain(err, std::string("--figures ") + FigureOptionText(*parsed.Settings.Figures) +
                      ": this build of quillon-cli draws no figures (built without the desktop libraries); "
                      "use --figures none");
    return ExitUsage;
  }
  TCliSession session(parsed.Settings, in, out, err, interrupt, figures);
  return session.Run();
}

}  // namespace quillon::cli
