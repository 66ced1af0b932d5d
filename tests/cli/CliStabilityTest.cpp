// --stability: the log's notes, the summary's stability object and the
// stability table, their repeatability, and a level that splits over seeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CliTestSupport.h"
#include "JsonReport.h"

namespace quillon::cli {
namespace {

using test::Fixture;
using test::RunCliWith;
using test::TTempFolder;

// Reads in binary mode so that carriage returns survive on every platform, which the header check
// at the end of the first test relies on. A file that can't be opened yields empty text.
std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each note is cut to start at its marker, so whatever precedes it on a log line takes no part in
// comparing two runs. Lines without the marker are dropped, and the notes keep the order of the
// log.
std::vector<std::string> Notes(const std::string& log) {
  std::vector<std::string> notes;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);)
    if (const std::size_t at = line.find("   Note: over "); at != std::string::npos)
      notes.push_back(line.substr(at));
  return notes;
}

// 420 values in five groups far apart, fitted with five components: every
// method's level is the same crossing under any seed.
TEST(CliStability, EveryMethodStableOnSeparatedGroupsTheSameWhateverTheThreads) {
  // Index 0 holds the run with one thread and index 1 the run with three; the comparisons after
  // the loop pair them up.
  std::vector<std::string> summaries, tables, logs;
  for (const char* threads : {"1", "3"}) {
    SCOPED_TRACE(threads);
    TTempFolder out;
    const auto result = RunCliWith({"--kmin", "5", "--kmax", "5", "--init", "3", "--seed", "1", "--threads",
                                    threads, "--stability", "4", "--stability-table", "--json", "--out",
                                    out.Str(), Fixture("five_groups.txt")});
    ASSERT_EQ(result.Status, ExitOk) << result.Err;
    const nlohmann::json json = nlohmann::json::parse(result.Out);
    const auto& stability = json["stability"];
    EXPECT_EQ(stability["seeds"], 4);
    EXPECT_EQ(stability["seed"], 1);
    for (const char* method : {"kmeans", "top3", "first"}) {
      SCOPED_TRACE(method);
      const auto& m = stability["methods"][method];
      // An assertion rather than an expectation, because the lines below read group 0 of a const
      // JSON value, where an index past the end is undefined.
      ASSERT_EQ(m["groups"].size(), 1u);
      EXPECT_EQ(m["groups"][0]["seeds"], 4);
      EXPECT_EQ(m["kept"]["some"], 0);
      // The first seed is the run's own.
      EXPECT_EQ(m["levels"][0].get<float>(),
                static_cast<float>(json["levels"][method]["level"].get<double>()));
      // With no row kept under only some of the seeds, the rows kept under all of them must be as
      // many as the run itself kept.
      EXPECT_EQ(m["kept"]["always"], json["levels"][method]["kept"]);
    }
    const std::string table = out.File("five_groups [Stability table].txt");
    EXPECT_NE(std::find(json["files"].begin(), json["files"].end(), table), json["files"].end());
    tables.push_back(FileText(table));
    summaries.push_back(stability.dump());
    const std::vector<std::string> notes = Notes(result.Err);
    // Must stop the test here if a note is missing, since the three are joined by index below.
    ASSERT_EQ(notes.size(), 3u) << result.Err;
    for (const std::string& note : notes) {
      EXPECT_NE(note.find(": 100 % near "), std::string::npos) << note;
      EXPECT_NE(note.find("; no row depends on the seed"), std::string::npos) << note;
    }
    logs.push_back(notes[0] + notes[1] + notes[2]);
  }
  EXPECT_EQ(summaries[1], summaries[0]);
  EXPECT_EQ(tables[1], tables[0]);
  EXPECT_EQ(logs[1], logs[0]);
  // The header is cut at the line feed, so the carriage return of its CR LF ending is still there
  // and is part of the expected text.
  EXPECT_EQ(tables[0].substr(0, tables[0].find('\n')), "Name\tK-means seeds\tTop-3 seeds\tFirst seeds\r");
}

TEST(CliStability, WithoutTheOptionTheSummaryHoldsNull) {
  TTempFolder out;
  const auto result = RunCliWith({"--kmin", "5", "--kmax", "5", "--init", "2", "--seed", "1", "--json",
                                  "--out", out.Str(), Fixture("five_groups.txt")});
  ASSERT_EQ(result.Status, ExitOk) << result.Err;
  EXPECT_TRUE(nlohmann::json::parse(result.Out)["stability"].is_null());
  EXPECT_TRUE(Notes(result.Err).empty());
  EXPECT_FALSE(std::filesystem::exists(out.File("five_groups [Stability table].txt")));
}

}  // namespace
}  // namespace quillon::cli
