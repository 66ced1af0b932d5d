#include "CliApp.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "run/Analysis.h"
#include "core/AnalysisLog.h"
#include "CliOptions.h"
#include "Console.h"
#include "noise/Filtration.h"
#include "fitting/FitData.h"
#include "InterruptWatcher.h"
#include "JsonReport.h"
#include "core/NumberText.h"
#include "run/RunDriver.h"
#include "TableChoices.h"
#include "table/TableImport.h"

namespace quillon::cli {

namespace {

using TSteadyClock = std::chrono::steady_clock;

int DefaultThreadCount() {
  const unsigned processors = std::thread::hardware_concurrency();
  return processors == 0 ? 1 : static_cast<int>(std::min<unsigned>(processors, MaxThreads));
}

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
  TCliSession(const TCliOptions& options, std::FILE* out, std::FILE* err, const std::atomic<bool>* interrupt)
      : Options(options),
        Out(out),
        Err(err),
        Interrupt(interrupt),
        Console(err, isatty(fileno(err)) != 0),
        Log([this](const TLogLine& line) { Console.WriteLine(line.Text); }),
        Analysis(Log, LocaleDecimalSeparator()) {}

  int Run();

 private:
  int PrepareOutputFolder();
  int ReadTable();
  int ChooseColumnsAndSettings();
  int FitAndSelect();
  int Filter();
  bool Interrupted() const { return Interrupt != nullptr && Interrupt->load(); }
  int StopInterrupted();
  void RemoveWrittenFiles();
  void ListWrittenFiles();
  TAnalysisReport Report() const;
  TSettingsReport SettingsReport() const;
  std::vector<TSampleReport> SampleReports() const;

  const TCliOptions& Options;
  std::FILE* Out;
  std::FILE* Err;
  const std::atomic<bool>* Interrupt;
  TSteadyClock::time_point Started = TSteadyClock::now();
  TConsole Console;
  TStampedLog Log;
  TAnalysis Analysis;

