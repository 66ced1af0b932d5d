#pragma once
// The steps applied to the analysis object a front end holds: each one hands
// the step what it reads, moves what it returns into the analysis, writes its
// log lines and, with automatic saving, saves its tables. For the desktop
// program's main thread and the run driver's completion.
#include <atomic>
#include <cstdint>
#include <optional>

#include "fitting/ModelSelection.h"
#include "noise/Filtration.h"
#include "noise/NoiseLevel.h"
#include "run/Analysis.h"

namespace quillon {

// Automatic saving writes each file whole into results, where a front end
// collects a run's files to put them in place together once the run ended
// well; without results each file takes its name at once.

// Reads analysis.FitDataSet and FitQueue (every task done); fills FitResults,
// NoiseLevelTable, DecompositionsTable and CurvePeak, and with
// settings.AutoSave writes the two tables to settings.OutputFolder.
TAssembly AssembleFitResults(TAnalysis& analysis, const TFitSettings& settings,
                             const std::atomic<bool>& abort, TCommitSet* results = nullptr);

// The two halves of the above for an assembly built elsewhere (on a run's
// own thread, from the run's own records). SaveFitTables writes its noise
// level and decompositions tables to settings.OutputFolder, logging each to
// log; KeepFitResults moves its results into analysis and returns what is
// left for the pages.
void SaveFitTables(TAssembly& assembly, const TFitSettings& settings, TDecimalSymbol symbol, TLogSink& log,
                   TCommitSet* results = nullptr);
TAssembly KeepFitResults(TAnalysis& analysis, TAssembly assembly);

// Picks the level from analysis.FitResults and stores it in
// FitResults[0].Noise and SelectedNoiseLevel, each sample's own level in
// SampleLevels. The levels of the automatic
// methods side by side get the rows that choice.Filtration with filtration
// keeps at each, and their note goes to the log. countStop ends that
// counting early (a t-test on millions of rows takes seconds), leaving the
// counts not reached unset.
TNoiseSelection SelectNoiseLevel(TAnalysis& analysis, const TNoiseChoice& choice,
                                 const std::atomic<bool>& abort,
                                 std::optional<std::uint64_t> seed = std::nullopt,
                                 const TFiltrationSettings& filtration = {},
                                 const std::atomic<bool>* countStop = nullptr);

// Gives the imported table back the parsed values that judging rows with
// filtration reads (every sample's values for IS, the t-test's for S) when
// the last run kept none because its own filtration did not need them (the
// t-test chosen after the run): parsed from the cells and, for S, rewritten
// as that run's fit data build rewrote them. Nothing happens when the values
// are there, are not needed, or there is no run's result; a table whose
// cells no longer parse keeps no values, which the filtration then reports.
// SelectNoiseLevel and FilterRows below call it themselves.
void RestoreFiltrationValues(TAnalysis& analysis, const TFiltrationSettings& filtration);

// Builds analysis.FilteredTable from the imported table, analysis.Import and
// the last run's analysis.Settings, and saves it with automatic saving. An
// unusable input leaves the filtered table as it was, and so does a stop
// (the outcome says Stopped).
TFiltrationOutcome FilterRows(TAnalysis& analysis, double noiseLevel, TFiltrationMethod method,
                              const TFiltrationSettings& filtration, TCommitSet* results = nullptr,
                              const std::atomic<bool>* stop = nullptr);
// The same without the saving, for a front end that saves the table with
// SaveFilteredTable where it does not hold up its user (the desktop program:
// on a worker, with a copy of the table, which shares its cells).
TFiltrationOutcome FilterRowsUnsaved(TAnalysis& analysis, double noiseLevel, TFiltrationMethod method,
                                     const TFiltrationSettings& filtration,
                                     const std::atomic<bool>* stop = nullptr);
// What automatic saving does with the filtered table: written to the file
// named by import's folder and analysis name, the line saying so (or the
// error) logged to log, the file named in savedFiles. Any thread.
void SaveFilteredTable(const TGridTable& table, const TImportChoices& import, TDecimalSymbol symbol,
                       TLogSink& log, std::vector<std::string>& savedFiles, TCommitSet* results = nullptr);

}  // namespace quillon
