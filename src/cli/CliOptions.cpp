/*
 * Turns the arguments of quillon-cli into settings for a run, a request for help or the version,
 * or a refusal with its message. Each argument that names an option is looked up in one table,
 * whose row holds a small function that reads the value and stores it in the settings. A settings
 * file is read first so that typed options overwrite it, and checks that concern several options
 * wait until the last argument has been read. Refusals travel as exceptions inside the parser and
 * leave it as a plain result. The keyword lists are used in both directions, to read a value and
 * to give its spelling back.
 */
#include "CliOptions.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/Choices.h"
#include "core/NumberText.h"
#include "core/SettingRanges.h"
#include "fitting/FitData.h"
#include "settings/SettingsFile.h"
#include "table/TableExport.h"

namespace quillon::cli {

namespace {

// One spelling of an option value and what it stands for. ParseKeyword searches such a list by
// Text, KeywordOf by Value, so a new choice needs one entry to work both ways.
template <typename TEnum>
struct TKeyword {
  // Must view a string literal: KeywordOf hands out its data() as a C string and relies on the
  // null character that ends a literal.
  std::string_view Text;
  TEnum Value;
};

// Has no entry for auto, because that choice is the absence of a value. The --scale row handles it
// before it searches this list.
constexpr std::array<TKeyword<TScale>, 2> ScaleKeywords{
    {{"linear", TScale::Linear}, {"log", TScale::Logarithmic}}};
constexpr std::array<TKeyword<TNoiseMethod>, 4> MethodKeywords{{{"kmeans", TNoiseMethod::KMeans},
                                                                {"top3", TNoiseMethod::Top3},
                                                                {"first", TNoiseMethod::First},
                                                                {"manual", TNoiseMethod::Manual}}};
constexpr std::array<TKeyword<TFiltrationMethod>, 3> FiltrationKeywords{
    {{"low", TFiltrationMethod::RemoveLow},
     {"high", TFiltrationMethod::RemoveHigh},
     {"mark", TFiltrationMethod::AddColumn}}};
constexpr std::array<TKeyword<TFigureKind>, 5> FigureKeywords{{{"emf", TFigureKind::Emf},
                                                               {"svg", TFigureKind::Svg},
                                                               {"pdf", TFigureKind::Pdf},
                                                               {"png", TFigureKind::Png},
                                                               {"none", TFigureKind::None}}};
constexpr std::array<TKeyword<TFigureStyle>, 2> FigureStyleKeywords{
    {{"screen", TFigureStyle::Screen}, {"paper", TFigureStyle::Paper}}};
// The value type need not be an enumeration; with bool the same parser reads the on and off
// switches.
constexpr std::array<TKeyword<bool>, 2> OnOffKeywords{{{"on", true}, {"off", false}}};
constexpr std::array<TKeyword<TDecimalSymbol>, 2> DecimalKeywords{
    {{"dot", TDecimalSymbol::Dot}, {"comma", TDecimalSymbol::Comma}}};
constexpr std::array<TKeyword<THeaderMode>, 3> HeaderKeywords{
    {{"auto", THeaderMode::Automatic}, {"yes", THeaderMode::Names}, {"no", THeaderMode::Data}}};
constexpr std::array<TKeyword<TMissingValues>, 2> MissingKeywords{
    {{"fail", TMissingValues::Fail}, {"skip", TMissingValues::Skip}}};

// The way back from a value to its keyword. A value that the list lacks gives an empty string, so
// callers get a valid pointer in every case.
template <typename TEnum, std::size_t N>
const char* KeywordOf(const std::array<TKeyword<TEnum>, N>& keywords, TEnum value) {
  for (const auto& keyword : keywords)
    if (keyword.Value == value) return keyword.Text.data();
  return "";
}

// Thrown wherever an argument is turned down and caught in ParseCliArguments, which copies the
// message into its result. It does not derive from std::exception, so a handler for that type
// would not catch it; a helper that throws it must run inside that function's try block.
class TRefusal {
 public:
  // The message is the finished sentence for the user and names the option itself, since the
  // catching side adds nothing to it.
  explicit TRefusal(std::string message) : Message(std::move(message)) {}
  std::string Message;
};

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// Compares whole words with their case, so "Dot" does not match "dot". The list of allowed words
// grows during the search and is complete just when nothing matched: --decimal=point gives
// "--decimal: expected one of dot, comma, got 'point'".
template <typename TEnum, std::size_t N>
TEnum ParseKeyword(std::string_view option, std::string_view value,
                   const std::array<TKeyword<TEnum>, N>& keywords) {
  std::string allowed;
  for (const auto& keyword : keywords) {
    if (keyword.Text == value) return keyword.Value;
    if (!allowed.empty()) allowed += ", ";
    allowed += keyword.Text;
  }
  throw TRefusal("--" + std::string(option) + ": expected one of " + allowed + ", got " + Quoted(value));
}

// Reads a decimal whole number that must fill the whole value and lie within the range, both ends
// included. "12x", " 12" and "+12" are refused, as from_chars skips no blanks and takes no plus
// sign.
int ParseInt(std::string_view option, std::string_view value, const TIntSettingRange& range) {
  const int lo = range.Min, hi = range.Max;
  long long number = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
  // A failed from_chars leaves number at 0, which may lie within the range, so the error code has
  // to be tested as well. The end test catches text left over after the digits.
  if (value.empty() || ec != std::errc() || end != value.data() + value.size() || number < lo || number > hi)
    throw TRefusal("--" + std::string(option) + ": expected a whole number from " + std::to_string(lo) +
                   " to " + std::to_string(hi) + ", got " + Quoted(value));
  // Loses nothing, because number has just been found to lie between two int values.
  return static_cast<int>(number);
}

// "800x500", "800x500px", "8.5x6cm", "3.5x2.5in": two positive numbers with
// a point, and a unit (pixels when none is given).
TFigureSize ParseFigureSize(std::string_view value) {
  // Builds the exception and leaves the throwing to the caller. It quotes value, not rest, so the
  // user sees the text as typed with its unit.
  const auto refuse = [&] {
    return TRefusal(
        "--figure-size: expected WIDTHxHEIGHT in px, cm or in (800x500, 8.5x6cm, 3.5x2.5in), got " +
        Quoted(value));
  };
  TFigureSize size;
  std::string_view rest = value;
  // The unit comes off before the split at 'x', so the 'x' of "px" cannot pass for the separator:
  // "800px" shrinks to "800" and is refused for having none.
  for (const auto& [suffix, unit] :
       {std::pair{"px", TSizeUnit::Px}, std::pair{"cm", TSizeUnit::Cm}, std::pair{"in", TSizeUnit::In}})
    if (rest.ends_with(suffix)) {
      size.Unit = unit;
      // Two characters fit every suffix in the list; a unit of another length would need its own
      // count.
      rest.remove_suffix(2);
      // One unit at most is taken off. "8x6cmpx" loses "px", and the "cm" that remains then makes
      // the height unreadable.
      break;
    }
  // The split is at the first 'x'. In "8x6x4" the height becomes "6x4", which number refuses
  // because text is left over.
  const std::size_t x = rest.find('x');
  if (x == std::string_view::npos) throw refuse();
  // from_chars reads a point in every locale and also accepts "inf" and "nan", hence the tests
  // after it. Writing !(parsed > 0) instead of parsed <= 0 turns down a NaN too, for which both
  // comparisons are false.
  const auto number = [&](std::string_view text) {
    double parsed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !(parsed > 0) ||
        !std::isfinite(parsed))
      throw refuse();
    return parsed;
  };
  // Whether the chart fits into this size is not judged here: that also depends on --dpi, which
  // may come later on the command line. CheckCombination does it at the end.
  size.Width = number(rest.substr(0, x));
  size.Height = number(rest.substr(x + 1));
  return size;
}

// sizeGiven: --figure-size was given; else the default size in pixels
// shrinks on paper as --dpi grows, and --dpi is what made it too small.
void RefuseFigureSize(const TFigureSize& size, int dpi, bool sizeGiven) {
  // CheckFigureSize gives the verdict; the cases below pick the option that the user should change
  // and name it in the message.
  switch (CheckFigureSize(size, dpi)) {
    case TFigureSizeCheck::Fits:
      return;
    // For the default size the message also gives the least side in pixels at this resolution.
    // Adding the divisor less one before the whole-number division rounds up, as (7 + 3 - 1) / 3
    // gives 3 and not 2, so the figure named is not below the minimum.
    case TFigureSizeCheck::TooSmall:
      if (!sizeGiven && size.Unit == TSizeUnit::Px)
        throw TRefusal("--dpi: at " + std::to_string(dpi) + " dpi the default figure size of " +
                       std::to_string(std::lround(size.Width)) + "x" +
                       std::to_string(std::lround(size.Height)) +
                       " pixels is too small on paper to hold the chart; each side needs at least 2.7 cm (" +
                       std::to_string((MinFigureSide * dpi + FigureLayoutDpi - 1) / FigureLayoutDpi) +
                       " pixels at " + std::to_string(dpi) + " dpi): give --figure-size in cm or in as well");
      throw TRefusal("--figure-size: too small to hold the chart; each side needs at least 2.7 cm (" +
                     std::to_string(MinFigureSide) + " pixels at 96 dpi)");
    case TFigureSizeCheck::TooLarge:
      throw TRefusal("--figure-size: larger than about a metre (" + std::to_string(MaxFigureSide) +
                     " pixels at 96 dpi) on a side");
    // Here the length on paper has passed and the pixel count is the obstacle, so the message
    // points at --dpi and not at the size.
    case TFigureSizeCheck::TooManyPixels:
      throw TRefusal("--dpi: a figure of this size would be wider or higher than " +
                     std::to_string(MaxFigurePixels) + " pixels");
  }
}

// A length in points: a number with a point or a comma within range.
double ParsePoints(std::string_view option, std::string_view value, const TPointRange& range) {
  // Works on a copy so that the message can still quote the value as typed. Every comma becomes a
  // point: "1,5" reads as 1.5, while "1,000.5" turns into "1.000.5" and is refused for the text
  // after the second point.
  std::string text(value);
  std::replace(text.begin(), text.end(), ',', '.');
  double points = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), points);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !range.Contains(points)) {
    // A stream prints the limits in short form, 0.25 and not the 0.250000 that std::to_string
    // would give.
    std::ostringstream expected;
    expected << "--" << option << ": expected points from " << range.Min << " to " << range.Max << ", got "
             << Quoted(value);
    throw TRefusal(expected.str());
  }
  return points;
}

