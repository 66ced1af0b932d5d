#include "CliOptions.h"

#include <array>
#include <charconv>
#include <climits>
#include <string_view>

namespace quillon::cli {

namespace {

enum class TOptionId {
  Filter,
  Scale,
  Columns,
  Annotation,
  Init,
  KMin,
  KMax,
  Precision,
  Iterations,
  Zero,
  Method,
  ManualIndex,
  Filtration,
  TTest,
  Alpha,
  QValues,
  Threads,
  Seed,
  Name,
  Out,
  Decimal,
  Settings,
  Json,
  Help,
  Version,
};

struct TOptionSpec {
  TOptionId Id;
  std::string_view Name;   // without the leading "--"
  std::string_view Value;  // placeholder of the value; empty for a switch
  std::string_view Help;
};

// The option table drives both the parser and --help, so every option has
// exactly one help line.
constexpr std::array<TOptionSpec, 25> OptionTable{{
    {TOptionId::Filter, "filter", "S|V|LV|IS",
     "sample summarization (default: IS for one data column, else S)"},
    {TOptionId::Scale, "scale", "auto|linear|log",
     "measurement scale (default: auto, detected from the values)"},
    {TOptionId::Columns, "columns", "LIST", "data columns, names or 1-based positions, comma-separated"},
    {TOptionId::Annotation, "annotation", "COLUMN|none", "annotation column, name or 1-based position"},
    {TOptionId::Init, "init", "N", "initial conditions per component count, 1 to 1000 (default: 10)"},
    {TOptionId::KMin, "kmin", "N", "smallest number of components, 1 to 10 (default: 2)"},
    {TOptionId::KMax, "kmax", "N", "largest number of components, 1 to 10 (default: 8)"},
    {TOptionId::Precision, "precision", "N", "EM stops below a change of 1e-N, N from 2 to 9 (default: 5)"},
    {TOptionId::Iterations, "iterations", "N", "maximum EM iterations, 100 to 10000 (default: 5000)"},
    {TOptionId::Zero, "zero", "", "force one component to be placed in zero"},
    {TOptionId::Method, "method", "kmeans|top3|first|manual", "noise level selection (default: kmeans)"},
    {TOptionId::ManualIndex, "manual-index", "N",
     "with --method manual: 0-based intersection point (default: 0)"},
    {TOptionId::Filtration, "filtration", "low|high|mark",
     "remove low or high rows, or mark them in a new column (default: low)"},
    {TOptionId::TTest, "ttest", "", "t-test filtering instead of classic (filters S and IS)"},
    {TOptionId::Alpha, "alpha", "A", "significance level of --ttest, above 0 and below 1 (default: 0.05)"},
    {TOptionId::QValues, "qvalues", "", "with --ttest: multiple testing correction by q-values"},
    {TOptionId::Threads, "threads", "N", "worker threads, 1 to 1024 (default: number of processors)"},
    {TOptionId::Seed, "seed", "N", "seed of the random starts, 0 to 2^64-1, for a reproducible run"},
    {TOptionId::Name, "name", "NAME",
     "analysis name that begins the result file names (default: FILE's name)"},
    {TOptionId::Out, "out", "DIR", "folder of the result files, created if missing (default: FILE's folder)"},
    {TOptionId::Decimal, "decimal", "dot|comma", "decimal symbol of the saved tables (default: dot)"},
    {TOptionId::Settings, "settings", "FILE", "take defaults from a settings file (not available yet)"},
    {TOptionId::Json, "json", "", "print a JSON summary of the analysis on stdout"},
    {TOptionId::Help, "help", "", "show this help and exit"},
    {TOptionId::Version, "version", "", "show the version and exit"},
}};

template <typename TEnum>
struct TKeyword {
  std::string_view Text;
  TEnum Value;
};

constexpr std::array<TKeyword<TFilterType>, 4> FilterKeywords{{{"S", TFilterType::Signal},
                                                               {"V", TFilterType::Variance},
                                                               {"LV", TFilterType::LogVariance},
                                                               {"IS", TFilterType::IndividualSample}}};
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
constexpr std::array<TKeyword<TDecimalSymbol>, 2> DecimalKeywords{
    {{"dot", TDecimalSymbol::Dot}, {"comma", TDecimalSymbol::Comma}}};

template <typename TEnum, std::size_t N>
const char* KeywordOf(const std::array<TKeyword<TEnum>, N>& keywords, TEnum value) {
  for (const auto& keyword : keywords)
    if (keyword.Value == value) return keyword.Text.data();
  return "";
}

class TRefusal {
 public:
  explicit TRefusal(std::string message) : Message(std::move(message)) {}
  std::string Message;
};

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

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

int ParseInt(std::string_view option, std::string_view value, int lo, int hi) {
  long long number = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (value.empty() || ec != std::errc() || end != value.data() + value.size() || number < lo || number > hi)
    throw TRefusal("--" + std::string(option) + ": expected a whole number from " + std::to_string(lo) +
                   " to " + std::to_string(hi) + ", got " + Quoted(value));
  return static_cast<int>(number);
}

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
  double alpha = 0;
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), alpha, std::chars_format::fixed);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !(alpha > 0.0 && alpha < 1.0))
    throw TRefusal("--alpha: expected a number above 0 and below 1 (such as 0.1, 0.05, 0.01 or 0.001), got " +
                   Quoted(value));
  std::array<char, 400> buffer{};
  const auto written =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), alpha, std::chars_format::fixed);
  return std::string(buffer.data(), written.ptr);
}

