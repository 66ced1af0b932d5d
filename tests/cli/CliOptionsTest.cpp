/*
 * Checks how a quillon-cli argument list turns into settings, a refusal, or a help or version
 * action. Most tests go through Parse, and an accepted list is compared as a whole TCliSettings
 * value with the defaults plus the case's changes, so a setting that moves unasked fails as well.
 * Refused lists are matched by a fragment of the error text. The settings-file tests first write a
 * file into a temporary folder and then hand its path to --settings. Exit statuses and printed
 * text are checked through RunCliWith, and the help text is held against OptionNames and
 * SummaryChoices so that they cannot drift apart.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CliOptions.h"
#include "CliTestSupport.h"
#include "PipeWatchdog.h"
#include "ProgramVersion.h"
#include "core/AnalysisLog.h"
#include "core/Choices.h"
#include "settings/SettingsFile.h"

namespace quillon::cli {
namespace {

// Goes both to the parser and to DefaultCliSettings, so the expected and the parsed thread counts
// agree unless a case changes them. The cases set 1 and 2, so a 3 left in the result shows that an
// option or a file value was not applied.
constexpr int DefaultThreads = 3;

// Puts the program name in front as argv[0], so callers list only what follows it. The pointers
// borrow the strings in args, which live until the call returns. No null pointer follows the last
// argument, unlike in main's argv, so the count is the parser's only bound.
TParsedArguments Parse(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"quillon-cli"};
  for (const auto& arg : args) argv.push_back(arg.c_str());
  return ParseCliArguments(static_cast<int>(argv.size()), argv.data(), DefaultThreads);
}

TEST(CliOptions, DefaultsWithOnlyAFile) {
  const auto parsed = Parse({"table.txt"});
  // Stops here when the list is refused, because the settings would mean nothing then, and prints
  // the parser's own reason.
  ASSERT_EQ(parsed.Action, TParsedArguments::TAction::Run) << parsed.Error;
  const TCliSettings& s = parsed.Settings;
  EXPECT_EQ(s.InputFile, "table.txt");
  EXPECT_FALSE(s.Filter);
  EXPECT_FALSE(s.Scale);
  EXPECT_FALSE(s.Columns);
  EXPECT_FALSE(s.Annotation);
  EXPECT_FALSE(s.Name);
  EXPECT_FALSE(s.OutDir);
  EXPECT_EQ(s.Fit.InitialConditions, 10);
  EXPECT_EQ(s.Fit.KMin, 2);
  EXPECT_EQ(s.Fit.KMax, 8);
  // The setting holds a position in a list, not the exponent: further down, --precision 2 gives
  // item 0 and --precision 9 gives item 7. The position is converted back so that the check reads
  // as the user would type it.
  EXPECT_EQ(PrecisionExponentOf(s.Fit.PrecisionItem), 5);
  EXPECT_EQ(s.Fit.MaxIterations, 5000);
  EXPECT_FALSE(s.Fit.ZeroComponent);
  EXPECT_TRUE(s.Fit.AutoSave);
  EXPECT_FALSE(s.Fit.Seed);
  EXPECT_EQ(s.Noise.Method, TNoiseMethod::KMeans);
  // -1 stands for no index given. It cannot be asked for, since --manual-index -1 is among the
  // refusals.
  EXPECT_EQ(s.Noise.ManualIndex, -1);
  EXPECT_EQ(s.Noise.Filtration, TFiltrationMethod::RemoveLow);
  EXPECT_FALSE(s.Filtration.TTest);
  // The level is kept as text, so its spelling matters to the comparison. A case below gives
  // 0.0500 and still expects this same text.
  EXPECT_EQ(s.Filtration.SigLevelText, "0.05");
  EXPECT_FALSE(s.Filtration.MultipleTesting);
  EXPECT_FALSE(s.Filtration.Seed);
  EXPECT_EQ(s.Threads, DefaultThreads);
  EXPECT_EQ(s.Decimal, TDecimalSymbol::Dot);
  EXPECT_FALSE(s.Json);
}

// An option list and the settings it gives: the defaults with the case's changes.
struct TValidCase {
  std::vector<std::string> Args;
  // A plain function pointer, so the lambdas cannot capture anything. The argument arrives with
  // the defaults and the input file filled in and is edited in place.
  void (*Expect)(TCliSettings& s);
};

// An empty lambda says that the options end up at the defaults: --scale=linear followed by
// --scale=auto leaves the scale unset again, because the later value replaces the earlier one.
TEST(CliOptions, OptionListsGiveTheirSettings) {
  const std::vector<TValidCase> cases = {
      {{"--filter", "V", "t.txt"}, [](TCliSettings& s) { s.Filter = TFilterType::Variance; }},
      {{"--filter=LV", "t.txt"}, [](TCliSettings& s) { s.Filter = TFilterType::LogVariance; }},
      {{"t.txt", "--filter", "IS"}, [](TCliSettings& s) { s.Filter = TFilterType::IndividualSample; }},
      // --summary is the name, --filter its former one; the last given wins.
      {{"--summary", "C", "t.txt"}, [](TCliSettings& s) { s.Filter = TFilterType::Counts; }},
      {{"--filter", "V", "--summary=C", "--prior-count", "0.5", "t.txt"},
       [](TCliSettings& s) {
         s.Filter = TFilterType::Counts;
         // Accepted because the summary that finally stands is C. Without C the refusals below
         // expect "--prior-count needs --summary C", so the check has to look at the last summary
         // given, not at the first.
         s.Fit.PriorCount = 0.5;
       }},
      {{"--summary", "C", "--filter", "S", "t.txt"}, [](TCliSettings& s) { s.Filter = TFilterType::Signal; }},
      {{"--scale", "log", "t.txt"}, [](TCliSettings& s) { s.Scale = TScale::Logarithmic; }},
      {{"--scale=linear", "--scale=auto", "t.txt"}, [](TCliSettings&) {}},
      {{"--columns", "S1,3,name with blank", "t.txt"},
       [](TCliSettings& s) {
         // Only commas split the list. Blanks inside a name stay, and 3 is kept as text, since
         // whether it is a name or a position depends on the table's headers.
         s.Columns = std::vector<std::string>{"S1", "3", "name with blank"};
       }},
      {{"--annotation=none", "t.txt"}, [](TCliSettings& s) { s.Annotation = "none"; }},
      {{"--init", "1", "--kmin", "3", "--kmax", "3", "t.txt"},
       [](TCliSettings& s) {
         // The lowest number of starts, 1, together with an equal minimum and maximum: a range of
         // one component count is valid, while a minimum of 5 over a maximum of 4 is refused.
         s.Fit.InitialConditions = 1;
         s.Fit.KMin = 3;
         s.Fit.KMax = 3;
       }},
      {{"--init=1000", "--kmin=1", "--kmax=10", "--precision=9", "--iterations=100", "t.txt"},
       [](TCliSettings& s) {
         // These sit on the edges of their ranges. The refusals hold the neighbours just outside:
         // 1001 starts, a minimum of 0, a maximum of 11, precision 10 and 99 iterations.
         s.Fit.InitialConditions = 1000;
         s.Fit.KMin = 1;
         s.Fit.KMax = 10;
         s.Fit.PrecisionItem = 7;
         s.Fit.MaxIterations = 100;
       }},
      {{"--precision", "2", "--iterations", "10000", "--zero", "t.txt"},
       [](TCliSettings& s) {
         // The opposite edges of the same two ranges: precision 2 is the first item, with 1
         // refused, and 10000 iterations are the most, with 10001 refused.
         s.Fit.PrecisionItem = 0;
         s.Fit.MaxIterations = 10000;
         s.Fit.ZeroComponent = true;
       }},
      {{"--min-support", "0", "--filter", "IS", "--min-samples", "3", "--strict", "t.txt"},
       [](TCliSettings& s) {
         // Zero is a valid support, unlike for --min-samples, whose range starts at 1.
         s.Fit.MinSupport = 0;
         s.Filter = TFilterType::IndividualSample;
         s.Filtration.MinSamples = 3;
         s.Strict = true;
       }},
      // Counted samples with the filter left to the table's column count.
      {{"--min-samples=2", "t.txt"}, [](TCliSettings& s) { s.Filtration.MinSamples = 2; }},
      {{"--method", "top3", "t.txt"}, [](TCliSettings& s) { s.Noise.Method = TNoiseMethod::Top3; }},
      {{"--method=first", "t.txt"}, [](TCliSettings& s) { s.Noise.Method = TNoiseMethod::First; }},
      {{"--method", "manual", "--manual-index", "4", "t.txt"},
       [](TCliSettings& s) {
         // Both settings change together because the index is tied to this method: --manual-index
         // without --method manual is refused.
         s.Noise.Method = TNoiseMethod::Manual;
         s.Noise.ManualIndex = 4;
       }},
      {{"--filtration", "high", "t.txt"},
       [](TCliSettings& s) { s.Noise.Filtration = TFiltrationMethod::RemoveHigh; }},
      {{"--filtration=mark", "t.txt"},
       [](TCliSettings& s) { s.Noise.Filtration = TFiltrationMethod::AddColumn; }},
      {{"--ttest", "--alpha", "0.001", "--qvalues", "t.txt"},
       [](TCliSettings& s) {
         // --alpha and --qvalues are accepted only along with --ttest, so a case that uses either
         // must switch the test on too.
         s.Filtration.TTest = true;
         s.Filtration.MultipleTesting = true;
         s.Filtration.SigLevelText = "0.001";
       }},
      // A comma is read as the decimal separator too; the text handed on has a point.
      {{"--ttest", "--alpha=0,2", "--filter", "IS", "t.txt"},
       [](TCliSettings& s) {
         s.Filtration.TTest = true;
         s.Filtration.SigLevelText = "0.2";
         s.Filter = TFilterType::IndividualSample;
       }},
      {{"--ttest", "--alpha", "0.0500", "t.txt"}, [](TCliSettings& s) { s.Filtration.TTest = true; }},
      {{"--ttest", "--filtration", "mark", "t.txt"},
       [](TCliSettings& s) {
         // Marking rows goes with the t-test, while removing the high ones does not: --ttest with
         // --filtration high is refused.
         s.Filtration.TTest = true;
         s.Noise.Filtration = TFiltrationMethod::AddColumn;
       }},
      // The seed makes both the fits and the q-values reproducible.
      {{"--threads", "1", "--seed", "18446744073709551615", "t.txt"},
       [](TCliSettings& s) {
         s.Threads = 1;
         // One option fills two settings. The value is the largest unsigned 64-bit number, 2^64 -
         // 1, and the refusals try the next one up, which must be reported instead of wrapping
         // round to 0.
         s.Fit.Seed = s.Filtration.Seed = 18446744073709551615ULL;
       }},
      {{"--name", "exp 1", "--out", "results", "--decimal", "comma", "--json", "t.txt"},
       [](TCliSettings& s) {
         s.Name = "exp 1";
         s.OutDir = "results";
         s.Decimal = TDecimalSymbol::Comma;
         s.Json = true;
       }},
      {{"--", "--odd-name.txt"}, [](TCliSettings& s) { s.InputFile = "--odd-name.txt"; }},
      {{"--name", "piped", "-"},
       [](TCliSettings& s) {
         // A lone dash is taken as the input instead of an unknown option. It needs --name beside
         // it; the refusals show the dash alone being turned down with a message that names
         // --name.
         s.InputFile = "-";
         s.Name = "piped";
       }},
      {{"--ttest", "--alpha", "1e-3", "t.txt"},
       [](TCliSettings& s) {
         s.Filtration.TTest = true;
         // The exponent form is rewritten as a plain decimal, so 1e-3 and 0.001 give equal
         // settings.
         s.Filtration.SigLevelText = "0.001";
       }},
      {{"--columns", "2-9,S1", "t.txt"},
       [](TCliSettings& s) {
         // The range stays a single entry at this stage; the parser splits at commas and does not
         // expand 2-9.
         s.Columns = std::vector<std::string>{"2-9", "S1"};
       }},
      {{"--header", "no", "--missing=skip", "t.txt"},
       [](TCliSettings& s) {
         s.Header = THeaderMode::Data;
         s.Missing = TMissingValues::Skip;
       }},
      {{"--header=yes", "--header", "auto", "t.txt"}, [](TCliSettings&) {}},
      {{"--stability", "20", "--stability-table", "t.txt"},
       [](TCliSettings& s) {
         // The table option depends on the number before it: --stability-table without --stability
         // is refused.
         s.Stability = 20;
         s.StabilityTable = true;
       }},
      // The figures' looks; points take a comma too, "none" removes the title.
      {{"--label-decimals", "0", "--legend", "off", "--figure-title", "none", "--font-size", "7,5",
        "--line-width", "0.25", "--mark-all", "t.txt"},
       [](TCliSettings& s) {
         s.LabelDecimals = 0;
         s.Legend = false;
         s.FigureTitle = "";
         s.FontSize = 7.5;
         s.LineWidth = 0.25;
         s.MarkAll = true;
       }},
      {{"--figure-title", "Liver, day 3", "--legend=on", "--font-size=25", "--line-width=5", "t.txt"},
       [](TCliSettings& s) {
         // The comma belongs to the title here, whereas --columns would split at it. The font size
         // of 25 is the top of its range.
         s.FigureTitle = "Liver, day 3";
         s.Legend = true;
         s.FontSize = 25;
         s.LineWidth = 5;
       }},
      {{"--stability", "8", "--stability-band", "off", "--figures", "svg", "--figures-overview", "t.txt"},
       [](TCliSettings& s) {
         s.Stability = 8;
         // Switching the band off is accepted only together with --stability, and the overview
         // likewise needs figures: with --figures none it is refused.
         s.StabilityBand = false;
         s.Figures = TFigureKind::Svg;
         s.FiguresOverview = true;
       }},
  };
  for (const auto& c : cases) {
    std::string joined;
    // The joined arguments become the trace, so a failure inside the loop shows which case it
    // belongs to.
    for (const auto& a : c.Args) joined += a + " ";
    SCOPED_TRACE(joined);
    const auto parsed = Parse(c.Args);
    ASSERT_EQ(parsed.Action, TParsedArguments::TAction::Run) << parsed.Error;
    // Built afresh for every case, so that changes made by one lambda cannot leak into the next.
    TCliSettings expected = DefaultCliSettings(DefaultThreads);
    // Set before the lambda runs, so that cases with another input, such as the dash or
    // --odd-name.txt, can overwrite it.
    expected.InputFile = "t.txt";
    c.Expect(expected);
    // Compares all that the type's equality covers, not just the settings the case names. This
    // catches an option with a side effect. The values are not printed on failure; the trace above
    // tells the case.
    EXPECT_TRUE(parsed.Settings == expected);
  }
}

struct TRefusalCase {
  std::vector<std::string> Args;
  std::string Named;  // the error must name this
};

TEST(CliOptions, RefusalsNameTheOption) {
  // Each fragment is searched for within the error. A bare option name only checks that the right
  // option is blamed, while a longer fragment also fixes the range or the wording. The alpha cases
  // cover both open ends, 0 and 1, and spellings that C's number parsing would take, such as inf,
  // nan and 0x1p-3. The control character cases expect the escaped form, a backslash and an n for
  // a line break, which keeps the message itself on one line.
  const std::vector<TRefusalCase> cases = {
      {{}, "missing FILE"},
      {{"--json"}, "missing FILE"},
      {{"a.txt", "b.txt"}, "only one FILE"},
      {{"--bogus", "t.txt"}, "--bogus"},
      {{"--bogus=1", "t.txt"}, "--bogus"},
      {{"-x", "t.txt"}, "-x"},
      {{"--in", "3", "t.txt"}, "--in"},  // no abbreviations
      {{"t.txt", "--init"}, "--init"},   // missing value at the end
      {{"--name", "--json", "t.txt"}, "--name"},
      {{"--zero=yes", "t.txt"}, "--zero"},
      {{"--filter", "X", "t.txt"}, "--filter"},
      {{"--summary", "c", "t.txt"}, "--summary: expected one of S, V, LV, IS, C, got 'c'"},
      {{"--summary", "C", "--prior-count", "0", "t.txt"},
       "--prior-count: expected a number from 0.01 to 1000"},
      {{"--summary", "C", "--prior-count", "2x", "t.txt"}, "--prior-count"},
      {{"--prior-count", "1", "t.txt"}, "--prior-count needs --summary C"},
      {{"--summary", "C", "--ttest", "t.txt"}, "t-test filtering exists only for the summaries S and IS"},
      {{"--filter", "s", "t.txt"}, "--filter"},
      {{"--scale", "logarithmic", "t.txt"}, "--scale"},
      {{"--columns", "", "t.txt"}, "--columns"},
      {{"--columns", "a,,b", "t.txt"}, "--columns"},
      {{"--annotation=", "t.txt"}, "--annotation"},
      {{"--init", "0", "t.txt"}, "--init"},
      {{"--init", "1001", "t.txt"}, "--init"},
      {{"--init", "2.5", "t.txt"}, "--init"},
      {{"--init", "+5", "t.txt"}, "--init"},
      {{"--init", "ten", "t.txt"}, "--init"},
      {{"--kmin", "0", "t.txt"}, "--kmin"},
      {{"--kmax", "11", "t.txt"}, "--kmax"},
      {{"--kmin", "5", "--kmax", "4", "t.txt"}, "--kmin"},
      {{"--kmin", "9", "t.txt"}, "--kmax"},  // above the default maximum 8
      {{"--precision", "1", "t.txt"}, "--precision"},
      {{"--precision", "10", "t.txt"}, "--precision"},
      {{"--iterations", "99", "t.txt"}, "--iterations"},
      {{"--iterations", "10001", "t.txt"}, "--iterations"},
      {{"--method", "median", "t.txt"}, "--method"},
      {{"--manual-index", "1", "t.txt"}, "--manual-index"},
      {{"--method", "manual", "--manual-index", "-1", "t.txt"}, "--manual-index"},
      {{"--filtration", "remove", "t.txt"}, "--filtration"},
      {{"--alpha", "0.05", "t.txt"}, "--alpha"},
      {{"--ttest", "--alpha", "0", "t.txt"}, "--alpha"},
      {{"--ttest", "--alpha", "1", "t.txt"}, "--alpha"},
      {{"--ttest", "--alpha", "1e3", "t.txt"}, "--alpha"},
      {{"--ttest", "--alpha", "inf", "t.txt"}, "--alpha"},
      {{"--ttest", "--alpha", "0x1p-3", "t.txt"}, "--alpha"},
      {{"-"}, "--name"},
      {{"--header", "maybe", "t.txt"}, "--header"},
      {{"--missing", "drop", "t.txt"}, "--missing"},
      {{"--ttest", "--alpha", "nan", "t.txt"}, "--alpha"},
      {{"--qvalues", "t.txt"}, "--qvalues"},
      {{"--ttest", "--filter", "V", "t.txt"}, "--ttest"},
      {{"--filter", "LV", "--ttest", "t.txt"}, "--ttest"},
      {{"--ttest", "--filtration", "high", "t.txt"}, "--ttest"},
      {{"--threads", "0", "t.txt"}, "--threads"},
      {{"--threads", "1025", "t.txt"}, "--threads"},
      {{"--seed", "-1", "t.txt"}, "--seed"},
      {{"--seed", "18446744073709551616", "t.txt"}, "--seed"},
      {{"--name", "  ", "t.txt"}, "--name"},
      {{"--name", "a/b", "t.txt"}, "--name"},
      // Result file names with a line break or another control character
      // break the scripts that list them.
      {{"--name", "two\nlines", "t.txt"},
       "must not hold a line break, a tab or another control character, "
       "got 'two\\nlines'"},
      {{"--name", "ends\r", "t.txt"}, "got 'ends\\r'"},
      {{"--name", "a\tb", "t.txt"}, "got 'a\\tb'"},
      {{"--name", "bell\x07", "t.txt"}, "got 'bell\\x07'"},
      {{"--name", "del\x7f", "t.txt"}, "got 'del\\x7f'"},
      {{"--threads", "99999999999", "t.txt"}, "--threads: expected a whole number from 1 to"},
      {{"--out=", "t.txt"}, "--out"},
      {{"--decimal", "point", "t.txt"}, "--decimal"},
      {{"--settings", "s.xml", "t.txt"}, "--settings"},
      {{"--stability", "1", "t.txt"}, "--stability"},
      {{"--stability", "1001", "t.txt"}, "--stability"},
      {{"--stability-table", "t.txt"}, "--stability"},
      {{"--label-decimals", "11", "t.txt"}, "--label-decimals"},
      {{"--label-decimals", "-1", "t.txt"}, "--label-decimals"},
      {{"--font-size", "5.9", "t.txt"}, "--font-size: expected points from 6 to 25"},
      {{"--font-size", "nan", "t.txt"}, "--font-size"},
      {{"--line-width", "0", "t.txt"}, "--line-width"},
      {{"--line-width", "5.5", "t.txt"}, "--line-width"},
      {{"--legend", "yes", "t.txt"}, "--legend"},
      {{"--figure-title", "two\nlines", "t.txt"}, "--figure-title"},
      {{"--stability-band", "on", "t.txt"}, "--stability-band needs --stability"},
      {{"--figures", "none", "--figures-overview", "t.txt"}, "--figures-overview needs --figures"},
      {{"--min-support", "-1", "t.txt"}, "--min-support: expected a whole number from 0 to"},
      {{"--min-samples", "0", "t.txt"}, "--min-samples: expected a whole number from 1 to"},
      {{"--filter", "S", "--min-samples", "2", "t.txt"}, "--min-samples counts individual samples"},
      {{"--filter", "IS", "--ttest", "--min-samples", "2", "t.txt"}, "--min-samples applies to the classic"},
      {{"--strict=yes", "t.txt"}, "--strict"},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& a : c.Args) joined += a + " ";
    SCOPED_TRACE(joined);
    const auto parsed = Parse(c.Args);
    // Not an assertion that ends the test, so the message is still checked and the remaining cases
    // still run.
    EXPECT_EQ(parsed.Action, TParsedArguments::TAction::Refuse);
    EXPECT_NE(parsed.Error.find(c.Named), std::string::npos) << parsed.Error;
  }
}

// A desktop settings file whose values all differ from the defaults.
// initialConditions replaces the text of InnitialCond.
std::string WriteSettingsFile(const test::TTempFolder& folder, const std::string& initialConditions = "3") {
  TStoredSettings stored = DefaultStoredSettings(1);
  stored.WorkerCount = 2;
  stored.DecimSym = 1;
  // Stored on purpose although it must have no effect: fromFile in the next test sets no filter,
  // so a parser that took it over would fail the comparison.
  stored.FilterType = 2;
  stored.InitialConditions = 3;
  stored.KMin = 3;
  stored.KMax = 4;
  stored.PrecisionItem = 0;
  stored.Iterations = 700;
  stored.ZeroComp = true;
  stored.NoiseMethodCode = NoiseCodeFirst;
  stored.FilterTestCode = FilterTestTTest;
  // A list position again, not a level; it has to be read back as the text 0.001.
  stored.SigLevelItem = 3;
  stored.MultiTest = true;
  stored.MinSupport = 4;
  stored.MinSamples = 3;
  TRecordingLog log;
  const std::string path = folder.File("QuillonSettings.xml");
  // ASSERT_TRUE would not compile here, because it returns without a value and this function
  // returns a string.
  EXPECT_TRUE(SaveSettings(path, stored, log));
  std::string text = quillon::test::ReadBytes(path);
  // Must match what SaveSettings writes byte for byte, including the blank before the slash, and
  // the 3 must match InitialConditions above. If it is not found, the replace below throws
  // std::out_of_range. The element is spelled as the stored format has it.
  const std::string written = "<InnitialCond Value=\"3\" />";
  // The text is edited after saving because the stored field is a number and could not hold a
  // value like abc. With the default argument the element is replaced by itself.
  text.replace(text.find(written), written.size(), "<InnitialCond Value=\"" + initialConditions + "\" />");
  return folder.Write("QuillonSettings.xml", text);
}

// Three layers are at work: built-in defaults, then the file, then the options. The thread count
// shows all of them: 3 by default, 2 from the file, and 1 once --threads 1 is given.
TEST(CliOptions, SettingsFileGivesDefaultsThatOptionsOverride) {
  test::TTempFolder folder;
  const std::string file = WriteSettingsFile(folder);
  struct TCase {
    std::vector<std::string> Args;
    void (*Expect)(TCliSettings& s);
  };
  // What the stored codes must become, for example decimal symbol 1 a comma and precision item 0
  // unchanged. It touches only what the file supplies, so anything else stays at the built-in
  // default.
  auto fromFile = [](TCliSettings& s) {
    s.Threads = 2;
    s.Decimal = TDecimalSymbol::Comma;
    s.Fit.InitialConditions = 3;
    s.Fit.KMin = 3;
    s.Fit.KMax = 4;
    s.Fit.PrecisionItem = 0;
    s.Fit.MaxIterations = 700;
    s.Fit.ZeroComponent = true;
    s.Noise.Method = TNoiseMethod::First;
    s.Filtration.TTest = true;
    s.Filtration.MultipleTesting = true;
    s.Filtration.SigLevelText = "0.001";
    s.Fit.MinSupport = 4;
    // Stands beside the t-test here without a refusal, although typing --filter IS --ttest
    // --min-samples 2 is refused. Conflicts between stored values are therefore not treated like
    // conflicts between options.
    s.Filtration.MinSamples = 3;
  };
  const std::vector<TCase> cases = {
      {{"--settings", file, "t.txt"}, [](TCliSettings&) {}},
      // Options win wherever they stand; the stored summarization is not used.
      {{"--init", "5", "--settings=" + file, "--threads", "1", "t.txt"},
       [](TCliSettings& s) {
         // --init stands before --settings and still wins, 5 over the stored 3, so the file's
         // values must not be laid over options already read.
         s.Fit.InitialConditions = 5;
         s.Threads = 1;
       }},
      {{"--settings", file, "--filter", "V", "t.txt"},
       [](TCliSettings& s) {
         s.Filter = TFilterType::Variance;
         // A stored t-test gives way when an option does not go with it, whereas a typed --ttest
         // with --filter V is refused. The q-values go with the test, but the stored level 0.001
         // stays.
         s.Filtration.TTest = s.Filtration.MultipleTesting = false;
       }},
      {{"--settings", file, "--filtration", "high", "t.txt"},
       [](TCliSettings& s) {
         s.Noise.Filtration = TFiltrationMethod::RemoveHigh;
         // The same yielding for the filtration: removing high values excludes the t-test, so the
         // stored test is dropped and the option stands.
         s.Filtration.TTest = s.Filtration.MultipleTesting = false;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args[0] + " " + c.Args[1]);
    const auto parsed = Parse(c.Args);
    ASSERT_EQ(parsed.Action, TParsedArguments::TAction::Run) << parsed.Error;
    TCliSettings expected = DefaultCliSettings(DefaultThreads);
    expected.InputFile = "t.txt";
    // The order mirrors the precedence under test: file values over defaults, then the case's
    // options over both. Swapped, the file would undo the options.
    fromFile(expected);
    c.Expect(expected);
    EXPECT_EQ(parsed.Settings, expected);
  }
}

TEST(CliOptions, SettingsFilesThatCannotGiveDefaultsAreRefused) {
  test::TTempFolder folder;
  // Well-formed XML with a single unusable value, so the refusal has to come from reading the
  // number and must name the element.
  const std::string bad = WriteSettingsFile(folder, "abc");
  const std::string notXml = folder.Write("notes.xml", "Style=1\n");
  // Made of digits only but too large for a 32-bit int, so it must be reported as out of range and
  // not as something that is no number.
  const std::string hugeCpuNr = folder.Write(
      "huge.xml",
      "<?xml version=\"1.0\"?><Program><Analysis><CpuNr Value=\"99999999999\"/></Analysis></Program>");
  // Opening a named pipe for reading normally blocks until somebody opens it for writing, and
  // nobody does here. The parser has to find out what kind of file it is before it reads.
  const std::string fifo = folder.File("pipe.xml");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Each entry pairs an argument list with a piece of the expected message. The directory and the
  // pipe both exist, so a mere check for existence would not refuse them. Giving --settings twice
  // is refused even when both name the same file.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--settings", bad, "t.txt"}, "ModelFitPar/InnitialCond is not a number"},
      {{"--settings", hugeCpuNr, "t.txt"}, "the value of Analysis/CpuNr is out of range"},
      {{"--settings", fifo, "t.txt"},
       "--settings: cannot read '" + fifo + "': Is a pipe, not a regular file"},
      {{"--settings", folder.Str(), "t.txt"}, "': Is a directory"},
      {{"--settings", notXml, "t.txt"}, "is not a settings file"},
      {{"--settings", folder.File("none.xml"), "t.txt"}, "--settings: cannot read"},
      {{"--settings", notXml, "--settings", notXml, "t.txt"}, "only one settings file"},
      // An earlier refusal still comes first.
      {{"--init", "0", "--settings", bad, "t.txt"}, "--init"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(message);
    // Declared outside the lambda so that the result outlives it.
    TParsedArguments parsed;
    // The time limit turns a parser stuck on the pipe into a failed check instead of a test run
    // that never ends. It is applied to every case, though only one of them names the pipe.
    EXPECT_TRUE(quillon::test::FinishesWithin(fifo, std::chrono::seconds(20), [&] { parsed = Parse(args); }));
    EXPECT_EQ(parsed.Action, TParsedArguments::TAction::Refuse);
    EXPECT_NE(parsed.Error.find(message), std::string::npos) << parsed.Error;
  }
  // The help is reached although the list names an unusable file, so that file's error must not
  // take the place of the help.
  EXPECT_EQ(Parse({"--help", "--settings", bad, "t.txt"}).Action, TParsedArguments::TAction::Help);
}

// Arguments count from left to right, and the first one that settles the outcome decides. Neither
// --help nor --version needs a FILE, whose absence is otherwise refused.
TEST(CliOptions, HelpAndVersionActWhereTheyStand) {
  EXPECT_EQ(Parse({"--help"}).Action, TParsedArguments::TAction::Help);
  EXPECT_EQ(Parse({"t.txt", "--init", "5", "--version"}).Action, TParsedArguments::TAction::Version);
  // A refusal met before --help still wins; --help before a bad argument shows the help.
  EXPECT_EQ(Parse({"--init", "0", "--help"}).Action, TParsedArguments::TAction::Refuse);
  EXPECT_EQ(Parse({"--help", "--init", "0"}).Action, TParsedArguments::TAction::Help);
}

TEST(CliOptions, RefusalThroughTheCommandLineExitsWithUsageStatus) {
  const auto result = test::RunCliWith({"--kmax", "12", "t.txt"});
  EXPECT_EQ(result.Status, ExitUsage);
  // The refusal goes to the error stream alone, so a script that captures the output does not
  // mistake a message for results.
  EXPECT_EQ(result.Out, "");
  EXPECT_NE(result.Err.find("quillon-cli: --kmax"), std::string::npos) << result.Err;
  EXPECT_NE(result.Err.find("--help"), std::string::npos) << result.Err;
}

TEST(CliOptions, HelpListsEveryOptionOnItsOwnLine) {
  const auto result = test::RunCliWith({"--help"});
  EXPECT_EQ(result.Status, ExitOk);
  EXPECT_EQ(result.Err, "");
  // Searching backwards from position 0 can match only at the very start, so this tests a prefix.
  EXPECT_EQ(result.Out.rfind("Usage: quillon-cli [options] FILE\n", 0), 0u) << result.Out;
  for (const auto& name : OptionNames()) {
    SCOPED_TRACE(name);
    // Counts the lines that begin with two blanks, the option and another blank. The closing blank
    // keeps --figures from matching the line of --figures-overview. Both a missing and a doubled
    // entry fail.
    int lines = 0;
    std::istringstream text(result.Out);
    for (std::string line; std::getline(text, line);)
      if (line.rfind("  --" + name + " ", 0) == 0) ++lines;
    EXPECT_EQ(lines, 1);
  }
  // The exit statuses, each once: "Exit status: 0 ...; 1 ...;\n2 ...".
  const std::size_t statusText = result.Out.find("Exit status: ");
  ASSERT_NE(statusText, std::string::npos);
  // A multiset keeps repeats, so a status listed twice in the help is noticed; a set would hide
  // it.
  std::multiset<int> statuses;
  // 13 is the length of "Exit status: ", so reading starts at the first number.
  std::istringstream entries(result.Out.substr(statusText + 13));
  // Splits at semicolons and then at line breaks, skipping blank pieces. std::stoi takes the
  // leading number and ignores the words after it, but throws if a piece starts with anything
  // else. The statuses must therefore be the last thing in the help, and a description must not
  // run on to a second line or hold a semicolon.
  for (std::string entry; std::getline(entries, entry, ';');)
    for (std::istringstream line(entry); std::getline(line, entry);)
      if (entry.find_first_not_of(' ') != std::string::npos) statuses.insert(std::stoi(entry));
  // A new exit status has to be added both here and to the help text.
  EXPECT_EQ(statuses,
            (std::multiset<int>{ExitOk, ExitWriteFailed, ExitUsage, ExitBadInput, ExitFitFailed,
                                ExitNoNoiseLevel, ExitFlagged, ExitInterrupted, ExitTerminated, ExitHangUp}));
}

// Every summarisation of the library's table is one the command line takes
// by its keyword, under both names, and one its help offers.
TEST(CliOptions, SummariesAreTheChoicesTable) {
  const std::string help = UsageText();
  // Collects the keywords in table order with bars between them, in the form S|V|LV, for the check
  // against the help after the loop.
  std::string offered;
  for (const TSummaryChoice& choice : SummaryChoices()) {
    const std::string keyword(choice.Keyword);
    SCOPED_TRACE(keyword);
    offered += (offered.empty() ? "" : "|") + keyword;
    for (const char* option : {"--summary", "--filter"}) {
      const auto parsed = Parse({option, keyword, "t.txt"});
      ASSERT_EQ(parsed.Action, TParsedArguments::TAction::Run) << parsed.Error;
      EXPECT_EQ(parsed.Settings.Filter, choice.Type);
    }
    // The way back: the type must turn into the same keyword that selected it.
    EXPECT_EQ(FilterOptionText(choice.Type), keyword);
    EXPECT_NE(help.find(keyword + " " + std::string(choice.HelpName)), std::string::npos);
  }
  // The blanks on both sides make this a check of the whole list, so a keyword too many, one
  // missing or another order in the help fails. It comes after the loop because offered is
  // complete only then.
  EXPECT_NE(help.find("  --summary " + offered + " "), std::string::npos) << help;
  EXPECT_NE(help.find("  --filter " + offered + " "), std::string::npos) << help;
}

TEST(CliOptions, VersionPrintsTheProgramVersion) {
  const auto result = test::RunCliWith({"--version"});
  EXPECT_EQ(result.Status, ExitOk);
  // Compares the whole output, so an extra line or a missing line break fails too.
  EXPECT_EQ(result.Out, std::string("quillon-cli ") + QUILLON_VERSION + "\n");
}

}  // namespace
}  // namespace quillon::cli