// Covers the full range of 64 bits. For an unsigned type from_chars takes no minus sign, so "-1"
// is refused and does not wrap around, and 18446744073709551616, one past the largest value, comes
// back as an error.
std::uint64_t ParseSeed(std::string_view value) {
  std::uint64_t number = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (value.empty() || ec != std::errc() || end != value.data() + value.size())
    throw TRefusal("--seed: expected a whole number from 0 to 18446744073709551615, got " + Quoted(value));
  return number;
}

// Any number strictly between 0 and 1, written with a point or a comma. The
// text handed on is the shortest fixed-point form with a point, which the
// filtration's parser reads in every locale and its log line shows.
std::string ParseAlpha(std::string_view value) {
  std::string text(value);
  for (char& c : text)
    if (c == ',') c = '.';
  // The comma has been replaced by now, so "0,05" and "0.05" give the same number.
  double alpha = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), alpha);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
      !SignificanceLevelRange.Contains(alpha))
    throw TRefusal("--alpha: expected a number above 0 and below 1 (such as 0.1, 0.05, 0.01 or 1e-3), got " +
                   Quoted(value));
  // Large enough for the smallest double in fixed form, which takes 326 characters: "0.", 323
  // zeros and one digit. That is why the error code of to_chars is not looked at below.
  std::array<char, 400> buffer{};
  const auto written =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), alpha, std::chars_format::fixed);
  // The user's own spelling is dropped here: "1e-3" and ",001" both end as "0.001". The buffer has
  // no null character written by to_chars, so the length comes from written.ptr.
  return std::string(buffer.data(), written.ptr);
}

// Splits at commas and leaves each item as text; whether it is a name, a position or a range is
// not decided here. Blanks around an item stay part of it, and a column name that holds a comma
// cannot be given by name.
std::vector<std::string> ParseColumnList(std::string_view value) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (true) {
    // For "A,2-4" the first comma is at 1 and the item is "A"; the search resumes at 2, finds no
    // comma, and the rest, "2-4", becomes the last item.
    const std::size_t comma = value.find(',', start);
    const std::string_view item =
        value.substr(start, comma == std::string_view::npos ? comma : comma - start);
    // Refuses "", "A,,B" and "A," alike. In the last case start equals the length of the text,
    // which substr still allows and answers with an empty view.
    if (item.empty()) throw TRefusal("--columns: empty column name in " + Quoted(value));
    items.emplace_back(item);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return items;
}

// True for empty text as well, since there is then no character that could differ from a blank.
bool IsBlank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos;
}