std::vector<std::string> ParseColumnList(std::string_view value) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = value.find(',', start);
    const std::string_view item =
        value.substr(start, comma == std::string_view::npos ? comma : comma - start);
    if (item.empty()) throw TRefusal("--columns: empty column name in " + Quoted(value));
    items.emplace_back(item);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return items;
}

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos;
}

const TOptionSpec* FindOption(std::string_view name) {
  for (const auto& entry : OptionTable)
    if (entry.Name == name) return &entry;
  return nullptr;
}

struct TSeen {
  bool Alpha = false;
};

// Applies one option to options; a switch gets no value.
void ApplyOption(const TOptionSpec& entry, std::string_view value, TCliOptions& options, TSeen& seen) {
  const std::string_view name = entry.Name;
  switch (entry.Id) {
    case TOptionId::Filter:
      options.Filter = ParseKeyword(name, value, FilterKeywords);
      break;
    case TOptionId::Scale:
      if (value == "auto")
        options.Scale.reset();
      else if (value == "linear" || value == "log")
        options.Scale = ParseKeyword(name, value, ScaleKeywords);
      else
        throw TRefusal("--scale: expected one of auto, linear, log, got " + Quoted(value));
      break;
    case TOptionId::Columns:
      options.Columns = ParseColumnList(value);
      break;
    case TOptionId::Annotation:
      if (value.empty()) throw TRefusal("--annotation: expected a column name, a 1-based position or none");
      options.Annotation = std::string(value);
      break;
    case TOptionId::Init:
      options.InitialConditions = ParseInt(name, value, MinInitialConditions, MaxInitialConditions);
      break;
    case TOptionId::KMin:
      options.KMin = ParseInt(name, value, MinComponents, MaxComponents);
      break;
    case TOptionId::KMax:
      options.KMax = ParseInt(name, value, MinComponents, MaxComponents);
      break;
    case TOptionId::Precision:
      options.Precision = ParseInt(name, value, MinPrecision, MaxPrecision);
      break;
    case TOptionId::Iterations:
      options.Iterations = ParseInt(name, value, MinIterations, MaxIterations);
      break;
    case TOptionId::Zero:
      options.ZeroComponent = true;
      break;
    case TOptionId::Method:
      options.Method = ParseKeyword(name, value, MethodKeywords);
      break;
    case TOptionId::ManualIndex:
      options.ManualIndex = ParseInt(name, value, 0, INT_MAX);
      break;
    case TOptionId::Filtration:
      options.Filtration = ParseKeyword(name, value, FiltrationKeywords);
      break;
    case TOptionId::TTest:
      options.TTest = true;
      break;
    case TOptionId::Alpha:
      options.Alpha = ParseAlpha(value);
      seen.Alpha = true;
      break;
    case TOptionId::QValues:
      options.QValues = true;
      break;
    case TOptionId::Threads:
      options.Threads = ParseInt(name, value, MinThreads, MaxThreads);
      break;
    case TOptionId::Seed:
      options.Seed = ParseSeed(value);
      break;
    case TOptionId::Name:
      if (IsBlank(value)) throw TRefusal("--name: the analysis name must not be empty");
      if (value.find('/') != std::string_view::npos)
        throw TRefusal("--name: the analysis name begins file names and must not contain '/', got " +
                       Quoted(value));
      options.Name = std::string(value);
      break;
    case TOptionId::Out:
      if (value.empty()) throw TRefusal("--out: expected a folder");
      options.OutDir = std::string(value);
      break;
    case TOptionId::Decimal:
      options.Decimal = ParseKeyword(name, value, DecimalKeywords);
      break;
    case TOptionId::Settings:
      throw TRefusal("--settings: reading defaults from a settings file is not available yet");
    case TOptionId::Json:
      options.Json = true;
      break;
    case TOptionId::Help:
    case TOptionId::Version:
      break;
  }
}

