#pragma once
// The range and default of every numeric setting, stated once. The setting
// structs take their defaults from here; the command line, the configuration
// page and the settings file check and show the ranges from here.
#include <array>
#include <string_view>

namespace quillon {

struct TIntSettingRange {
  std::string_view Key;  // the setting's name in a settings file
  int Min;
  int Max;
  int Default;
  constexpr bool Contains(int value) const { return value >= Min && value <= Max; }
};

inline constexpr TIntSettingRange InitialConditionsRange{"InitialConditions", 1, 1000, 10};
inline constexpr TIntSettingRange KMinRange{"KMin", 1, 10, 2};
inline constexpr TIntSettingRange KMaxRange{"KMax", 1, 10, 8};
// The EM stops once the log-likelihood changes by less than 10^-exponent.
inline constexpr TIntSettingRange PrecisionExponentRange{"Precision", 2, 9, 5};
inline constexpr TIntSettingRange MaxIterationsRange{"MaxIterations", 100, 10000, 5000};
// Default 0 stands for the number of processors, which only the running machine knows.
inline constexpr TIntSettingRange ThreadsRange{"Threads", 1, 1024, 0};
// The 0-based entry of the manual noise level list; its length is known only after a run.
inline constexpr TIntSettingRange ManualIndexRange{"ManualIndex", 0, 2147483647, 0};

// A fitted model is a candidate for the component count only when each of its
// components holds at least this many rows (weight x values fitted): EM can
// shrink a component onto a single value, whose likelihood then grows without
// bound and wins the BIC. 0 switches the guard off.
inline constexpr TIntSettingRange MinSupportRange{"MinSupport", 0, 1000000, 10};
// With individual samples, a row is kept when at least this many of its
// samples lie above the level (below it, with "Remove high values").
inline constexpr TIntSettingRange MinSamplesRange{"MinSamples", 1, 1000000, 1};

// Seeds of a stability check: the run repeated this many times.
inline constexpr TIntSettingRange StabilitySeedsRange{"StabilitySeeds", 2, 1000, 20};

inline constexpr std::array<const TIntSettingRange*, 7> IntSettingRanges{
    &InitialConditionsRange, &KMinRange,    &KMaxRange,       &PrecisionExponentRange,
    &MaxIterationsRange,     &ThreadsRange, &ManualIndexRange};

// The significance level of t-test filtering: strictly between Min and Max.
struct TLevelSettingRange {
  std::string_view Key;
  double Min;
  double Max;
  std::string_view DefaultText;  // with a point as decimal separator
  constexpr bool Contains(double value) const { return value > Min && value < Max; }
};
inline constexpr TLevelSettingRange SignificanceLevelRange{"SignificanceLevel", 0.0, 1.0, "0.05"};

// The prior count of the counts summary: added to every count, scaled to
// its column's library size, so that zeros and small counts weigh alike.
struct TRealSettingRange {
  std::string_view Key;
  double Min;
  double Max;
  double Default;
  constexpr bool Contains(double value) const { return value >= Min && value <= Max; }
};
inline constexpr TRealSettingRange PriorCountRange{"PriorCount", 0.01, 1000.0, 2.0};

// The configuration page lists the precisions "e-2" .. "e-9"; item i is the
// exponent Min + i.
constexpr int PrecisionItemOf(int exponent) { return exponent - PrecisionExponentRange.Min; }
constexpr int PrecisionExponentOf(int item) { return item + PrecisionExponentRange.Min; }

}  // namespace quillon