// Declared ahead because the two types refer to each other: the function takes a row of the table,
// and the row stores the function.
struct TOptionSpec;
using TApply = void (*)(const TOptionSpec& option, std::string_view value, TCliSettings& settings);

// One row of the option table. The parser uses Name to find it, Value to decide whether an
// argument belongs to it, and Apply to store the result; UsageText prints Name, Value and Help.
struct TOptionSpec {
  std::string_view Name;   // without the leading "--"
  std::string_view Value;  // placeholder of the value; empty for a switch
  // One line of --help; {min}, {max} and {default} stand for Range's figures,
  // {level} for the default significance level.
  std::string_view Help;
  // A plain function pointer, so the lambdas in the table cannot capture anything. They get the
  // row itself as an argument to reach its name and range.
  TApply Apply;  // nullptr for --help and --version, which act at once
  // Needed by every row whose function calls IntOf or whose help line uses {min}, {max} or
  // {default}. Rows without limits in whole numbers leave it null.
  const TIntSettingRange* Range = nullptr;
};

// The row must have a Range, as the pointer is followed without a test.
int IntOf(const TOptionSpec& option, std::string_view value) {
  return ParseInt(option.Name, value, *option.Range);
}

// Serves both --summary and --filter. The name for the message comes from the row, so the user
// reads the option that was typed.
TFilterType ParseSummary(const TOptionSpec& option, std::string_view value) {
  if (const std::optional<TFilterType> type = SummaryOfKeyword(value)) return *type;
  throw TRefusal("--" + std::string(option.Name) + ": expected one of " + SummaryKeywordList(", ") +
                 ", got " + Quoted(value));
}

// Takes a point and no comma, unlike ParsePoints and ParseAlpha: reading "0,5" stops behind the 0,
// and the text left over makes it a refusal.
double ParsePriorCount(const TOptionSpec& option, std::string_view value) {
  double number = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (value.empty() || ec != std::errc() || end != value.data() + value.size() ||
      !PriorCountRange.Contains(number))
    throw TRefusal("--" + std::string(option.Name) + ": expected a number from " +
                   ShortestText(PriorCountRange.Min) + " to " + ShortestText(PriorCountRange.Max) + ", got " +
                   Quoted(value));
  return number;
}

// "signal mean (log) S, variance V, ..." for the help line.
std::string SummaryHelp() {
  std::string help;
  for (const TSummaryChoice& choice : SummaryChoices())
    help += (help.empty() ? "" : ", ") + std::string(choice.Keyword) + " " + std::string(choice.HelpName);
  return help;
}

