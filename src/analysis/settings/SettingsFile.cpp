#include "settings/SettingsFile.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <pugixml.hpp>
#include <stdexcept>
#include <system_error>

#include "ProgramVersion.h"
#include "core/AtomicFile.h"
#include "core/Choices.h"
#include "core/FileIo.h"
#include "core/NumberParse.h"
#include "core/NumberText.h"
#include "core/SettingRanges.h"

namespace quillon {

namespace {

namespace fs = std::filesystem;

const char* const SigLevelTexts[] = {"0.1", "0.05", "0.01", "0.001", ""};

// The spin boxes' ranges come from the one table of setting ranges; a stored
// value outside is brought inside as the spin box itself would do.
using TSpinRange = TIntSettingRange;

// A settings file takes about a kilobyte; anything far larger is no settings
// file and is not taken into memory.
constexpr std::size_t MaxSettingsFileBytes = 1 << 20;

// Beyond any processor count the program meets; a larger stored count would
// only ask the system for threads it cannot give.
constexpr int MaxStoredWorkers = ThreadsRange.Max;

std::string Trimmed(const char* text) {
  std::string s = text;
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

enum class TIntegerText { Number, NotANumber, OutOfRange };

// A whole number in an int; a whole number too large for one is told apart
// from a text that is none.
TIntegerText ParseInteger(const char* text, int& value) {
  const std::string s = Trimmed(text);
  const char* begin = s.data();
  if (!s.empty() && s[0] == '+') ++begin;
  const auto [stop, error] = std::from_chars(begin, s.data() + s.size(), value);
  if (s.empty() || stop != s.data() + s.size()) return TIntegerText::NotANumber;
  if (error == std::errc::result_out_of_range) return TIntegerText::OutOfRange;
  return error == std::errc() ? TIntegerText::Number : TIntegerText::NotANumber;
}

std::optional<double> ParseNumber(const char* text) {
  try {
    return ParseLevelText(text, '.');
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
}

// Rounds halves to even, as counts taken from spin boxes are everywhere.
int RoundedInto(double value, TSpinRange range) {
  const double clamped = std::clamp(value, double(range.Min), double(range.Max));
  return int(std::nearbyint(clamped));
}

// Reads the leaves of one section in the file's order. Once a value fails to
// convert, every later read leaves its value alone: the reading has stopped.
class TLeafReader {
 public:
  explicit TLeafReader(bool& stopped) : Stopped(stopped) {}

  void Section(pugi::xml_node section) { Node = section; }

  // An integer leaf; applied only when accept says the value is in its list.
  template <typename TAccept>
  void Integer(const char* name, int& target, TAccept accept) {
    pugi::xml_attribute value;
    if (!Leaf(name, value)) return;
    int parsed = 0;
    switch (ParseInteger(value.value(), parsed)) {
      case TIntegerText::NotANumber:
        return Stop(name, TSettingsStop::NotANumber);
      case TIntegerText::OutOfRange:
        return Stop(name, TSettingsStop::OutOfRange);
      case TIntegerText::Number:
        break;
    }
    if (accept(parsed)) target = parsed;
  }

  void Item(const char* name, int& target, int itemCount) {
    Integer(name, target, [itemCount](int v) { return v >= 0 && v < itemCount; });
  }

  // A spin box value: any number, rounded into the spin box's range.
  bool Spin(const char* name, int& target, TSpinRange range) {
    pugi::xml_attribute value;
    if (!Leaf(name, value)) return false;
    const auto parsed = ParseNumber(value.value());
    if (!parsed) {
      Stop(name, TSettingsStop::NotANumber);
      return false;
    }
    target = RoundedInto(*parsed, range);
    return true;
  }

  // A check box: checked exactly when the value is the number 1; another
  // number, a text or no "Value" turns it off without stopping the reading.
  void Check(const char* name, bool& target) {
    int code = 0;
    if (Code(name, code, {1})) target = code == 1;
  }

  // A radio group: the button whose code equals the value is checked, all
  // others are cleared; a value of no button clears them all.
  bool Code(const char* name, int& target, std::initializer_list<int> codes) {
    if (Stopped || !Node) return false;
    const pugi::xml_node leaf = Node.child(name);
    if (!leaf) return false;
    target = NoCodeChecked;
    const auto parsed = ParseNumber(leaf.attribute("Value").value());
    for (int code : codes)
      if (parsed && *parsed == code) target = code;
    return true;
  }

 private:
  // The leaf's "Value" when the leaf is there; a leaf without one stops the
  // reading.
  bool Leaf(const char* name, pugi::xml_attribute& value) {
    if (Stopped || !Node) return false;
    const pugi::xml_node leaf = Node.child(name);
    if (!leaf) return false;
    value = leaf.attribute("Value");
    if (!value) Stop(name, TSettingsStop::NoValue);
    return !Stopped;
  }

  void Stop(const char* name, TSettingsStop why) {
    Stopped = true;
    StopLeaf = std::string(Node.name()) + "/" + name;
    StopReason = why;
  }

 public:
  std::string StopLeaf;  // "Section/Leaf" of the value that stopped the reading
  TSettingsStop StopReason = TSettingsStop::None;

 private:
  bool& Stopped;
  pugi::xml_node Node;
};

bool InList(int v, int count) { return v >= 0 && v < count; }

// Fills load.StoppedAt and load.StopReason when a value stops the reading.
void ReadDocument(const pugi::xml_node program, TSettingsLoad& load, bool& stopped) {
  TStoredSettings& s = load.Values;
  TLeafReader read(stopped);

  read.Section(program.child("Interface"));
  read.Integer("Style", s.Style, [](int v) { return InList(v, 5); });
  read.Integer("Language", s.Language, [](int v) { return InList(v, 2); });

  read.Section(program.child("Analysis"));
  read.Integer("CpuNr", s.WorkerCount, [](int v) { return v >= 0 && v <= MaxStoredWorkers; });
  read.Item("DecimSym", s.DecimSym, 2);

  read.Section(program.child("ModelFitPar"));
  read.Item("FilterType", s.FilterType, static_cast<int>(SummaryChoices().size()));
  read.Spin("InnitialCond", s.InitialConditions, InitialConditionsRange);
  // The two bounds follow each other as on the page: a minimum above the
  // maximum lifts the maximum, a maximum below the minimum lowers the minimum.
  if (read.Spin("Kcomp_min", s.KMin, KMinRange)) s.KMax = std::max(s.KMax, s.KMin);
  if (read.Spin("Kcomp_max", s.KMax, KMaxRange)) s.KMin = std::min(s.KMin, s.KMax);
  read.Item("EMprecision", s.PrecisionItem, 8);
  read.Spin("Iterations", s.Iterations, MaxIterationsRange);
  read.Check("ZeroComp", s.ZeroComp);
  read.Check("AutoSave", s.AutoSave);

  read.Section(program.child("FiltAndNoisePar"));
  read.Code("FindNoiseAlg", s.NoiseMethodCode,
            {NoiseCodeKMeans, NoiseCodeTop3, NoiseCodeManual, NoiseCodeFirst});
  read.Code("FilterType", s.FilterTestCode, {FilterTestClassic, FilterTestTTest});
  read.Item("SigLevel", s.SigLevelItem, 5);
  read.Check("MultiTest", s.MultiTest);
  read.Check("InterMarkAll", s.InterMarkAll);
  read.Item("FigureStyle", s.FigureStyle, 2);
  load.StoppedAt = read.StopLeaf;
  load.StopReason = read.StopReason;
}

// The elements added after the ordered leaves above, which older readers
// skip. Each is read on its own: a value that does not convert is skipped
// without stopping anything, so a file of an older program and one of a newer
// program read alike.
void ReadExtras(const pugi::xml_node program, TStoredSettings& s) {
  const auto spin = [](pugi::xml_node section, const TIntSettingRange& range, int& target) {
    const pugi::xml_attribute value = section.child(std::string(range.Key).c_str()).attribute("Value");
    if (!value) return;
    if (const auto parsed = ParseNumber(value.value()); parsed && std::isfinite(*parsed))
      target = RoundedInto(*parsed, range);
  };
  spin(program.child("ModelFitPar"), MinSupportRange, s.MinSupport);
  spin(program.child("FiltAndNoisePar"), MinSamplesRange, s.MinSamples);
  const pugi::xml_attribute seed = program.child("Analysis").child("RandomSeed").attribute("Value");
  if (seed) {
    const std::string text = Trimmed(seed.value());
    std::uint64_t value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text == "auto")
      s.Seed.reset();
    else if (!text.empty() && error == std::errc() && stop == text.data() + text.size())
      s.Seed = value;
  }
  const pugi::xml_attribute prior = program.child("ModelFitPar").child("PriorCount").attribute("Value");
  if (prior) {
    const std::string text = Trimmed(prior.value());
    double value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (!text.empty() && error == std::errc() && stop == text.data() + text.size() &&
        PriorCountRange.Contains(value))
      s.PriorCount = value;
  }
  const pugi::xml_node recent = program.child("RecentTables");
  if (!recent) return;
  s.RecentTables.clear();
  for (pugi::xml_node table = recent.child("Table"); table && s.RecentTables.size() < RecentTableCount;
       table = table.next_sibling("Table")) {
    const std::string path = table.attribute("Value").value();
    if (!path.empty() &&
        std::find(s.RecentTables.begin(), s.RecentTables.end(), path) == s.RecentTables.end())
      s.RecentTables.push_back(path);
  }
}

// Null when the file is missing, cannot be read (problem says why), is not
// well-formed or has no root "Program". A pipe or a device in the file's
// place is refused without waiting for it.
pugi::xml_node LoadProgram(const std::string& path, pugi::xml_document& doc, bool& exists,
                           std::string& problem) {
  const TFileBytes file = ReadRegularFile(path, MaxSettingsFileBytes);
  exists = file.Exists;
  problem = file.Problem;
  if (!file.Read) return {};
  if (!doc.load_buffer(file.Bytes.data(), file.Bytes.size())) return {};
  return doc.child("Program");
}

void AddLeaf(pugi::xml_node section, const char* name, int value) {
  section.append_child(name).append_attribute("Value") = value;
}

// Radio groups with nothing checked leave the attribute out.
void AddCodeLeaf(pugi::xml_node section, const char* name, int code) {
  pugi::xml_node leaf = section.append_child(name);
  if (code != NoCodeChecked) leaf.append_attribute("Value") = code;
}

std::string DocumentText(const TStoredSettings& s) {
  pugi::xml_document doc;
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "utf-8";
  pugi::xml_node program = doc.append_child("Program");
  program.append_attribute("Name") = "Quillon";
  program.append_attribute("Version") = QUILLON_SHORT_VERSION;

  pugi::xml_node ui = program.append_child("Interface");
  AddLeaf(ui, "Style", s.Style);
  AddLeaf(ui, "Language", s.Language);
  pugi::xml_node analysis = program.append_child("Analysis");
  AddLeaf(analysis, "CpuNr", s.WorkerCount);
  AddLeaf(analysis, "DecimSym", s.DecimSym);
  analysis.append_child("RandomSeed").append_attribute("Value") =
      s.Seed ? std::to_string(*s.Seed).c_str() : "auto";
  pugi::xml_node fit = program.append_child("ModelFitPar");
  AddLeaf(fit, "FilterType", s.FilterType);
  AddLeaf(fit, "InnitialCond", s.InitialConditions);  // misspelt in every existing file, so kept
  AddLeaf(fit, "Kcomp_min", s.KMin);
  AddLeaf(fit, "Kcomp_max", s.KMax);
  AddLeaf(fit, "EMprecision", s.PrecisionItem);
  AddLeaf(fit, "Iterations", s.Iterations);
  AddLeaf(fit, "ZeroComp", s.ZeroComp ? 1 : 0);
  AddLeaf(fit, "AutoSave", s.AutoSave ? 1 : 0);
  fit.append_child("PriorCount").append_attribute("Value") = ShortestText(s.PriorCount).c_str();
  AddLeaf(fit, MinSupportRange.Key.data(), s.MinSupport);
  pugi::xml_node noise = program.append_child("FiltAndNoisePar");
  AddCodeLeaf(noise, "FindNoiseAlg", s.NoiseMethodCode);
  AddCodeLeaf(noise, "FilterType", s.FilterTestCode);
  AddLeaf(noise, "SigLevel", s.SigLevelItem);
  AddLeaf(noise, "MultiTest", s.MultiTest ? 1 : 0);
  AddLeaf(noise, "InterMarkAll", s.InterMarkAll ? 1 : 0);
  AddLeaf(noise, "FigureStyle", s.FigureStyle);
  AddLeaf(noise, MinSamplesRange.Key.data(), s.MinSamples);
  pugi::xml_node recent = program.append_child("RecentTables");
  for (const std::string& path : s.RecentTables)
    recent.append_child("Table").append_attribute("Value") = path.c_str();

  struct TWriter : pugi::xml_writer {
    std::string Text;
    void write(const void* data, size_t size) override { Text.append(static_cast<const char*>(data), size); }
  } writer;
  doc.save(writer, "  ", pugi::format_default, pugi::encoding_utf8);
  return writer.Text;
}

// A file created and removed again in folder proves that files can be made
// there; the permission bits alone do not tell (a superuser ignores them).
bool CanCreateFilesIn(const std::string& folder) {
  std::string probe = folder + "/.quillon-probe-XXXXXX";
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

// The folders of installed programs (a package's /usr/bin, cmake --install's
// /usr/local/bin) belong to the package manager or the administrator: a
// program started there by the superuser must not leave its files beside it.
bool IsSystemProgramFolder(const std::string& folder) {
  const std::string trimmed = TrimPathSeparator(folder);
  return trimmed.rfind("/usr/", 0) == 0 || trimmed == "/bin" || trimmed == "/sbin";
}

}  // namespace

int NoiseCodeOf(TNoiseMethod method) {
  switch (method) {
    case TNoiseMethod::KMeans:
      return NoiseCodeKMeans;
    case TNoiseMethod::Top3:
      return NoiseCodeTop3;
    case TNoiseMethod::Manual:
      return NoiseCodeManual;
    case TNoiseMethod::First:
      return NoiseCodeFirst;
  }
  return NoCodeChecked;
}

std::optional<TNoiseMethod> NoiseMethodOfCode(int code) {
  switch (code) {
    case NoiseCodeKMeans:
      return TNoiseMethod::KMeans;
    case NoiseCodeTop3:
      return TNoiseMethod::Top3;
    case NoiseCodeManual:
      return TNoiseMethod::Manual;
    case NoiseCodeFirst:
      return TNoiseMethod::First;
    default:
      return std::nullopt;
  }
}

TStoredSettings DefaultStoredSettings(int processorCount) {
  TStoredSettings s;
  s.WorkerCount = processorCount;
  return s;
}

const char* SigLevelItemText(int item) { return InList(item, 5) ? SigLevelTexts[item] : ""; }

std::string TrimPathSeparator(const std::string& folder) {
  if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
    return folder.substr(0, folder.size() - 1);
  return folder;
}

std::string SettingsFolder(const std::string& programFolder) {
  if (!programFolder.empty() && !IsSystemProgramFolder(programFolder) && CanCreateFilesIn(programFolder))
    return TrimPathSeparator(programFolder);
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // An unset or relative XDG_CONFIG_HOME is to be ignored.
  if (config && config[0] == '/') return TrimPathSeparator(config) + "/quillon";
  const char* home = std::getenv("HOME");
  return TrimPathSeparator(home ? home : "") + "/.config/quillon";
}

std::string SettingsFilePath(const std::string& folder) { return folder + "/" + SettingsFileName; }

TInterfaceSettings LoadInterfaceSettings(const std::string& path) {
  TInterfaceSettings result;
  pugi::xml_document doc;
  std::string problem;
  const pugi::xml_node program = LoadProgram(path, doc, result.FileExists, problem);
  if (!program) return result;
  TStoredSettings values;
  bool stopped = false;
  TLeafReader read(stopped);
  read.Section(program.child("Interface"));
  bool styleRead = false;
  read.Integer("Style", values.Style, [&](int v) { return styleRead = InList(v, 5); });
  if (styleRead) result.Style = values.Style;
  bool languageRead = false;
  read.Integer("Language", values.Language, [&](int v) { return languageRead = InList(v, 2); });
  if (languageRead) result.Language = values.Language;
  return result;
}

TSettingsLoad LoadSettings(const std::string& path, const TStoredSettings& current) {
  TSettingsLoad result;
  result.Values = current;
  pugi::xml_document doc;
  const pugi::xml_node program = LoadProgram(path, doc, result.FileExists, result.Problem);
  if (!program) {
    // A file that is there and was read, but holds no settings document.
    result.Malformed = result.FileExists && result.Problem.empty();
    return result;
  }
  bool stopped = false;
  ReadDocument(program, result, stopped);
  ReadExtras(program, result.Values);
  result.ReadToEnd = !stopped;
  result.Malformed = stopped;
  return result;
}

bool KeepMalformedSettings(const std::string& path, TLogSink& log) {
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(path, ec))) return false;
  const std::string kept = path + ".bad";
  fs::rename(path, kept, ec);
  if (ec) {
    log.AddLogLine("Malformed settings file could not be kept as: " + kept + " (" + ec.message() + ")");
    return false;
  }
  log.AddLogLine("Malformed settings file kept as: " + kept);
  return true;
}

bool SaveSettings(const std::string& path, const TStoredSettings& values, TLogSink& log) {
  const fs::path folder = fs::path(path).parent_path();
  std::error_code ec;
  if (!folder.empty()) fs::create_directories(folder, ec);
  const bool ok = WriteFileAtomically(path, DocumentText(values)).empty();
  log.AddLogLine((ok ? "Settings file saved: " : "Error saving settings file: ") + path);
  return ok;
}

}  // namespace quillon
