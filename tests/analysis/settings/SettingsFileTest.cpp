/*
 * These tests pin down how stored settings travel to an XML file and back. Most of them write a
 * document into a temporary folder, load it over a set of current values, and compare the whole
 * result, so an unexpected change in some other setting fails too. Leaves are read in a fixed
 * order whatever their order in the file, and a number that does not convert ends that ordered
 * reading while the values read before it stay. Other tests cover failed saves, the copy kept of a
 * malformed file, and the choice of the settings folder, which depends on environment variables
 * that a fixture puts back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "PipeWatchdog.h"
#include "TempFolder.h"
#include "settings/SettingsFile.h"

namespace quillon {
namespace {

using test::ReadBytes;
using test::TTempFolder;

// Every element away from its default, so a leaf that is not written or not
// read back shows.
TStoredSettings Unusual() {
  TStoredSettings s;
  s.Style = 3;
  s.Language = 1;
  s.WorkerCount = 16;
  s.DecimSym = 1;
  s.FilterType = 4;  // the last summarisation, counts
  // Spin values here have to lie inside their ranges, because loading clamps them: 5000 would come
  // back as 1000, and 3 iterations as 100.
  s.InitialConditions = 37;
  // Keep KMin at or below KMax. Loading a minimum above the maximum, or a maximum below the
  // minimum, moves the other one, so an unordered pair would not round-trip.
  s.KMin = 3;
  s.KMax = 9;
  s.PrecisionItem = 6;
  s.Iterations = 700;
  s.ZeroComp = true;
  s.AutoSave = true;
  s.NoiseMethodCode = NoiseCodeFirst;
  s.FilterTestCode = FilterTestTTest;
  s.SigLevelItem = 3;
  s.MultiTest = true;
  s.InterMarkAll = true;
  s.FigureStyle = 1;
  // A quarter is exact in binary, so the value read back can be compared without a tolerance.
  s.PriorCount = 0.25;
  return s;
}

// Wraps sections in the declaration and root element that a save writes. The sections go in
// unchanged, which lets a test reorder them, add foreign elements or leave values out. The root
// matters: a document with another root changes no setting.
std::string Document(const std::string& sections) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Program Name=\"Quillon\" Version=\"2.2\">" + sections +
         "</Program>\n";
}

// The save is checked in two ways: by loading the file again, and by looking at its text, since a
// name misspelt alike in writing and reading would pass the first check unnoticed.
TEST(SettingsFile, EveryElementRoundTripsAndTheSaveIsLogged) {
  TTempFolder folder;
  const std::string path = SettingsFilePath(folder.Str());
  TRecordingLog log;
  ASSERT_TRUE(SaveSettings(path, Unusual(), log));
  EXPECT_EQ(log.Messages(), std::vector<std::string>{"Settings file saved: " + path});

  // The defaults passed in differ from the saved values, for example 4 workers against 16, so a
  // leaf that is skipped keeps the default and breaks the comparison.
  const TSettingsLoad load = LoadSettings(path, DefaultStoredSettings(4));
  EXPECT_TRUE(load.FileExists);
  EXPECT_TRUE(load.ReadToEnd);
  EXPECT_EQ(load.Values, Unusual());
  // Nothing but the file itself is left in the folder.
  EXPECT_EQ(folder.Files(), std::vector<std::string>{SettingsFileName});

  const std::string text = ReadBytes(path);
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // text begins with the declaration.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u) << text;
  EXPECT_NE(text.find("<Program Name=\"Quillon\" Version=\"2.2\">"), std::string::npos);
  // InnitialCond is spelled this way in the file format, and the loading tests use the same name.
  // Changing it on one side alone would turn the leaf into a foreign element.
  EXPECT_NE(text.find("<InnitialCond Value=\"37\" />"), std::string::npos);
}

// A group with no button checked is written as an element without a Value. Reading must turn that
// back into NoCodeChecked instead of keeping the default or stopping, as it would for an integer
// leaf such as CpuNr.
TEST(SettingsFile, UncheckedRadioGroupsLeaveTheirValueOutAndReadBackUnchecked) {
  TTempFolder folder;
  const std::string path = SettingsFilePath(folder.Str());
  TStoredSettings none = Unusual();
  none.NoiseMethodCode = NoCodeChecked;
  none.FilterTestCode = NoCodeChecked;
  TRecordingLog log;
  ASSERT_TRUE(SaveSettings(path, none, log));
  EXPECT_NE(ReadBytes(path).find("<FindNoiseAlg />"), std::string::npos);
  const TSettingsLoad load = LoadSettings(path, DefaultStoredSettings(2));
  EXPECT_TRUE(load.ReadToEnd);
  EXPECT_EQ(load.Values, none);
}

// Nothing is rolled back at a stop: leaves before the bad one keep the values from the file, and
// leaves after it keep the defaults.
TEST(SettingsFile, ReadingStopsAtTheFirstValueThatDoesNotConvert) {
  TTempFolder folder;
  // InnitialCond sits in the middle on purpose. Kcomp_min, EMprecision, ZeroComp and the whole of
  // FiltAndNoisePar follow it with valid values, so a reader that merely skipped the bad leaf
  // would be caught.
  const std::string path = folder.Write(
      SettingsFileName, Document("<Interface><Style Value=\"1\"/><Language Value=\"1\"/></Interface>"
                                 "<Analysis><CpuNr Value=\"3\"/><DecimSym Value=\"1\"/></Analysis>"
                                 "<ModelFitPar><FilterType Value=\"2\"/><InnitialCond Value=\"abc\"/>"
                                 "<Kcomp_min Value=\"4\"/><EMprecision Value=\"0\"/><ZeroComp Value=\"1\"/>"
                                 "</ModelFitPar><FiltAndNoisePar><FindNoiseAlg Value=\"1\"/>"
                                 "<MultiTest Value=\"1\"/></FiltAndNoisePar>"));
  const TStoredSettings defaults = DefaultStoredSettings(8);
  const TSettingsLoad load = LoadSettings(path, defaults);
  EXPECT_TRUE(load.FileExists);
  EXPECT_FALSE(load.ReadToEnd);
  // The place is given as section and leaf, since a leaf name alone can be ambiguous: FilterType
  // occurs in two sections.
  EXPECT_EQ(load.StoppedAt, "ModelFitPar/InnitialCond");
  // Start from the defaults and add just the five leaves that come before the stop.
  TStoredSettings expected = defaults;
  expected.Style = 1;
  expected.Language = 1;
  expected.WorkerCount = 3;
  expected.DecimSym = 1;
  expected.FilterType = 2;
  EXPECT_EQ(load.Values, expected);
}

// The front ends say why the reading stopped: a whole number too large for
// any setting is out of range, not "no number".
TEST(SettingsFile, TheStopSaysWhyTheValueDidNotConvert) {
  TTempFolder folder;
  // An empty Value and a missing Value are different reasons: the first is text that is no number,
  // the second gives nothing to convert. Trailing characters count as well, so 9x is not read as
  // 9.
  const struct {
    const char* Leaf;
    TSettingsStop Reason;
  } cases[] = {
      {"<CpuNr Value=\"99999999999\"/>", TSettingsStop::OutOfRange},
      {"<CpuNr Value=\"-99999999999\"/>", TSettingsStop::OutOfRange},
      {"<CpuNr Value=\"9x\"/>", TSettingsStop::NotANumber},
      {"<CpuNr Value=\"\"/>", TSettingsStop::NotANumber},
      {"<CpuNr/>", TSettingsStop::NoValue},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Leaf);
    const std::string path =
        folder.Write(SettingsFileName, Document(std::string("<Analysis>") + c.Leaf + "</Analysis>"));
    const TSettingsLoad load = LoadSettings(path, DefaultStoredSettings(8));
    EXPECT_EQ(load.StoppedAt, "Analysis/CpuNr");
    EXPECT_EQ(load.StopReason, c.Reason);
    // The worker count passed in survives each kind of failure; an out-of-range number is not
    // clamped to a limit.
    EXPECT_EQ(load.Values.WorkerCount, 8);
  }
}

// A pipe nobody writes to, a device or a folder in the file's place: the
// reading neither waits nor reads, and says why.
TEST(SettingsFile, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
  // Opening a pipe for reading normally blocks until some process opens it for writing. The calls
  // therefore run under a limit of 20 seconds, so that waiting counts as a failure.
  TTempFolder folder;
  const std::string fifo = folder.File("pipe.xml");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(folder.File("folder.xml"));
  const struct {
    std::string Path;
    std::string Problem;
  } cases[] = {
      {fifo, "Is a pipe, not a regular file"},
      {folder.File("folder.xml"), "Is a directory"},
      {"/dev/zero", "Is a device, not a regular file"},
  };
  const TStoredSettings current = Unusual();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    // Skips a path that this system does not have, such as a missing device. The check looks up
    // the file's status without opening it, so it does not wait on the pipe either.
    if (!std::filesystem::exists(c.Path)) continue;
    // Declared outside the lambda so that the results can still be checked after the timed call.
    TSettingsLoad load;
    TInterfaceSettings ui;
    EXPECT_TRUE(test::FinishesWithin(fifo, std::chrono::seconds(20), [&] {
      load = LoadSettings(c.Path, current);
      ui = LoadInterfaceSettings(c.Path);
    }));
    EXPECT_TRUE(load.FileExists);
    EXPECT_EQ(load.Problem, c.Problem);
    // Refusing the path leaves the caller's values as they were, and these differ from the
    // defaults, so a reset would show.
    EXPECT_EQ(load.Values, current);
    EXPECT_TRUE(ui.FileExists);
    EXPECT_FALSE(ui.Style.has_value());
  }
  // Nor is anything written there: the save fails and says so.
  TRecordingLog log;
  // Opening a pipe for writing can block as well, until a reader appears, so the save needs the
  // same limit.
  EXPECT_TRUE(test::FinishesWithin(fifo, std::chrono::seconds(20),
                                   [&] { EXPECT_FALSE(SaveSettings(fifo, current, log)); }));
  EXPECT_EQ(log.Messages(), std::vector<std::string>{"Error saving settings file: " + fifo});
  // The path must still be a pipe: a save that put a regular file in its place would have
  // destroyed something it does not own.
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

// Style comes before the empty CpuNr and is taken from the file. DecimSym comes after it and stays
// at 0 although the file says 1.
TEST(SettingsFile, AnIntegerLeafWithoutValueStopsTheReading) {
  TTempFolder folder;
  const std::string path =
      folder.Write(SettingsFileName, Document("<Interface><Style Value=\"2\"/></Interface>"
                                              "<Analysis><CpuNr/><DecimSym Value=\"1\"/></Analysis>"));
  const TSettingsLoad load = LoadSettings(path, DefaultStoredSettings(8));
  EXPECT_FALSE(load.ReadToEnd);
  EXPECT_EQ(load.StoppedAt, "Analysis/CpuNr");
  EXPECT_EQ(load.Values.Style, 2);
  EXPECT_EQ(load.Values.WorkerCount, 8);
  EXPECT_EQ(load.Values.DecimSym, 0);
}

// Sections and leaves are in a different order from the saved one, with foreign elements between
// them. The result must equal Unusual, so elements have to be found by name and section, not by
// position.
TEST(SettingsFile, ReorderedAndForeignElementsReadAsTheWrittenOrder) {
  TTempFolder folder;
  // FilterType stands in both sections with different meanings: 1 under FiltAndNoisePar is the
  // filter test code, 4 under ModelFitPar is the summarisation. Looking it up without its section
  // would mix up the two.
  const std::string path = folder.Write(
      SettingsFileName,
      Document("<Extra Value=\"9\"/><FiltAndNoisePar><FigureStyle Value=\"1\"/><InterMarkAll Value=\"1\"/>"
               "<SigLevel Value=\"3\"/>"
               "<FilterType Value=\"1\"/><Unknown/><FindNoiseAlg Value=\"3\"/><MultiTest Value=\"1\"/>"
               "</FiltAndNoisePar><ModelFitPar><AutoSave Value=\"1\"/><ZeroComp Value=\"1\"/>"
               "<Iterations Value=\"700\"/><EMprecision Value=\"6\"/><Kcomp_max Value=\"9\"/>"
               "<Kcomp_min Value=\"3\"/><InnitialCond Value=\"37\"/><FilterType Value=\"4\"/>"
               "<PriorCount Value=\"0.25\"/></ModelFitPar>"
               "<Analysis><DecimSym Value=\"1\"/><Note>text</Note><CpuNr Value=\"16\"/></Analysis>"
               "<Interface><Language Value=\"1\"/><Style Value=\"3\"/></Interface>"));
  const TSettingsLoad load = LoadSettings(path, DefaultStoredSettings(4));
  EXPECT_TRUE(load.ReadToEnd);
  EXPECT_EQ(load.Values, Unusual());
}

// One document fragment and the change it should make to the defaults. Expect is called for each
// case, so a case that changes nothing still needs an empty lambda; calling an empty std::function
// throws.
struct TLeafCase {
  // Becomes part of the test's name, for which GoogleTest wants unique names made of letters and
  // digits, without spaces.
  const char* Name;
  std::string Sections;
  std::function<void(TStoredSettings&)> Expect;  // applied to the defaults
  // Set to false for the cases where a value ends the ordered reading; the others rely on this
  // default.
  bool ReadToEnd = true;
};

class SettingsLeaf : public testing::TestWithParam<TLeafCase> {};

// The expected values are the defaults with the case's edit applied, and the loading starts from
// the same defaults. A leaf that the case does not mention must therefore stay untouched.
TEST_P(SettingsLeaf, ReadsAsTheControlWould) {
  const TLeafCase& c = GetParam();
  TTempFolder folder;
  const std::string path = folder.Write(SettingsFileName, Document(c.Sections));
  TStoredSettings expected = DefaultStoredSettings(4);
  c.Expect(expected);
  const TSettingsLoad load = LoadSettings(path, DefaultStoredSettings(4));
  EXPECT_EQ(load.Values, expected);
  EXPECT_EQ(load.ReadToEnd, c.ReadToEnd);
}

std::string Noise(const std::string& leaf) { return "<FiltAndNoisePar>" + leaf + "</FiltAndNoisePar>"; }
std::string Fit(const std::string& leaf) { return "<ModelFitPar>" + leaf + "</ModelFitPar>"; }

// Radio codes without a matching button read as unchecked, check boxes are on only for a value
// equal to 1, and spin values are rounded and then held in range: 12.5 gives 12 because ties go to
// the even number. A list item outside its list is ignored, so Style 5 and Language 2 change
// nothing while SigLevel 4 is taken. An integer leaf is stricter: 2.5 for CpuNr ends the reading
// instead of being rounded, whereas 16 is kept although the defaults were made for 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsLeaf,
    testing::Values(
        TLeafCase{"NoiseFirstComponent", Noise("<FindNoiseAlg Value=\"3\"/>"),
                  [](TStoredSettings& s) { s.NoiseMethodCode = NoiseCodeFirst; }},
        TLeafCase{"NoiseCodeOfNoButton", Noise("<FindNoiseAlg Value=\"7\"/>"),
                  [](TStoredSettings& s) { s.NoiseMethodCode = NoCodeChecked; }},
        TLeafCase{"NoiseWithoutValue", Noise("<FindNoiseAlg/><MultiTest Value=\"1\"/>"),
                  [](TStoredSettings& s) {
                    // Unlike an integer leaf, a radio group without a value does not end the
                    // reading, which the MultiTest leaf after it proves.
                    s.NoiseMethodCode = NoCodeChecked;
                    s.MultiTest = true;
                  }},
        TLeafCase{"NoiseText", Noise("<FindNoiseAlg Value=\"abc\"/><SigLevel Value=\"0\"/>"),
                  [](TStoredSettings& s) {
                    // Text that would stop the reading at a spin value only unchecks a radio
                    // group; the SigLevel after it is still read.
                    s.NoiseMethodCode = NoCodeChecked;
                    s.SigLevelItem = 0;
                  }},
        TLeafCase{"FilterTestTTest", Noise("<FilterType Value=\"1\"/>"),
                  [](TStoredSettings& s) { s.FilterTestCode = FilterTestTTest; }},
        TLeafCase{"FilterTestOfNoButton", Noise("<FilterType Value=\"2\"/>"),
                  [](TStoredSettings& s) { s.FilterTestCode = NoCodeChecked; }},
        TLeafCase{"CheckOneAsNumber", Fit("<ZeroComp Value=\" 1.0\"/>"),
                  [](TStoredSettings& s) { s.ZeroComp = true; }},
        TLeafCase{"CheckTwoIsOff", Fit("<ZeroComp Value=\"2\"/><AutoSave Value=\"1\"/>"),
                  [](TStoredSettings& s) { s.AutoSave = true; }},
        TLeafCase{"SpinRoundsHalfToEven", Fit("<InnitialCond Value=\"12.5\"/>"),
                  [](TStoredSettings& s) { s.InitialConditions = 12; }},
        TLeafCase{"SpinClampedToItsRange", Fit("<InnitialCond Value=\"5000\"/><Iterations Value=\"3\"/>"),
                  [](TStoredSettings& s) {
                    // 5000 is brought down to the upper limit of 1000, and 3 is lifted to the
                    // lower limit of 100. Neither counts as a failed conversion.
                    s.InitialConditions = 1000;
                    s.Iterations = 100;
                  }},
        TLeafCase{"MinimumAboveMaximumLiftsIt", Fit("<Kcomp_min Value=\"9\"/>"),
                  [](TStoredSettings& s) { s.KMin = s.KMax = 9; }},
        TLeafCase{"MaximumBelowMinimumLowersIt", Fit("<Kcomp_max Value=\"1\"/>"),
                  [](TStoredSettings& s) { s.KMin = s.KMax = 1; }},
        TLeafCase{"ItemOutsideItsListIgnored",
                  "<Interface><Style Value=\"5\"/><Language Value=\"2\"/></Interface>" +
                      Fit("<EMprecision Value=\"8\"/><FilterType Value=\"-1\"/>") +
                      Noise("<SigLevel Value=\"4\"/>"),
                  [](TStoredSettings& s) { s.SigLevelItem = 4; }},
        // Added after the ordered leaves: read on its own, never stopping the reading.
        TLeafCase{"PriorCountAfterAStop", Fit("<InnitialCond Value=\"abc\"/><PriorCount Value=\" 0.5 \"/>"),
                  [](TStoredSettings& s) { s.PriorCount = 0.5; }, false},
        TLeafCase{"PriorCountOutsideItsRangeIgnored",
                  Fit("<PriorCount Value=\"0\"/><FilterType Value=\"5\"/>"), [](TStoredSettings&) {}},
        TLeafCase{"CpuNrAboveTheProcessorsKept", "<Analysis><CpuNr Value=\"16\"/></Analysis>",
                  [](TStoredSettings& s) { s.WorkerCount = 16; }},
        TLeafCase{"IntegerWithFractionStops",
                  "<Analysis><CpuNr Value=\"2.5\"/><DecimSym Value=\"1\"/></Analysis>",
                  [](TStoredSettings&) {}, false}),
    [](const testing::TestParamInfo<TLeafCase>& info) { return std::string(info.param.Name); });

// The values passed in are the unusual ones, so falling back to defaults would be noticed.
// FileExists alone separates a missing file from one that is there but yields nothing.
TEST(SettingsFile, FilesThatCannotBeReadChangeNothing) {
  TTempFolder folder;
  const TStoredSettings current = Unusual();
  struct TCase {
    const char* Name;
    // An empty optional and an empty string are distinct cases: the first leaves the path without
    // a file, the second creates a file of zero bytes.
    std::optional<std::string> Bytes;  // none: no file at all
    bool Exists;
  } cases[] = {
      {"missing", std::nullopt, false},
      {"empty", "", true},
      {"not XML", "Style=1\n", true},
      {"other root",
       "<?xml version=\"1.0\"?><Settings><Interface><Style Value=\"1\"/></Interface></Settings>", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = folder.File(std::string(c.Name) + ".xml");
    if (c.Bytes) folder.Write(std::string(c.Name) + ".xml", *c.Bytes);
    const TSettingsLoad load = LoadSettings(path, current);
    EXPECT_EQ(load.FileExists, c.Exists);
    EXPECT_EQ(load.Values, current);
    // The shorter reading of the interface section has to follow the same rules. In particular,
    // the Style under the foreign root must not be picked up.
    const TInterfaceSettings ui = LoadInterfaceSettings(path);
    EXPECT_EQ(ui.FileExists, c.Exists);
    EXPECT_FALSE(ui.Style.has_value());
  }
}

// Style is read first even when Language stands before it in the file. A Style that does not
// convert therefore leaves Language unset too, although its own value is valid.
TEST(SettingsFile, InterfaceSettingsReadStyleThenLanguage) {
  TTempFolder folder;
  const std::string both = folder.Write(
      "both.xml", Document("<Analysis/><Interface><Language Value=\"1\"/><Style Value=\"4\"/></Interface>"));
  EXPECT_EQ(LoadInterfaceSettings(both).Style, 4);
  EXPECT_EQ(LoadInterfaceSettings(both).Language, 1);
  const std::string broken = folder.Write(
      "broken.xml", Document("<Interface><Style Value=\"x\"/><Language Value=\"1\"/></Interface>"));
  EXPECT_FALSE(LoadInterfaceSettings(broken).Style.has_value());
  EXPECT_FALSE(LoadInterfaceSettings(broken).Language.has_value());
}

// FileExists is what tells a first run from a later one, so it must reflect the disk at each load
// and not an earlier answer.
TEST(SettingsFile, DeletingTheFileMakesTheNextStartAFirstRun) {
  TTempFolder folder;
  const std::string path = SettingsFilePath(folder.Str());
  TRecordingLog log;
  ASSERT_TRUE(SaveSettings(path, DefaultStoredSettings(2), log));
  EXPECT_TRUE(LoadSettings(path, DefaultStoredSettings(2)).FileExists);
  std::remove(path.c_str());
  EXPECT_FALSE(LoadSettings(path, DefaultStoredSettings(2)).FileExists);
}

TEST(SettingsFile, SavingIntoAFolderThatCannotBeMadeLogsTheErrorAndKeepsTheOldFile) {
  TTempFolder folder;
  // A plain file where the folder should be: no user, not even the superuser,
  // can create files below it.
  const std::string blocker = folder.Write("blocker", "x");
  const std::string path = blocker + "/" + SettingsFileName;
  TRecordingLog log;
  EXPECT_FALSE(SaveSettings(path, Unusual(), log));
  EXPECT_EQ(log.Messages(), std::vector<std::string>{"Error saving settings file: " + path});

  // A failed replacement leaves the old file whole and no temporary behind.
  const std::string kept = SettingsFilePath(folder.Str());
  // From here on the log only collects messages; the checks are about what is left on the disk.
  ASSERT_TRUE(SaveSettings(kept, Unusual(), log));
  const std::string before = ReadBytes(kept);
  // A directory stands at the target path, and a regular file cannot replace a directory, so this
  // save has to fail and clean up after itself.
  ASSERT_EQ(::mkdir(folder.File("dir.xml").c_str(), 0755), 0);
  EXPECT_FALSE(SaveSettings(folder.File("dir.xml"), DefaultStoredSettings(1), log));
  EXPECT_EQ(ReadBytes(kept), before);
  // Three entries mean that the failed save left no temporary file.
  EXPECT_EQ(folder.Files().size(), 3u);  // blocker, the settings file, dir.xml
}

// Neither config nor quillon exists yet, so the save must create both levels before it can write
// the file.
TEST(SettingsFile, SavingCreatesTheConfigurationFolder) {
  TTempFolder folder;
  const std::string path = SettingsFilePath(folder.File("config/quillon"));
  TRecordingLog log;
  ASSERT_TRUE(SaveSettings(path, Unusual(), log));
  EXPECT_EQ(LoadSettings(path, {}).Values, Unusual());
}

// The settings folder depends on XDG_CONFIG_HOME and HOME, which belong to the whole process. The
// fixture stores both before each test and restores them afterwards, so that a changed value does
// not leak into other tests.
class SettingsFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    Remember("XDG_CONFIG_HOME", Xdg);
    Remember("HOME", Home);
  }
  // Runs even after a failed assertion, and before the members are destroyed, so the variables are
  // put back while Folder still exists.
  void TearDown() override {
    Restore("XDG_CONFIG_HOME", Xdg);
    Restore("HOME", Home);
  }
  // Copies the text, because the pointer from getenv may become invalid once the variable is
  // changed. A variable that is not set leaves the slot empty.
  static void Remember(const char* name, std::optional<std::string>& slot) {
    if (const char* v = std::getenv(name)) slot = v;
  }
  static void Restore(const char* name, const std::optional<std::string>& slot) {
    // A variable that was unset must be removed again, not set to an empty string, which would be
    // a different state.
    if (slot)
      ::setenv(name, slot->c_str(), 1);
    else
      ::unsetenv(name);
  }
  std::optional<std::string> Xdg, Home;
  TTempFolder Folder;
};

TEST_F(SettingsFolderTest, ProgramFolderWhenWritableElseTheUsersConfigurationFolder) {
  ::setenv("XDG_CONFIG_HOME", Folder.File("xdg/").c_str(), 1);
  ::setenv("HOME", Folder.File("home").c_str(), 1);
  // A writable program folder is chosen as it is, with its trailing separator dropped.
  EXPECT_EQ(SettingsFolder(Folder.Str() + "/"), Folder.Str());
  EXPECT_TRUE(Folder.Files().empty()) << "the writability probe was left behind";

  // A plain file in place of the folder makes writing below it fail for every user, the superuser
  // included, where permission bits would not.
  const std::string unwritable = Folder.Write("program", "not a folder");
  // XDG_CONFIG_HOME was set with a trailing slash, and the result must not contain a doubled one.
  EXPECT_EQ(SettingsFolder(unwritable), Folder.File("xdg") + "/quillon");
  ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
  // A relative XDG_CONFIG_HOME is ignored and counts as unset, so the folder falls back to .config
  // under HOME.
  EXPECT_EQ(SettingsFolder(unwritable), Folder.File("home") + "/.config/quillon");
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(SettingsFolder(unwritable), Folder.File("home") + "/.config/quillon");
}

// An installed program keeps its settings with the user even when it could
// write beside itself (the superuser can write into /usr/bin).
TEST_F(SettingsFolderTest, InstalledProgramsKeepTheirSettingsWithTheUser) {
  ::setenv("XDG_CONFIG_HOME", Folder.File("xdg").c_str(), 1);
  // One of the paths ends in a slash, so the comparison with the system folders has to work with
  // and without it.
  for (const std::string program : {"/usr/bin", "/usr/local/bin/", "/bin", "/sbin"}) {
    SCOPED_TRACE(program);
    EXPECT_EQ(SettingsFolder(program), Folder.File("xdg") + "/quillon");
  }
}

// The seed and the recent tables are elements an older reader skips; a value
// of theirs that does not convert is skipped too, never stopping the reading.
TEST(SettingsFile, SeedAndRecentTablesRoundTripAndNeverStopTheReading) {
  TTempFolder folder;
  const std::string path = SettingsFilePath(folder.Str());
  TStoredSettings extras = Unusual();
  // The largest 64-bit number. Passing it through a signed integer or a double would change it, so
  // both writing and reading must stay unsigned and exact.
  extras.Seed = 18446744073709551615ull;
  // The first path holds a two-byte UTF-8 letter and a space, and both must survive the XML.
  extras.RecentTables = {"/data/S\xc3\xa9rie 1.txt", "/data/b.txt"};
  TRecordingLog log;
  ASSERT_TRUE(SaveSettings(path, extras, log));
  EXPECT_NE(ReadBytes(path).find("<RandomSeed Value=\"18446744073709551615\" />"), std::string::npos);
  EXPECT_EQ(LoadSettings(path, DefaultStoredSettings(2)).Values, extras);
  // An absent seed is written as the word auto, not left out, so that reading it can clear a seed
  // that is already set.
  extras.Seed.reset();
  ASSERT_TRUE(SaveSettings(path, extras, log));
  EXPECT_NE(ReadBytes(path).find("<RandomSeed Value=\"auto\" />"), std::string::npos);
  // Starts from a seed of 5: if auto were merely skipped, the 5 would remain and the comparison
  // would fail.
  TStoredSettings seeded = DefaultStoredSettings(2);
  seeded.Seed = 5;
  EXPECT_EQ(LoadSettings(path, seeded).Values, extras);

  // In the first two cases the seed does not convert, one being negative and the other one past
  // the 64-bit maximum, so the current 7 stays. In the third, the seed and the tables are read
  // although InnitialCond stopped the ordered leaves; the table without a value and the repeated
  // /a.txt are dropped, and the order of first appearance is kept.
  struct TCase {
    const char* Name;
    std::string Sections;
    std::optional<std::uint64_t> Seed;
    std::vector<std::string> Recent;
  } cases[] = {
      {"seed that is no number", "<Analysis><RandomSeed Value=\"-3\"/></Analysis>", 7, {}},
      {"seed past 64 bits", "<Analysis><RandomSeed Value=\"18446744073709551616\"/></Analysis>", 7, {}},
      {"after a value that stopped the reading",
       "<ModelFitPar><InnitialCond Value=\"abc\"/></ModelFitPar><Analysis><RandomSeed Value=\" 42 \"/>"
       "</Analysis><RecentTables><Table Value=\"/a.txt\"/><Table/><Table Value=\"/a.txt\"/>"
       "<Table Value=\"/b.txt\"/></RecentTables>",
       42,
       {"/a.txt", "/b.txt"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TStoredSettings current = DefaultStoredSettings(2);
    current.Seed = 7;
    const TSettingsLoad load = LoadSettings(folder.Write("case.xml", Document(c.Sections)), current);
    EXPECT_EQ(load.Values.Seed, c.Seed);
    EXPECT_EQ(load.Values.RecentTables, c.Recent);
  }
}

// A file that is there but cannot be read whole would be replaced at the end
// by one that has lost what it held: it is kept once, beside the new one.
TEST(SettingsFile, AMalformedFileIsKeptAsideOnce) {
  // Malformed covers more than broken XML: a foreign root and a value that ends the reading count
  // too, because a later save would lose what the file held.
  struct TCase {
    const char* Name;
    std::string Bytes;
    bool Malformed;
  } cases[] = {
      {"not XML", "Style=1\n", true},
      {"other root", "<?xml version=\"1.0\"?><Settings/>", true},
      {"a value that stops the reading", Document("<ModelFitPar><InnitialCond Value=\"x\"/></ModelFitPar>"),
       true},
      {"a well-formed file", Document("<Interface><Style Value=\"1\"/></Interface>"), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempFolder folder;
    const std::string path = folder.Write(SettingsFileName, c.Bytes);
    EXPECT_EQ(LoadSettings(path, DefaultStoredSettings(2)).Malformed, c.Malformed);
  }

  TTempFolder folder;
  const std::string path = folder.Write(SettingsFileName, "older broken file");
  // An earlier copy already holds the name. It must be replaced, so that there is at most one kept
  // file however often this happens.
  folder.Write(std::string(SettingsFileName) + ".bad", "an earlier copy");
  TRecordingLog log;
  EXPECT_TRUE(KeepMalformedSettings(path, log));
  EXPECT_EQ(log.Messages(), std::vector<std::string>{"Malformed settings file kept as: " + path + ".bad"});
  EXPECT_EQ(ReadBytes(path + ".bad"), "older broken file");
  ASSERT_TRUE(SaveSettings(path, Unusual(), log));
  EXPECT_EQ(folder.Files().size(), 2u);  // the new file and the one kept copy
  // Nothing to keep, or something that is no regular file: nothing happens.
  EXPECT_FALSE(KeepMalformedSettings(folder.File("absent.xml"), log));
  ASSERT_EQ(::mkfifo(folder.File("pipe.xml").c_str(), 0600), 0);
  EXPECT_FALSE(KeepMalformedSettings(folder.File("pipe.xml"), log));
  // Two messages in all, one for the kept copy and one for the save; the two refused calls log
  // nothing.
  EXPECT_EQ(log.Messages().size(), 2u);
}

// Both kinds of slash count as separators, and exactly one is removed: /a// keeps its first, and a
// lone / becomes empty.
TEST(SettingsFile, TrimPathSeparatorDropsOneTrailingSeparator) {
  const std::pair<std::string, std::string> cases[] = {{"C:\\Program\\", "C:\\Program"},
                                                       {"/opt/quillon/", "/opt/quillon"},
                                                       {"/opt/quillon", "/opt/quillon"},
                                                       {"/a//", "/a/"},
                                                       {"", ""},
                                                       {"/", ""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(TrimPathSeparator(in), out) << in;
}

// Each method must survive the way to its code and back. The numbers 2 and 3 are checked as well,
// because they are what settings files contain: changing both directions together would still
// round-trip but would misread existing files.
TEST(SettingsFile, NoiseCodesMapToTheMethods) {
  for (TNoiseMethod m : {TNoiseMethod::KMeans, TNoiseMethod::Top3, TNoiseMethod::First, TNoiseMethod::Manual})
    EXPECT_EQ(NoiseMethodOfCode(NoiseCodeOf(m)), m);
  EXPECT_EQ(NoiseCodeOf(TNoiseMethod::Manual), 2);
  EXPECT_EQ(NoiseCodeOf(TNoiseMethod::First), 3);
  EXPECT_FALSE(NoiseMethodOfCode(NoCodeChecked).has_value());
}

}  // namespace
}  // namespace quillon