// The option table drives both the parser and --help, so every option has
// exactly one help line, and a new option is one more row.
const std::array OptionTable{
    TOptionSpec{
        "summary", "{summaries}",
        "how each row becomes the fitted value: {summary help} (default: IS for one data column, else "
        "S)",
        [](const TOptionSpec& o, std::string_view v, TCliSettings& s) { s.Filter = ParseSummary(o, v); }},
    TOptionSpec{
        "filter", "{summaries}", "the former name of --summary",
        [](const TOptionSpec& o, std::string_view v, TCliSettings& s) { s.Filter = ParseSummary(o, v); }},
    TOptionSpec{
        "prior-count", "P",
        "with --summary C: count added to every count, scaled to its column's library size, {pmin} to "
        "{pmax} (default: {pdefault})",
        [](const TOptionSpec& o, std::string_view v, TCliSettings& s) {
          s.Fit.PriorCount = ParsePriorCount(o, v);
        }},
    TOptionSpec{"scale", "auto|linear|log", "measurement scale (default: auto, detected from the values)",
                [](const TOptionSpec&, std::string_view v, TCliSettings& s) {
                  // Clearing the stored scale lets a later --scale auto undo an earlier --scale
                  // log. The words are compared here, ahead of ParseKeyword, because that
                  // function's message would leave auto out of the allowed ones.
                  if (v == "auto")
                    s.Scale.reset();
                  else if (v == "linear" || v == "log")
                    s.Scale = ParseKeyword("scale", v, ScaleKeywords);
                  else
                    throw TRefusal("--scale: expected one of auto, linear, log, got " + Quoted(v));
                }},
    TOptionSpec{
        "columns", "LIST", "data columns, names or 1-based positions or ranges (2-9), comma-separated",
        [](const TOptionSpec&, std::string_view v, TCliSettings& s) { s.Columns = ParseColumnList(v); }},
    TOptionSpec{"header", "auto|yes|no",
                "whether the first line holds the column names (default: auto, names unless a cell looks "
                "like a number)",
                [](const TOptionSpec& o, std::string_view v, TCliSettings& s) {
                  s.Header = ParseKeyword(o.Name, v, HeaderKeywords);
                }},
    TOptionSpec{"missing", "fail|skip",
                "empty, NA or NaN cells in data columns: stop, or leave their rows out of the fitting and "
                "keep them unjudged (default: fail)",
                [](const TOptionSpec& o, std::string_view v, TCliSettings& s) {
                  s.Missing = ParseKeyword(o.Name, v, MissingKeywords);
                }},
    TOptionSpec{"annotation", "COLUMN|none", "annotation column, name or 1-based position",
                [](const TOptionSpec&, std::string_view v, TCliSettings& s) {
                  // Reached by "--annotation=", where the value is present but empty. The word
                  // none passes and is stored as it stands, like a column name.
                  if (v.empty())
                    throw TRefusal("--annotation: expected a column name, a 1-based position or none");
                  s.Annotation = std::string(v);
                }},
    TOptionSpec{"init", "N", "initial conditions per component count, {min} to {max} (default: {default})",
                [](const TOptionSpec& o, std::string_view v, TCliSettings& s) {
                  s.Fit.InitialConditions = IntOf(o, v);
                },
                &InitialConditionsRange},
    TOptionSpec{"kmin", "N", "smallest number of components, {min} to {max} (default: {default})",
                [](const TOptionSpec& o, std::string_view v, TCliSettings& s) { s.Fit.KMin = IntOf(o, v); },
                &KMinRange},
    TOptionSpec{"kmax", "N", "largest number of components, {min} to {max} (default: {default})",
                [](const TOptionSpec& o, std::string_view v, TCliSettings& s) { s.Fit.KMax = IntOf(o, v); },
                &KMaxRange},
    TOptionSpec{"precision", "N",
                "EM stops below a change of 1e-N, N from {min} to {max} (default: {default})",
                [](const TOptionSpec& o, std::string_view v, TCliSettings& s) {
                  // The user gives the exponent N, but the fit settings hold an item, the same
                  // form that ApplySettingsFile copies, so the number has to be converted.
                  s.Fit.PrecisionItem = PrecisionItemOf(IntOf(o, v));
                },
                &PrecisionExponentRange},
    TOptionSpec{
        "iterations", "N", "maximum EM iterations, {min} to {max} (default: {default})",
        [](const TOptionSpec& o, std::string_view v, TCliSettings& s) { s.Fit.MaxIterations = IntOf(o, v); },
        &MaxIterationsRange},
    TOptionSpec{"zero", "", "force one component to be placed in zero",
                [](const TOptionSpec&, std::string_view, TCliSettings& s) { s.Fit.ZeroComponent = true; }},
    TOptionSpec{
        "min-support", "N",
        "a model with a component holding fewer than N rows is not chosen (0: any model), {min} to "
        "{max} (default: {default})",
        [](const TOptionSpec& o, std::string_view v, TCliSettings& s) { s.Fit.MinSupport = IntOf(o, v); },
        &MinSupportRange},
    TOptionSpec{"method", "kmeans|top3|first|manual", "noise level selection (default: kmeans)",
                [](const TOptionSpec& o, std::string_view v, TCliSettings& s) {
                  s.Noise.Method = ParseKeyword(o.Name, v, MethodKeywords);
                }},
    TOptionSpec{
        "manual-index", "N", "with --method manual: 0-based intersection point (default: {default})",
        [](const TOptionSpec& o, std::string_view v, TCliSettings& s) { s.Noise.ManualIndex = IntOf(o, v); },
        &ManualIndexRange},
    TOptionSpec{"filtration", "low|high|mark",
                "remove low or high rows, or mark them in a new column (default: low)",
                [](const TOptionSpec& o, std::string_view v, TCliSettings& s) {
                  s.Noise.Filtration = ParseKeyword(o.Name, v, FiltrationKeywords);
                }},
    TOptionSpec{"min-samples", "K",
                "with --filter IS: keep a row when at least K of its samples are above the level (below it "
                "with --filtration high), {min} to {max} (default: {default})",
                [](const TOptionSpec& o, std::string_view v, TCliSettings& s) {
                  s.Filtration.MinSamples = IntOf(o, v);
                },
                &MinSamplesRange},
    TOptionSpec{"ttest", "", "t-test filtering instead of classic (filters S and IS)",
                [](const TOptionSpec&, std::string_view, TCliSettings& s) { s.Filtration.TTest = true; }},
    TOptionSpec{"alpha", "A", "significance level of --ttest, above 0 and below 1 (default: {level})",
                [](const TOptionSpec&, std::string_view v, TCliSettings& s) {
                  // Kept as text and not as a number, in the normalised form that ParseAlpha
                  // returns.
                  s.Filtration.SigLevelText = ParseAlpha(v);
                }},
    TOptionSpec{
        "qvalues", "", "with --ttest: multiple testing correction by q-values",
        [](const TOptionSpec&, std::string_view, TCliSettings& s) { s.Filtration.MultipleTesting = true; }},
    TOptionSpec{"threads", "N", "worker threads, {min} to {max} (default: number of processors)",
                [](const TOptionSpec& o, std::string_view v, TCliSettings& s) { s.Threads = IntOf(o, v); },
                &ThreadsRange},
    TOptionSpec{"seed", "N", "seed of the random starts, 0 to 2^64-1, for a reproducible run",
                [](const TOptionSpec&, std::string_view v, TCliSettings& s) {
                  // The fitting and the filtration have separate seeds. Both get the same number,
                  // for with one of them left at its default a part of the run would not follow
                  // --seed.
                  s.Fit.Seed = s.Filtration.Seed = ParseSeed(v);
                }},
    TOptionSpec{"name", "NAME",
                "analysis name that begins the result file names (default: FILE's name without .tsv, .txt, "
                ".csv, .gz; needed for FILE -)",
                [](const TOptionSpec&, std::string_view v, TCliSettings& s) {
                  // A name of blanks alone counts as empty. Blanks around other characters pass
                  // and stay in the name.
                  if (IsBlank(v)) throw TRefusal("--name: the analysis name must not be empty");
                  if (v.find('/') != std::string_view::npos)
                    throw TRefusal(
                        "--name: the analysis name begins file names and must not contain '/', got " +
                        Quoted(v));
                  // The message shows the name through VisibleText, as a raw line break or tab in
                  // it would spoil the line it is printed on.
                  if (HoldsControlCharacter(v))
                    throw TRefusal(
                        "--name: the analysis name begins file names and must not hold a line break, a tab "
                        "or another control character, got " +
                        Quoted(VisibleText(v)));
                  s.Name = std::string(v);
                }},
    TOptionSpec{"out", "DIR", "folder of the result files, created if missing (default: FILE's folder)",
                [](const TOptionSpec&, std::string_view v, TCliSettings& s) {
                  // Catches "--out=". Whether the folder exists or can be created is not looked at
                  // while parsing.
                  if (v.empty()) throw TRefusal("--out: expected a folder");
                  s.OutDir = std::string(v);
                }},
    TOptionSpec{"decimal", "dot|comma", "decimal symbol of the saved tables (default: dot)",
                [](const TOptionSpec& o, std::string_view v, TCliSettings& s) {
                  s.Decimal = ParseKeyword(o.Name, v, DecimalKeywords);
                }},
    TOptionSpec{"figures", "emf|svg|pdf|png|none",
                "one chart figure per sample next to the tables (default: emf where figures can be drawn)",
                [](const TOptionSpec& o, std::string_view v, TCliSettings& s) {
                  s.Figures = ParseKeyword(o.Name, v, FigureKeywords);
                }},
    TOptionSpec{"figure-style", "screen|paper",
                "look of the figures: screen (dark, as in the desktop program) or paper (white, black text, "
                "noise components dashed) (default: screen)",
                [](const TOptionSpec& o, std::string_view v, TCliSettings& s) {
                  s.FigureStyle = ParseKeyword(o.Name, v, FigureStyleKeywords);
                }},
    TOptionSpec{
        "figure-size", "WxH",
        "size of the figures in px, cm or in, e.g. 8.5x6cm or 3.5x2.5in; px counts pixels at --dpi (default: "
        "800x500px)",
        [](const TOptionSpec&, std::string_view v, TCliSettings& s) { s.FigureSize = ParseFigureSize(v); }},
    TOptionSpec{"figure-title", "TEXT|none",
                "title over each figure instead of the sample and its component count; none for no title",
                [](const TOptionSpec&, std::string_view v, TCliSettings& s) {
                  if (HoldsControlCharacter(v))
                    throw TRefusal("--figure-title: expected one line of text, got " +
                                   Quoted(VisibleText(v)));
                  // Both none and an empty value store an empty title, which asks for a figure
                  // without one. It differs from leaving the option out, where the sample and its
                  // component count are shown.
                  s.FigureTitle = v == "none" ? std::string() : std::string(v);
                }},
    TOptionSpec{"legend", "on|off",
                "legend of the noise, signal, mixture and level lines under each figure (default: on in the "
                "paper look, off in the screen look)",
                [](const TOptionSpec& o, std::string_view v, TCliSettings& s) {
                  s.Legend = ParseKeyword(o.Name, v, OnOffKeywords);
                }},
    TOptionSpec{
        "label-decimals", "N",
        "decimals of the level labels in the figures, {min} to {max} (default: {default} in the paper "
        "look, 5 in the screen look)",
        [](const TOptionSpec& o, std::string_view v, TCliSettings& s) { s.LabelDecimals = IntOf(o, v); },
        &LabelDecimalsRange},
    TOptionSpec{"font-size", "PT",
                "size of the figures' text in points, 6 to 25 (default: 8; the title is 2 points larger)",
                [](const TOptionSpec& o, std::string_view v, TCliSettings& s) {
                  // Range holds limits in whole numbers, so this row and --line-width cannot use
                  // the {min} and {max} fields. Their help lines spell the figures out and must be
                  // changed by hand along with FigureFontRange and FigureLineRange.
                  s.FontSize = ParsePoints(o.Name, v, FigureFontRange);
                }},
    TOptionSpec{"line-width", "PT",
                "width of the figures' curves and level lines in points, 0.25 to 5 (default: 1.5)",
                [](const TOptionSpec& o, std::string_view v, TCliSettings& s) {
                  s.LineWidth = ParsePoints(o.Name, v, FigureLineRange);
                }},
    TOptionSpec{"mark-all", "",
                "mark every intersection in the figures instead of the noise level alone; the chosen level "
                "is drawn solid, its label bold",
                [](const TOptionSpec&, std::string_view, TCliSettings& s) { s.MarkAll = true; }},
    TOptionSpec{"stability-band", "on|off",
                "with --stability: the band of the levels the seeds gave behind the figures' marker "
                "(default: on)",
                [](const TOptionSpec& o, std::string_view v, TCliSettings& s) {
                  s.StabilityBand = ParseKeyword(o.Name, v, OnOffKeywords);
                }},
    TOptionSpec{"figures-overview", "",
                "also one figure of every sample's panel on shared axes, NAME [Overview] in the format of "
                "--figures",
                [](const TOptionSpec&, std::string_view, TCliSettings& s) { s.FiguresOverview = true; }},
    TOptionSpec{"dpi", "N",
                "resolution of the figures in dots per inch, {min} to {max}: the pixels of a PNG, the size "
                "of a px size (default: {default})",
                [](const TOptionSpec& o, std::string_view v, TCliSettings& s) { s.Dpi = IntOf(o, v); },
                &FigureDpiRange},
    // Read before every other option (see ParseCliArguments); here it only
    // takes its value.
    TOptionSpec{"settings", "FILE",
                "take defaults from the desktop program's settings file; other options win",
                [](const TOptionSpec&, std::string_view, TCliSettings&) {}},
    TOptionSpec{"stability", "N",
                "repeat the fitting and level selection with N seeds derived from --seed and report how "
                "stable each method's level is, {min} to {max} (such as {default})",
                [](const TOptionSpec& o, std::string_view v, TCliSettings& s) { s.Stability = IntOf(o, v); },
                &StabilitySeedsRange},
    TOptionSpec{
        "stability-table", "",
        "with --stability: also write NAME [Stability table].txt, each row with how many seeds keep it",
        [](const TOptionSpec&, std::string_view, TCliSettings& s) { s.StabilityTable = true; }},
    TOptionSpec{"json", "", "print a JSON summary of the analysis on stdout",
                [](const TOptionSpec&, std::string_view, TCliSettings& s) { s.Json = true; }},
    TOptionSpec{"strict", "",
                "exit with status 6 when the noise level keeps no row or every row (the results are written)",
                [](const TOptionSpec&, std::string_view, TCliSettings& s) { s.Strict = true; }},
    TOptionSpec{"help", "", "show this help and exit", nullptr},
    TOptionSpec{"version", "", "show the version and exit", nullptr},
};