  TImportResult Imported;
  TFitSettings Settings;
  TNoiseChoice Choice;
  TFiltrationSettings FiltrationSettings;
  bool RunCompleted = false;
  TRunOutcome Outcome;
  TFiltrationOutcome Filtration;
  std::vector<std::string> Files;
};

int TCliSession::Run() {
  int status = PrepareOutputFolder();
  if (status == ExitOk) status = ReadTable();
  if (status == ExitOk) status = ChooseColumnsAndSettings();
  if (status == ExitOk && Interrupted()) status = StopInterrupted();
  if (status == ExitOk) status = FitAndSelect();
  if (status == ExitOk) status = Filter();
  ListWrittenFiles();
  // The summary describes a finished run; after a refusal or a failure the log says it all.
  if (Options.Json && RunCompleted && status != ExitInterrupted) {
    std::fputs(ReportJsonText(Report()).c_str(), Out);
    std::fflush(Out);
  }
  return status;
}

int TCliSession::PrepareOutputFolder() {
  if (!Options.OutDir) return ExitOk;
  namespace fs = std::filesystem;
  std::error_code error;
  fs::create_directories(*Options.OutDir, error);
  if (!fs::is_directory(*Options.OutDir, error)) {
    Complain(Err, "--out: '" + *Options.OutDir + "' is not a folder and cannot be created");
    return ExitUsage;
  }
  if (access(Options.OutDir->c_str(), W_OK | X_OK) != 0) {
    Complain(Err, "--out: cannot write into '" + *Options.OutDir + "': " + std::strerror(errno));
    return ExitUsage;
  }
  return ExitOk;
}

int TCliSession::ReadTable() {
  const std::string& file = Options.InputFile;
  std::error_code error;
  if (std::filesystem::is_directory(file, error)) {
    Complain(Err, "'" + file + "' is a folder, not a table file");
    return ExitBadInput;
  }
  if (!std::ifstream(file)) {
    Complain(Err, "cannot read '" + file + "': " + std::strerror(errno));
    return ExitBadInput;
  }
  try {
    Imported = ImportTableFile(file, Analysis.ImportedTable, Analysis.DecimalSeparator, Log);
  } catch (const std::exception& failure) {
    Complain(Err, "cannot read '" + file + "': " + failure.what());
    return ExitBadInput;
  }
  if (!Imported.Loaded) {
    Complain(Err, "'" + file + "' holds no table: it needs at least two lines of tab-separated cells");
    return ExitBadInput;
  }
  if (!Imported.Complete) {
    Complain(Err,
             "'" + file + "' was read only in part: a line has another number of cells than the first line");
    return ExitBadInput;
  }
  return ExitOk;
}

int TCliSession::ChooseColumnsAndSettings() {
  const TGridTable& table = Analysis.ImportedTable;

  TImportChoices& import = Analysis.Import;
  import.DataColumns = Imported.DataColumns;
  if (Options.Columns) {
    auto resolution = ResolveDataColumns(table.Headers, *Options.Columns);
    if (!resolution.Error.empty()) {
      Complain(Err, resolution.Error);
      return ExitUsage;
    }
    import.DataColumns = std::move(resolution.Flags);
  }
  const int dataColumns = import.CheckedCount();
  if (dataColumns == 0) {
    Complain(Err, "'" + Options.InputFile + "' has no numeric data columns; name them with --columns");
    return ExitBadInput;
  }

  import.AnnotationColumn = Imported.AnnotationColumn;
  if (Options.Annotation) {
    const auto resolution = ResolveAnnotationColumn(table.Headers, *Options.Annotation);
    if (!resolution.Error.empty()) {
      Complain(Err, resolution.Error);
      return ExitUsage;
    }
    import.AnnotationColumn = resolution.Column;
  }

  import.AnalysisName = Options.Name ? *Options.Name : Imported.AnalysisName;
  if (import.AnalysisName.find_first_not_of(" \t") == std::string::npos) {
    Complain(Err, "the analysis name taken from the file name is empty; give one with --name");
    return ExitUsage;
  }
  import.OutputFolder = Options.OutDir ? WithTrailingSlash(*Options.OutDir) : FolderOf(Options.InputFile);

  const TFilterType filter =
      Options.Filter.value_or(dataColumns == 1 ? TFilterType::IndividualSample : TFilterType::Signal);
  if (dataColumns == 1 && (filter == TFilterType::Variance || filter == TFilterType::LogVariance)) {
    Complain(Err, std::string("--filter ") + FilterOptionText(filter) +
                      ": a row variance needs at least two data columns, and one is chosen");
    return ExitUsage;
  }

  if (dataColumns == 1 && Options.TTest) {
    Complain(Err, "--ttest: a row t-test needs at least two data columns, and one is chosen");
    return ExitUsage;
  }

  TPrepareOutcome prepared;
  try {
    prepared =
        PrepareNumericTable(Analysis.ImportedTable, import.DataColumns, true, Analysis.DecimalSeparator, Log);
  } catch (const std::exception& failure) {
    Complain(Err, std::string("the data columns cannot be read: ") + failure.what());
    return ExitBadInput;
  }
  if (!prepared.Ok) {
    Complain(Err, "a cell of the data columns is not a number (choose other columns with --columns)");
    return ExitBadInput;
  }
  if (Options.Scale) Log.AddLogLine(std::string("   Scale set by --scale: ") + ScaleText(*Options.Scale));

  Settings.FilterType = filter;
  Settings.Scale = Options.Scale.value_or(prepared.Scale);
  Settings.InitialConditions = Options.InitialConditions;
  Settings.KMin = Options.KMin;
  Settings.KMax = Options.KMax;
  Settings.PrecisionItem = Options.Precision - MinPrecision;
  Settings.MaxIterations = Options.Iterations;
  Settings.ZeroComponent = Options.ZeroComponent;
  Settings.AutoSave = true;
  Settings.AnalysisName = import.AnalysisName;
  Settings.OutputFolder = import.OutputFolder;
  Settings.Seed = Options.Seed;
  Analysis.DecimSym = Options.Decimal;

  Choice.Method = Options.Method;
  // The run fills the manual list; without --manual-index its first entry is taken.
  Choice.ManualIndex = Options.ManualIndex.value_or(-1);
  Choice.Filtration = Options.Filtration;

  FiltrationSettings.TTest = Options.TTest;
  FiltrationSettings.MultipleTesting = Options.QValues;
  FiltrationSettings.SigLevelText = Options.Alpha;
  FiltrationSettings.Seed = Options.Seed;
  return ExitOk;
}

int TCliSession::FitAndSelect() {
  TCliObserver observer(Console);
  try {
    TAnalysisRun run(Analysis, Settings, Choice, Options.Threads, observer);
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
  Files = Outcome.Assembly.SavedFiles;
  if (Interrupted()) return StopInterrupted();

  if (Outcome.Noise.Method != Options.Method)
    Log.AddLogLine(
        std::string("   Note: with \"IS - Individual Sample\" on several columns every sample's level ") +
        "is chosen by \"First component\" and the lowest serves the table; --method " +
        MethodOptionText(Options.Method) + " was not used");

  if (std::isnan(Analysis.SelectedNoiseLevel)) {
    Complain(Err, "no noise level could be selected; the fitted models are in the tables written");
    return ExitNoNoiseLevel;
  }
  return ExitOk;
}

int TCliSession::Filter() {
  try {
    Filtration = FilterRows(Analysis, Analysis.SelectedNoiseLevel, Options.Filtration, FiltrationSettings);
  } catch (const std::exception& failure) {
    Complain(Err, std::string("the filtration failed: ") + failure.what());
    return ExitWriteFailed;
  }
  Files.insert(Files.end(), Filtration.SavedFiles.begin(), Filtration.SavedFiles.end());
  if (!Filtration.Done) {
    Complain(Err, "the filtration did not run (see the log)");
    return ExitWriteFailed;
  }
  if (Filtration.SavedFiles.empty() || Outcome.Assembly.SavedFiles.size() < 2) {
    Complain(Err, "a result file could not be written (see the log)");
    return ExitWriteFailed;
  }
  return ExitOk;
}

// Ctrl-C leaves no result files behind, also when it came after the fitted
// tables were written.
int TCliSession::StopInterrupted() {
  RemoveWrittenFiles();
  Complain(Err, "interrupted");
  return ExitInterrupted;
}

void TCliSession::RemoveWrittenFiles() {
  for (const auto& file : Files) {
    std::error_code error;
    std::filesystem::remove(file, error);
  }
  Files.clear();
}

void TCliSession::ListWrittenFiles() {
  if (Files.empty()) return;
  std::string line = "quillon-cli: wrote";
  for (std::size_t i = 0; i < Files.size(); ++i) line += (i == 0 ? " \"" : ", \"") + Files[i] + "\"";
  Console.WriteLine(line);
}

TAnalysisReport TCliSession::Report() const {
  TAnalysisReport report;
  report.Input = Options.InputFile;
  report.AnalysisName = Analysis.Import.AnalysisName;
  report.Settings = SettingsReport();
  report.Samples = SampleReports();
  if (!std::isnan(Analysis.SelectedNoiseLevel)) report.NoiseLevel = Analysis.SelectedNoiseLevel;
  report.Rows.In = Analysis.ImportedTable.Rows;
  if (Filtration.Done) {
    report.Rows.Removed = Filtration.Filtered;
    report.Rows.Marked = Filtration.Marked;
    report.Rows.Out = Filtration.RowsOut;
  }
  report.Files = Files;
  report.Seconds = std::chrono::duration<double>(TSteadyClock::now() - Started).count();
  return report;
}

TSettingsReport TCliSession::SettingsReport() const {
  const std::vector<std::string>& headers = Analysis.ImportedTable.Headers;
  const TImportChoices& import = Analysis.Import;
  TSettingsReport s;
  s.Filter = FilterOptionText(Settings.FilterType);
  s.Scale = ScaleOptionText(Settings.Scale);
  for (std::size_t k = 0; k < import.DataColumns.size() && k < headers.size(); ++k)
    if (import.DataColumns[k]) s.Columns.push_back(headers[k]);
  if (import.AnnotationColumn >= 0 && import.AnnotationColumn < static_cast<int>(headers.size()))
    s.Annotation = headers[static_cast<std::size_t>(import.AnnotationColumn)];
  s.InitialConditions = Settings.InitialConditions;
  s.KMin = Settings.KMin;
  s.KMax = Settings.KMax;
  s.Precision = Options.Precision;
  s.Iterations = Settings.MaxIterations;
  s.ZeroComponent = Settings.ZeroComponent;
  s.Method = MethodOptionText(Outcome.Noise.Method);
  if (Outcome.Noise.Method == TNoiseMethod::Manual) s.ManualIndex = std::max(Choice.ManualIndex, 0);
  s.Filtration = FiltrationOptionText(Options.Filtration);
  s.TTest = Options.TTest;
  s.Alpha = AlphaValue(Options.Alpha);
  s.QValues = Options.QValues;
  s.Threads = Options.Threads;
  s.Seed = Options.Seed;
  s.Name = import.AnalysisName;
  s.Out = import.OutputFolder;
  s.Decimal = DecimalOptionText(Options.Decimal);
  return s;
}

std::vector<TSampleReport> TCliSession::SampleReports() const {
  const auto& levels = Outcome.Noise.SampleLevels;
  std::vector<TSampleReport> samples;
  for (std::size_t i = 0; i < Analysis.FitResults.size(); ++i) {
    const TFitResult& fit = Analysis.FitResults[i];
    TSampleReport& sample = samples.emplace_back();
    sample.Name = fit.SampleName;
    sample.Values = fit.Nrow;
    sample.Components = fit.Kcomp;
    const auto& chosen = Outcome.Assembly.ChosenTasks;
    if (i < chosen.size()) sample.Bic = Analysis.FitQueue[chosen[i]].BIC;
    sample.Alpha = fit.alpha;
    sample.Mean = fit.mi;
    sample.Sigma = fit.sigma;
    for (int r = 0; r < fit.StoredIntersections(); ++r)
      sample.Intersections.push_back(fit.IStab[static_cast<std::size_t>(r)][0]);
    if (i < levels.size() && !std::isnan(levels[i])) sample.Noise = static_cast<float>(levels[i]);
  }
  return samples;
}

}  // namespace

int RunCli(int argc, const char* const argv[], std::FILE* out, std::FILE* err,
           const std::atomic<bool>* interrupt) {
  const TParsedArguments parsed = ParseCliArguments(argc, argv, DefaultThreadCount());
  switch (parsed.Action) {
    case TParsedArguments::TAction::Help:
      std::fputs(UsageText().c_str(), out);
      return ExitOk;
    case TParsedArguments::TAction::Version:
      std::fputs("quillon-cli " QUILLON_VERSION "\n", out);
      return ExitOk;
    case TParsedArguments::TAction::Refuse:
      Complain(err, parsed.Error);
      std::fputs("Try 'quillon-cli --help' for the options.\n", err);
      return ExitUsage;
    case TParsedArguments::TAction::Run:
      break;
  }
  TCliSession session(parsed.Options, out, err, interrupt);
  return session.Run();
}

}  // namespace quillon::cli
