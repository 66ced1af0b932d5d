// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis session alone, without any window: it reads a fixture table,
// runs, is cancelled while it fits, runs again, and saves what it holds.
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "AnalysisSession.h"
#include "table/TableImport.h"

using namespace quillon;

namespace {

const QString Fixtures = QUILLON_FIXTURES;

TFitSettings Quick() {
  TFitSettings settings;
  settings.InitialConditions = 1;
  settings.KMin = 1;
  settings.KMax = 3;
  settings.Seed = 17;
  return settings;
}

// Many long fits: still going when the test acts on the run.
TFitSettings Long() {
  TFitSettings settings = Quick();
  settings.InitialConditions = 1000;
  settings.KMax = 10;
  settings.PrecisionItem = 7;
  settings.MaxIterations = 10000;
  return settings;
}

}  // namespace

class AnalysisSessionTest : public QObject {
  Q_OBJECT

  // The two-sample fixture read into the session; its results named "two"
  // in folder.
  static TImportChoices LoadTwoSamples(TAnalysisSession& session, const QString& folder = {}) {
    TAnalysis& a = session.Analysis();
    const TImportResult read = ImportTableFile((Fixtures + "/cli_two_groups.txt").toStdString(),
                                               a.ImportedTable, a.DecimalSeparator, a.Log);
    if (!read.Loaded) qFatal("fixture not read");
    TImportChoices import;
    import.DataColumns = read.DataColumns;
    import.AnnotationColumn = read.AnnotationColumn;
    import.AnalysisName = "two";
    import.OutputFolder = folder.isEmpty() ? std::string() : (folder + "/").toStdString();
    return import;
  }

  static TRunStatus RunToEnd(TAnalysisSession& session, const TImportChoices& import,
                             const TFitSettings& settings) {
    QSignalSpy ended(&session, &TAnalysisSession::RunEnded);
    session.StartRun(import, settings, {}, {});
    if (!ended.wait(60000)) qFatal("the run did not end");
    return ended.constFirst().constFirst().value<TRunStatus>();
  }

  // Starts a long run and cancels it once its workers fit.
  static TRunStatus CancelWhileFitting(TAnalysisSession& session, const TImportChoices& import) {
    QSignalSpy ended(&session, &TAnalysisSession::RunEnded);
    QSignalSpy progress(&session, &TAnalysisSession::RunProgress);
    session.StartRun(import, Long(), {}, {});
    if (!session.Running()) qFatal("no run");
    const bool fitting = QTest::qWaitFor(
        [&] { return !progress.isEmpty() && progress.constLast().at(1).toString() == "Fitting models..."; },
        20000);
    if (!fitting) qFatal("the run never fitted");
    session.Cancel();
    if (!ended.wait(60000)) qFatal("the cancelled run did not end");
    return ended.constFirst().constFirst().value<TRunStatus>();
  }

 private slots:
  void runsIsCancelledAndRunsAgain() {
    TAnalysisSession session;
    session.WorkerCount = 2;
    const TImportChoices import = LoadTwoSamples(session);

    // The first run cancelled: nothing to give back.
    QCOMPARE(CancelWhileFitting(session, import), TRunStatus::Interrupted);
    QVERIFY(!session.EarlierResultsKept());
    QVERIFY(session.Analysis().FitResults.empty());
    QVERIFY(!session.ResultsUnsaved());

    QCOMPARE(RunToEnd(session, import, Quick()), TRunStatus::Completed);
    const TAnalysis& a = session.Analysis();
    QCOMPARE(a.FitResults.size(), std::size_t(1));
    QVERIFY(!std::isnan(a.SelectedNoiseLevel));
    QVERIFY(session.ResultsUnsaved());
    QCOMPARE(session.ShownAssembly().ChartItems.size(), std::size_t(1));
    const double level = a.SelectedNoiseLevel;
    const int noiseRows = a.NoiseLevelTable.Rows;
    const TFiltrationOutcome filtered = session.Filter(TFiltrationMethod::RemoveLow, {});
    QVERIFY(filtered.Done);
    const int filteredRows = a.FilteredTable.Rows;

    // A re-run cancelled leaves every result of the one before in place.
    QCOMPARE(CancelWhileFitting(session, import), TRunStatus::Interrupted);
    QVERIFY(session.EarlierResultsKept());
    QCOMPARE(session.LastRunStatus(), TRunStatus::Interrupted);
    QCOMPARE(a.FitResults.size(), std::size_t(1));
    QCOMPARE(a.SelectedNoiseLevel, level);
    QCOMPARE(a.NoiseLevelTable.Rows, noiseRows);
    QCOMPARE(a.FilteredTable.Rows, filteredRows);
    QCOMPARE(a.Settings.KMax, Quick().KMax);
    QVERIFY(session.ResultsUnsaved());
    QCOMPARE(session.ShownAssembly().ChartItems.size(), std::size_t(1));
    // ... and they are still worked on as before.
    QCOMPARE(session.SelectAgain({}, {}).Level, level);
    QVERIFY(session.Filter(TFiltrationMethod::RemoveLow, {}).Done);
    QCOMPARE(a.FilteredTable.Rows, filteredRows);

    // Run again with the same seed: the same level.
    QCOMPARE(RunToEnd(session, import, Quick()), TRunStatus::Completed);
    QVERIFY(!session.EarlierResultsKept());
    QCOMPARE(a.SelectedNoiseLevel, level);
    // The filtered table belonged to the run before.
    QCOMPARE(a.FilteredTable.Rows, 0);
  }