// Compares full names, so an abbreviation such as "iter" is not found. The pointer leads into the
// constant table and stays valid for the whole run of the parser; null means that there is no such
// option.
const TOptionSpec* FindOption(std::string_view name) {
  for (const auto& entry : OptionTable)
    if (entry.Name == name) return &entry;
  return nullptr;
}

// An option's help line or value placeholder with the figures and lists it
// names put in.
std::string Expanded(std::string_view pattern, const TOptionSpec& option) {
  std::string text(pattern);
  // Accepts a whole number or text, chosen at compile time. Any other number type would not turn
  // into a string as meant, which is why the prior count's limits come in through ShortestText.
  const auto put = [&text](std::string_view field, const auto& value) {
    std::string replacement;
    if constexpr (std::is_same_v<std::decay_t<decltype(value)>, int>)
      replacement = std::to_string(value);
    else
      replacement = std::string(value);
    // Each search starts again at the front of the text, so a replacement must not contain the
    // field it replaces, or the loop would not end.
    for (std::size_t at = text.find(field); at != std::string::npos; at = text.find(field))
      text.replace(at, field.size(), replacement);
  };
  // These fields do not depend on the row and are filled in for every option, before the return
  // for rows without a Range.
  put("{level}", SignificanceLevelRange.DefaultText);
  put("{summaries}", SummaryKeywordList("|"));
  put("{summary help}", SummaryHelp());
  put("{pmin}", ShortestText(PriorCountRange.Min));
  put("{pmax}", ShortestText(PriorCountRange.Max));
  put("{pdefault}", ShortestText(PriorCountRange.Default));
  // Without a Range the fields {min}, {max} and {default} would stay in the printed text as they
  // are, so such a row must not use them.
  if (option.Range == nullptr) return text;
  put("{min}", option.Range->Min);
  put("{max}", option.Range->Max);
  put("{default}", option.Range->Default);
  return text;
}

using TGiven = std::vector<std::string_view>;