// Refusals that concern several options together.
void CheckCombination(const TCliOptions& options, const TSeen& seen) {
  if (options.KMin > options.KMax)
    throw TRefusal("--kmin " + std::to_string(options.KMin) + " is greater than --kmax " +
                   std::to_string(options.KMax));
  if (options.ManualIndex && options.Method != TNoiseMethod::Manual)
    throw TRefusal("--manual-index needs --method manual");
  if (options.QValues && !options.TTest) throw TRefusal("--qvalues needs --ttest");
  if (seen.Alpha && !options.TTest) throw TRefusal("--alpha needs --ttest");
  if (options.TTest && options.Filter &&
      (*options.Filter == TFilterType::Variance || *options.Filter == TFilterType::LogVariance))
    throw TRefusal(
        std::string("--ttest: t-test filtering exists only for the filters S and IS, not --filter ") +
        FilterOptionText(*options.Filter));
  // The t-test always judges the left tail: it removes (or marks) the rows
  // whose mean lies significantly below the level and cannot keep the low ones.
  if (options.TTest && options.Filtration == TFiltrationMethod::RemoveHigh)
    throw TRefusal(
        "--ttest removes the rows significantly below the noise level and cannot be combined with "
        "--filtration high");
}

}  // namespace

const char* FilterOptionText(TFilterType type) { return KeywordOf(FilterKeywords, type); }
const char* ScaleOptionText(TScale scale) { return KeywordOf(ScaleKeywords, scale); }
const char* MethodOptionText(TNoiseMethod method) { return KeywordOf(MethodKeywords, method); }
const char* FiltrationOptionText(TFiltrationMethod method) { return KeywordOf(FiltrationKeywords, method); }
const char* DecimalOptionText(TDecimalSymbol symbol) { return KeywordOf(DecimalKeywords, symbol); }

TParsedArguments ParseCliArguments(int argc, const char* const argv[], int defaultThreads) {
  TParsedArguments parsed;
  TCliOptions& options = parsed.Options;
  options.Threads = defaultThreads;
  TSeen seen;
  std::vector<std::string> files;
  try {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
      const std::string_view arg = argv[i];
      if (optionsEnded || arg.size() < 2 || arg.substr(0, 1) != "-") {
        files.emplace_back(arg);
        continue;
      }
      if (arg == "--") {
        optionsEnded = true;
        continue;
      }
      if (arg.substr(0, 2) != "--") throw TRefusal("unknown option " + Quoted(arg));
      const std::size_t equals = arg.find('=');
      const std::string_view name = arg.substr(2, equals == std::string_view::npos ? equals : equals - 2);
      const TOptionSpec* entry = FindOption(name);
      if (entry == nullptr) throw TRefusal("unknown option " + Quoted(arg.substr(0, equals)));
      std::string_view value;
      if (entry->Value.empty()) {
        if (equals != std::string_view::npos) throw TRefusal("--" + std::string(name) + " takes no value");
      } else if (equals != std::string_view::npos) {
        value = arg.substr(equals + 1);
      } else {
        // A following option is not taken for the value: "--name --json" lacks a name.
        if (i + 1 >= argc || std::string_view(argv[i + 1]).substr(0, 2) == "--")
          throw TRefusal("--" + std::string(name) + " needs a value (" + std::string(entry->Value) + ")");
        value = argv[++i];
      }
      if (entry->Id == TOptionId::Help) {
        parsed.Action = TParsedArguments::TAction::Help;
        return parsed;
      }
      if (entry->Id == TOptionId::Version) {
        parsed.Action = TParsedArguments::TAction::Version;
        return parsed;
      }
      ApplyOption(*entry, value, options, seen);
    }
    if (files.empty()) throw TRefusal("missing FILE, the table to analyse");
    if (files.size() > 1)
      throw TRefusal("only one FILE can be analysed, got " + Quoted(files[0]) + " and " + Quoted(files[1]));
    options.InputFile = files[0];
    CheckCombination(options, seen);
  } catch (const TRefusal& refusal) {
    parsed.Action = TParsedArguments::TAction::Refuse;
    parsed.Error = refusal.Message;
    return parsed;
  }
  parsed.Action = TParsedArguments::TAction::Run;
  return parsed;
}

std::string UsageText() {
  std::string text =
      "Usage: quillon-cli [options] FILE\n"
      "Estimates the noise level of the tab-delimited table FILE with Gaussian mixture models and writes\n"
      "the noise level table, the decompositions table and the filtered table. The log goes to stderr.\n"
      "\n"
      "Options (--opt VALUE or --opt=VALUE):\n";
  constexpr std::size_t column = 36;
  for (const auto& entry : OptionTable) {
    std::string head = "  --" + std::string(entry.Name);
    if (!entry.Value.empty()) head += " " + std::string(entry.Value);
    head.append(head.size() < column ? column - head.size() : 1, ' ');
    text += head + std::string(entry.Help) + "\n";
  }
  text +=
      "\n"
      "Column names take precedence over positions: with --columns 2 a column named \"2\" is meant.\n"
      "\n"
      "Exit status: 0 the filtered table was written; 1 a result file could not be written;\n"
      "2 bad usage; 3 FILE cannot be read or has no usable data columns; 4 a model fit failed;\n"
      "5 no noise level could be selected (the fitted tables are written); 130 interrupted (Ctrl-C).\n";
  return text;
}

}  // namespace quillon::cli
