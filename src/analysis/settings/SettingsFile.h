#pragma once
// The settings file "QuillonSettings.xml": the program-wide settings and the
// stored controls of the configuration and mixture-model pages, kept between
// runs. The front ends fill a TStoredSettings from their controls and set their
// controls from one; nothing here knows a control.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/AnalysisLog.h"
#include "core/AnalysisSettings.h"

namespace quillon {

inline constexpr const char* SettingsFileName = "QuillonSettings.xml";
// How many recent tables the file keeps.
inline constexpr std::size_t RecentTableCount = 8;

// Codes of the radio groups as the file writes them; NoCodeChecked when no
// button of the group is checked. The noise level codes differ from
// TNoiseMethod's order (Manual is 2 here, First component 3).
inline constexpr int NoCodeChecked = -1;
inline constexpr int NoiseCodeKMeans = 0;
inline constexpr int NoiseCodeTop3 = 1;
inline constexpr int NoiseCodeManual = 2;
inline constexpr int NoiseCodeFirst = 3;
inline constexpr int FilterTestClassic = 0;
inline constexpr int FilterTestTTest = 1;

int NoiseCodeOf(TNoiseMethod method);
std::optional<TNoiseMethod> NoiseMethodOfCode(int code);  // none for NoCodeChecked or any other code

// Everything the file stores, element by element. Spin box values are whole
// numbers; list choices are item indices.
struct TStoredSettings {
  // Interface
  int Style = 0;     // 0 .. 4
  int Language = 0;  // 0 English, 1 Polish
  // Analysis
  int WorkerCount = 1;  // element CpuNr; kept above the processor count
  int DecimSym = 0;     // 0 point, 1 comma
  // ModelFitPar
  int FilterType = 0;  // item of the summarisation list: its settings code in core/Choices.h
  int InitialConditions = InitialConditionsRange.Default;
  int KMin = KMinRange.Default;
  int KMax = KMaxRange.Default;
  int PrecisionItem = PrecisionItemOf(PrecisionExponentRange.Default);  // 0 .. 7
  int Iterations = MaxIterationsRange.Default;
  bool ZeroComp = false;
  bool AutoSave = false;
  // FiltAndNoisePar
  int NoiseMethodCode = NoiseCodeKMeans;   // NoiseCode..., or NoCodeChecked
  int FilterTestCode = FilterTestClassic;  // FilterTest..., or NoCodeChecked
  int SigLevelItem = 1;                    // "0.1", "0.05", "0.01", "0.001", ""
  bool MultiTest = false;
  bool InterMarkAll = false;
  int FigureStyle = 0;  // the chart's and figures' look: 0 screen, 1 paper

  // Added after the ordered elements above; readers that do not know them skip them:
  // ModelFitPar/PriorCount (of the counts summary), Analysis/RandomSeed
  // ("auto" or the fixed seed of every run) and
  // RecentTables/Table (the tables loaded last, newest first, as UTF-8 paths).
  double PriorCount = PriorCountRange.Default;
  // ModelFitPar/MinSupport and FiltAndNoisePar/MinSamples (after the
  // ordered leaves of their sections; a value that does not convert is skipped).
  std::optional<std::uint64_t> Seed;
  std::vector<std::string> RecentTables;
  int MinSupport = MinSupportRange.Default;
  int MinSamples = MinSamplesRange.Default;

  bool operator==(const TStoredSettings&) const = default;
};

// The built-in values before any file is read: the pages' defaults, one worker
// per processor.
TStoredSettings DefaultStoredSettings(int processorCount);

// The texts of the significance level list, item by item.
const char* SigLevelItemText(int item);  // "" outside 0 .. 4

// folder without its last character when that is "\" or "/".
std::string TrimPathSeparator(const std::string& folder);

// Where the settings file lives: the program's folder when a file can be
// created there and it is no system folder (below /usr, /bin, /sbin), else
// $XDG_CONFIG_HOME/quillon, else $HOME/.config/quillon.
// The returned folder need not exist yet; saving creates it.
std::string SettingsFolder(const std::string& programFolder);
std::string SettingsFilePath(const std::string& folder);  // folder + "/QuillonSettings.xml"

// What the program reads before any window exists. Reading is silent: a file
// that is missing, not XML or without Style / Language leaves those unset.
struct TInterfaceSettings {
  bool FileExists = false;
  std::optional<int> Style;
  std::optional<int> Language;
};
TInterfaceSettings LoadInterfaceSettings(const std::string& path);

// The whole file read over current, silently. The reading follows the file's
// element table, section by section, and stops at the first value that does
// not convert (or lacks its "Value"): what came before stays applied, the rest
// keeps current's values. Absent sections and leaves leave their values alone;
// values outside their lists or ranges are ignored (spin values are clamped
// to the spin box's range, as typing them would).
// Why a value stopped the reading.
enum class TSettingsStop {
  None,
  NotANumber,  // a text that is no number
  OutOfRange,  // a whole number beyond what any setting holds (99999999999)
  NoValue,     // a leaf without its "Value"
};
// A pipe, a device or a folder in the file's place counts as an existing file
// that cannot be read (Problem says so); it is never waited on.
struct TSettingsLoad {
  bool FileExists = false;  // false means a first run
  bool ReadToEnd = false;   // no failure stopped the reading
  std::string StoppedAt;    // "Section/Leaf" whose value stopped it, if one did
  TSettingsStop StopReason = TSettingsStop::None;
  std::string Problem;  // why an existing file could not be read at all
  // The file is there but not wholly readable (no XML, no "Program", or a
  // value that stopped the reading): saving would lose what it holds.
  bool Malformed = false;
  TStoredSettings Values;
};
TSettingsLoad LoadSettings(const std::string& path, const TStoredSettings& current);

// Moves a malformed settings file at path aside to path + ".bad" (replacing
// an earlier one), so that the file written next does not destroy it, and logs
// "Malformed settings file kept as: " with the new path. Anything but a
// regular file is left alone. True when the file was kept.
bool KeepMalformedSettings(const std::string& path, TLogSink& log);

// Writes every element and replaces the file in one step (a temporary file in
// the same folder renamed over it), creating the folder when missing. Logs
// "Settings file saved: " or "Error saving settings file: " with the path.
bool SaveSettings(const std::string& path, const TStoredSettings& values, TLogSink& log);

}  // namespace quillon