// Tells an option that was typed from a value that is a default or comes from the settings file.
// Names are the table's, without dashes, and a misspelt one here just reads as not given. --filter
// and --summary count as two names, so checks on the summary look at the stored value instead.
bool WasGiven(const TGiven& given, std::string_view name) {
  return std::find(given.begin(), given.end(), name) != given.end();
}

// Refusals that concern several options together.
void CheckCombination(const TCliSettings& s, const TGiven& given) {
  // Comes after all options have been read, so --dpi and --figure-size may stand in either order.
  RefuseFigureSize(s.FigureSize, s.Dpi, WasGiven(given, "figure-size"));
  // Compares the final values, wherever each came from. A lone --kmin can therefore clash with a
  // default or stored maximum, and the message then shows a --kmax that was not typed. Equal
  // values pass and leave one component count to fit.
  if (s.Fit.KMin > s.Fit.KMax)
    throw TRefusal("--kmin " + std::to_string(s.Fit.KMin) + " is greater than --kmax " +
                   std::to_string(s.Fit.KMax));
  // The index has a default, so its value alone cannot show that the user asked for it; the list
  // of given options can.
  if (WasGiven(given, "manual-index") && s.Noise.Method != TNoiseMethod::Manual)
    throw TRefusal("--manual-index needs --method manual");
  // A settings file alone cannot cause this refusal: ApplySettingsFile turns q-values on just
  // together with the t-test, and YieldFileTTest turns both off together.
  if (s.Filtration.MultipleTesting && !s.Filtration.TTest) throw TRefusal("--qvalues needs --ttest");
  if (s.InputFile == "-" && !s.Name)
    throw TRefusal("--name is needed to read the table from standard input ('-'): it names the result files");
  // Asks whether the option was typed, because a settings file may carry a level for the t-test
  // while it selects the classic filtration.
  if (WasGiven(given, "alpha") && !s.Filtration.TTest) throw TRefusal("--alpha needs --ttest");
  // A count of 0 stands for no stability check.
  if (s.StabilityTable && s.Stability == 0) throw TRefusal("--stability-table needs --stability N");
  if (WasGiven(given, "stability-band") && s.Stability == 0)
    throw TRefusal("--stability-band needs --stability N");
  if (s.FiguresOverview && s.Figures == TFigureKind::None)
    throw TRefusal("--figures-overview needs --figures other than none");
  // Only individual samples are counted; a summary is one value per row.
  if (WasGiven(given, "min-samples") && s.Filtration.MinSamples > 1) {
    // With no summary given the check passes, as the choice then depends on the number of data
    // columns, which is not known before the table is read. A count of 1 passes with every
    // summary, and so does a count from the settings file.
    if (s.Filter && *s.Filter != TFilterType::IndividualSample)
      throw TRefusal(
          std::string("--min-samples counts individual samples and needs --summary IS, not --summary ") +
          FilterOptionText(*s.Filter));
    if (s.Filtration.TTest)
      throw TRefusal("--min-samples applies to the classic filtration; --ttest judges each row as a whole");
  }
  // A t-test that came from the settings file has been dropped by now if the summary excludes it,
  // so this refusal meets users who typed --ttest.
  if (s.Filtration.TTest && s.Filter && !TTestFilteringAllowed(*s.Filter))
    throw TRefusal(
        std::string("--ttest: t-test filtering exists only for the summaries S and IS, not --summary ") +
        FilterOptionText(*s.Filter));
  // An empty optional is unequal to every value, so --prior-count is also refused when no summary
  // was named. A prior count from the settings file is not checked.
  if (WasGiven(given, "prior-count") && s.Filter != TFilterType::Counts)
    throw TRefusal("--prior-count needs --summary C");
  // The t-test always judges the left tail: it removes (or marks) the rows
  // whose mean lies significantly below the level and cannot keep the low ones.
  if (s.Filtration.TTest && s.Noise.Filtration == TFiltrationMethod::RemoveHigh)
    throw TRefusal(
        "--ttest removes the rows significantly below the noise level and cannot be combined with "
        "--filtration high");
}

// The value of the one --settings option before "--", if any.
std::optional<std::string> SettingsFileArgument(int argc, const char* const argv[]) {
  // A first pass that looks for this one option and must split arguments as ParseCliArguments
  // does: it stops at "--", takes both forms of writing a value, and does not take a following
  // "--option" for one.
  std::optional<std::string> file;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    std::optional<std::string> value;
    if (arg.substr(0, 11) == "--settings=")
      value = std::string(arg.substr(11));
    else if (arg == "--settings" && i + 1 < argc && std::string_view(argv[i + 1]).substr(0, 2) != "--")
      value = argv[++i];
    // A --settings without a value is passed over in silence; the main pass refuses it when it
    // gets there.
    if (!value) continue;
    // Holds even if both name the same file.
    if (file) throw TRefusal("--settings: only one settings file can be given");
    file = value;
  }
  return file;
}

// The defaults a settings file gives the command line: what the desktop
// program would use for a run. The stored summarization is left out, as the
// wizard too chooses it by the number of data columns; the look, the
// language and the chart's marks have no use here, and the command line
// always saves its tables.
void ApplySettingsFile(const std::string& path, TCliSettings& s) {
  // All refusals below come before the first assignment to s, so a file that is turned down leaves
  // the defaults as they were. The main pass then carries on with them until it reaches
  // --settings.
  const TSettingsLoad load = LoadSettings(path, DefaultStoredSettings(s.Threads));
  if (!load.FileExists)
    throw TRefusal("--settings: cannot read " + Quoted(path) + ": No such file or directory");
  if (!load.Problem.empty()) throw TRefusal("--settings: cannot read " + Quoted(path) + ": " + load.Problem);
  // A value that cannot be used refuses the whole file; the values read before it are not taken
  // over.
  if (!load.StoppedAt.empty()) {
    const std::string value = "--settings: in " + Quoted(path) + " the value of " + load.StoppedAt;
    switch (load.StopReason) {
      case TSettingsStop::OutOfRange:
        throw TRefusal(value + " is out of range");
      case TSettingsStop::NoValue:
        throw TRefusal(value + " is missing (the element has no \"Value\")");
      default:
        throw TRefusal(value + " is not a number");
    }
  }
  if (!load.ReadToEnd) throw TRefusal("--settings: " + Quoted(path) + " is not a settings file");
  const TStoredSettings& v = load.Values;
  // A stored count of 0 means one worker, as in the desktop program.
  s.Threads = std::clamp(v.WorkerCount, ThreadsRange.Min, ThreadsRange.Max);
  // A stored 1 means a comma, and any other number means a point.
  s.Decimal = v.DecimSym == 1 ? TDecimalSymbol::Comma : TDecimalSymbol::Dot;
  s.Fit.InitialConditions = v.InitialConditions;
  s.Fit.KMin = v.KMin;
  s.Fit.KMax = v.KMax;
  s.Fit.PrecisionItem = v.PrecisionItem;
  s.Fit.MaxIterations = v.Iterations;
  s.Fit.ZeroComponent = v.ZeroComp;
  s.Fit.PriorCount = v.PriorCount;
  s.Fit.MinSupport = v.MinSupport;
  s.Filtration.MinSamples = v.MinSamples;
  // A code that matches no method leaves the default in place and is not refused.
  if (const auto method = NoiseMethodOfCode(v.NoiseMethodCode)) s.Noise.Method = *method;
  s.Filtration.TTest = v.FilterTestCode == FilterTestTTest;
  // Tied to the t-test because a file may hold the q-value switch beside the classic filtration.
  // Taken over alone, it would make CheckCombination complain about a --qvalues that nobody typed.
  s.Filtration.MultipleTesting = s.Filtration.TTest && v.MultiTest;
  s.FigureStyle = v.FigureStyle == 1 ? TFigureStyle::Paper : TFigureStyle::Screen;
  // The empty fifth level leaves the default.
  if (const std::string level = SigLevelItemText(v.SigLevelItem); !level.empty())
    s.Filtration.SigLevelText = level;
}