  // Stopped without waiting for its end (closing, a new analysis), a re-run
  // gives the results back as well; nothing is reported afterwards.
  void stoppedReRunGivesTheResultsBack() {
    TAnalysisSession session;
    const TImportChoices import = LoadTwoSamples(session);
    QCOMPARE(RunToEnd(session, import, Quick()), TRunStatus::Completed);
    const double level = session.Analysis().SelectedNoiseLevel;
    QSignalSpy ended(&session, &TAnalysisSession::RunEnded);
    session.StartRun(import, Long(), {}, {});
    QVERIFY(session.Running());
    session.Stop();
    QVERIFY(!session.Running());
    QCOMPARE(session.LastRunStatus(), TRunStatus::Interrupted);
    QCOMPARE(session.Analysis().SelectedNoiseLevel, level);
    QCoreApplication::processEvents();
    QVERIFY(ended.isEmpty());
  }

  // Columns that no longer parse refuse the run; the results go with the
  // columns they came from.
  void aRefusedRunDropsTheResults() {
    TAnalysisSession session;
    const TImportChoices import = LoadTwoSamples(session);
    QCOMPARE(RunToEnd(session, import, Quick()), TRunStatus::Completed);
    TGridTable& table = session.Analysis().ImportedTable;
    table.Data.SetCell(3, 1, "abc");
    QCOMPARE(RunToEnd(session, import, Quick()), TRunStatus::NotStarted);
    QVERIFY(!session.Refusal().Ok);
    QCOMPARE(session.Refusal().BadRow, 3);
    QVERIFY(!session.EarlierResultsKept());
    QVERIFY(session.Analysis().FitResults.empty());
    QVERIFY(!session.ResultsUnsaved());
  }

  // "Save" of the question before results are dropped: the tables as
  // automatic saving names them, all or none, then the figures.
  void savesTheResultsItHolds() {
    QTemporaryDir folder;
    TAnalysisSession session;
    const TImportChoices import = LoadTwoSamples(session, folder.path());
    QCOMPARE(RunToEnd(session, import, Quick()), TRunStatus::Completed);
    QVERIFY(session.Filter(TFiltrationMethod::RemoveLow, {}).Done);
    QVERIFY(session.ResultsUnsaved());
    QSignalSpy figures(&session, &TAnalysisSession::FiguresWritten);
    QCOMPARE(session.SaveResults({}), QString());
    QVERIFY(!session.ResultsUnsaved());
    QVERIFY(figures.wait(30000));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files),
             (QStringList{"two (Average signal).emf", "two [Decompositions table].txt",
                          "two [Filtered Data].txt", "two [Noise level table].txt"}));

    // A folder that cannot be written keeps the results unsaved, and says why.
    QCOMPARE(RunToEnd(session, import, Quick()), TRunStatus::Completed);
    QVERIFY(session.ResultsUnsaved());
    session.Analysis().Settings.OutputFolder = "/nonexistent-folder/";
    const QString error = session.SaveResults({});
    QVERIFY2(error.contains("nonexistent-folder"), qPrintable(error));
    QVERIFY(session.ResultsUnsaved());
  }
};

QTEST_MAIN(AnalysisSessionTest)
#include "AnalysisSessionTest.moc"