// t-test filtering taken from a settings file gives way to options that
// exclude it, as the desktop program drops it for V and LV at every run.
void YieldFileTTest(TCliSettings& s, const TGiven& given) {
  // A typed --ttest is left alone, so that a conflict with it is reported and not settled in
  // silence.
  if (!s.Filtration.TTest || WasGiven(given, "ttest")) return;
  // With no summary named the t-test stays, since nothing has excluded it yet.
  const bool noTTest = s.Filter && !TTestFilteringAllowed(*s.Filter);
  if (noTTest || s.Noise.Filtration == TFiltrationMethod::RemoveHigh)
    s.Filtration.TTest = s.Filtration.MultipleTesting = false;
}

}  // namespace

// Makes control characters readable for a message: a tab becomes \t, and the byte 0x1b becomes
// \x1b, its upper half giving the digit 1 and its lower half, 11, the digit b. A backslash in the
// text is copied as it is, so the result is meant for reading and cannot be turned back with
// certainty.
std::string VisibleText(std::string_view text) {
  std::string visible;
  for (const char c : text) {
    // Where plain char is signed, bytes from 0x80 on are negative and would pass the test for
    // being below 0x20. As unsigned values they are copied unchanged, which keeps UTF-8 letters
    // whole.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n')
      visible += "\\n";
    else if (c == '\r')
      visible += "\\r";
    else if (c == '\t')
      visible += "\\t";
    else if (byte < 0x20 || byte == 0x7f) {
      const char digits[] = "0123456789abcdef";
      visible += std::string("\\x") + digits[byte >> 4] + digits[byte & 15];
    } else
      visible += c;
  }
  return visible;
}

// In the order of the table and without the leading dashes. Since the names come from the table,
// help, version and the older --filter are among them.
std::vector<std::string> OptionNames() {
  std::vector<std::string> names;
  names.reserve(OptionTable.size());
  for (const auto& entry : OptionTable) names.emplace_back(entry.Name);
  return names;
}

// Returns the view's data() as a C string, so the keywords of the summary choices have to end in a
// null character, as literals do.
const char* FilterOptionText(TFilterType type) { return SummaryChoiceOf(type).Keyword.data(); }
// Gives linear or log; a scale left on auto has no TScale value and must be handled by the caller.
const char* ScaleOptionText(TScale scale) { return KeywordOf(ScaleKeywords, scale); }
const char* MethodOptionText(TNoiseMethod method) { return KeywordOf(MethodKeywords, method); }
const char* FiltrationOptionText(TFiltrationMethod method) { return KeywordOf(FiltrationKeywords, method); }
const char* DecimalOptionText(TDecimalSymbol symbol) { return KeywordOf(DecimalKeywords, symbol); }
const char* HeaderOptionText(THeaderMode mode) { return KeywordOf(HeaderKeywords, mode); }
const char* MissingOptionText(TMissingValues missing) { return KeywordOf(MissingKeywords, missing); }

// Finds the default analysis name: "/data/run.TSV.gz" loses its folder, then ".gz", then ".TSV",
// and leaves "run". Text after the last '/' is all that counts, so a path that ends in '/' gives
// an empty name.
std::string AnalysisNameOfFile(const std::string& file) {
  std::string name = file.substr(file.rfind('/') == std::string::npos ? 0 : file.rfind('/') + 1);
  const auto drop = [&name](std::string_view extension) {
    // A name that is no longer than the extension is kept, so a file called ".tsv" does not end up
    // with an empty name.
    if (name.size() <= extension.size()) return false;
    std::string end = name.substr(name.size() - extension.size());
    // Lowers the case of a copy, so the part of the name that is kept retains its spelling. The
    // lambda takes an unsigned char because tolower is undefined for negative values other than
    // EOF.
    std::transform(end.begin(), end.end(), end.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (end != extension) return false;
    name.resize(name.size() - extension.size());
    return true;
  };
  // Has to come first, as the table's own extension stands in front of ".gz" and is not at the end
  // until that is gone.
  drop(".gz");
  // Stops after one match: "a.csv.txt" becomes "a.csv" and not "a".
  for (const std::string_view extension : {".tsv", ".txt", ".csv"})
    if (drop(extension)) break;
  return name;
}

const char* FigureOptionText(TFigureKind kind) { return KeywordOf(FigureKeywords, kind); }

// None has no format of its own and shares the answer for Emf, so a caller has to test for None
// before asking. With no default label, compilers can warn when a new kind is missing from the
// switch.
TFigureFormat FigureFormatOf(TFigureKind kind) {
  switch (kind) {
    case TFigureKind::Svg:
      return TFigureFormat::Svg;
    case TFigureKind::Pdf:
      return TFigureFormat::Pdf;
    case TFigureKind::Png:
      return TFigureFormat::Png;
    case TFigureKind::Emf:
    case TFigureKind::None:
      break;
  }
  return TFigureFormat::Emf;
}
const char* FigureStyleOptionText(TFigureStyle style) { return KeywordOf(FigureStyleKeywords, style); }

// The thread count is taken as the caller gives it and not checked against ThreadsRange; an
// explicit --threads is.
TCliSettings DefaultCliSettings(int defaultThreads) {
  TCliSettings settings;
  settings.Threads = defaultThreads;
  // The command line always saves its result tables.
  settings.Fit.AutoSave = true;
  return settings;
}

// Reports through Action and lets no TRefusal out. Error is filled in for a refusal. After Help,
// Version or Refuse the settings may hold just the options read up to that point, so they are fit
// for a run only when Action is Run.
TParsedArguments ParseCliArguments(int argc, const char* const argv[], int defaultThreads) {
  TParsedArguments parsed;
  parsed.Settings = DefaultCliSettings(defaultThreads);
  TCliSettings& settings = parsed.Settings;
  // Holds views of the names in the constant option table, not of argv.
  TGiven given;
  std::vector<std::string> files;
  try {
    // A settings file gives defaults, so it is read before the other options
    // wherever it stands. A refusal of it waits until the parse meets it, so
    // that an earlier refusal or --help still comes first.
    std::optional<std::string> settingsRefusal;
    try {
      if (const auto file = SettingsFileArgument(argc, argv)) ApplySettingsFile(*file, settings);
    } catch (const TRefusal& refusal) {
      settingsRefusal = refusal.Message;
    }
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
      const std::string_view arg = argv[i];
      // A lone "-" is shorter than two characters and so counts as FILE, which is how standard
      // input is named. FILE may stand before, between or after the options.
      if (optionsEnded || arg.size() < 2 || arg.substr(0, 1) != "-") {
        files.emplace_back(arg);
        continue;
      }
      // From here on everything is a file name, so a table called "-x.tsv" can be given as "--
      // -x.tsv".
      if (arg == "--") {
        optionsEnded = true;
        continue;
      }
      // There are no short options, so "-h" ends here too.
      if (arg.substr(0, 2) != "--") throw TRefusal("unknown option " + Quoted(arg));
      const std::size_t equals = arg.find('=');
      // In "--kmax=7" the sign is at 6, and 6 - 2 = 4 characters from position 2 give "kmax".
      // Without a sign the length is npos, which takes the rest of the argument.
      const std::string_view name = arg.substr(2, equals == std::string_view::npos ? equals : equals - 2);
      const TOptionSpec* entry = FindOption(name);
      if (entry == nullptr) throw TRefusal("unknown option " + Quoted(arg.substr(0, equals)));
      std::string_view value;
      // An empty placeholder in the table marks a switch, so "--json=yes" is refused and "--json"
      // leaves the next argument alone.
      if (entry->Value.empty()) {
        if (equals != std::string_view::npos) throw TRefusal("--" + std::string(name) + " takes no value");
      } else if (equals != std::string_view::npos) {
        value = arg.substr(equals + 1);
      } else {
        // A following option is not taken for the value: "--name --json" lacks a name.
        if (i + 1 >= argc || std::string_view(argv[i + 1]).substr(0, 2) == "--")
          throw TRefusal("--" + std::string(name) + " needs a value (" + std::string(entry->Value) + ")");
        // Moves the loop past the value so that it is not read again as FILE. A value with one
        // dash is accepted here, while one that begins with two has to be written as --name=VALUE.
        value = argv[++i];
      }
      // Must come before the call of Apply, which is null for these two rows. Returning at once
      // also means that a missing FILE or a clash between options does not keep the help from
      // being shown.
      if (entry->Name == "help" || entry->Name == "version") {
        parsed.Action =
            entry->Name == "help" ? TParsedArguments::TAction::Help : TParsedArguments::TAction::Version;
        return parsed;
      }
      if (entry->Name == "settings" && settingsRefusal) throw TRefusal(*settingsRefusal);
      // Options take effect in the order given, so of two that set the same value the later one
      // wins.
      entry->Apply(*entry, value, settings);
      given.push_back(entry->Name);
    }
    // Checked after the loop, so a faulty option is reported ahead of a missing FILE.
    if (files.empty()) throw TRefusal("missing FILE, the table to analyse");
    if (files.size() > 1)
      throw TRefusal("only one FILE can be analysed, got " + Quoted(files[0]) + " and " + Quoted(files[1]));
    settings.InputFile = files[0];
    // Has to run between the last option and the checks. Earlier, a later --summary or
    // --filtration would be missed; after the checks, a t-test from the settings file would be
    // refused as if --ttest had been typed.
    YieldFileTTest(settings, given);
    CheckCombination(settings, given);
  } catch (const TRefusal& refusal) {
    parsed.Action = TParsedArguments::TAction::Refuse;
    parsed.Error = refusal.Message;
    return parsed;
  }
  parsed.Action = TParsedArguments::TAction::Run;
  return parsed;
}

// Builds the text of --help from the option table. Help lines are not wrapped, so each option
// takes one line however long it is.
std::string UsageText() {
  std::string text =
      "Usage: quillon-cli [options] FILE\n"
      "Estimates the noise level of the tab-delimited table FILE with Gaussian mixture models and writes\n"
      "the noise level table, the decompositions table and the filtered table. The log goes to stderr.\n"
      "\n"
      "Options (--opt VALUE or --opt=VALUE):\n";
  // Where descriptions begin. "  --seed N" has 10 characters and gets 26 blanks; a head of more
  // than 34 characters gets two blanks, and its description starts further right.
  constexpr std::size_t column = 36;
  for (const auto& entry : OptionTable) {
    std::string head = "  --" + std::string(entry.Name);
    // The placeholder is expanded before the head is measured, since {summaries} grows into the
    // whole list of keywords and would otherwise upset the padding.
    if (!entry.Value.empty()) head += " " + Expanded(entry.Value, entry);
    // Two blanks at least, where man page makers and readers see the
    // description begin.
    head.append(head.size() + 2 <= column ? column - head.size() : 2, ' ');
    text += head + Expanded(entry.Help, entry) + "\n";
  }
  // Written by hand: the statuses repeat the Exit constants of CliApp.h, so a change there has to
  // be made here as well.
  text +=
      "\n"
      "Column names take precedence over positions: with --columns 2 a column named \"2\" is meant.\n"
      "FILE may be gzip-compressed; FILE - reads the table from standard input.\n"
      "\n"
      "Exit status: 0 the filtered table was written; 1 a result file or the output could not be written;\n"
      "2 bad usage; 3 FILE cannot be read or has no usable data columns; 4 a model fit failed;\n"
      "5 no noise level could be selected (the fitted tables are written);\n"
      "6 with --strict: the noise level keeps no row or every row (the results are written);\n"
      "130 interrupted (Ctrl-C); 143 stopped by SIGTERM; 129 stopped by SIGHUP.\n";
  return text;
}

}  // namespace quillon::cli
