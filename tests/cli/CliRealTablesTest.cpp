// SPDX-License-Identifier: GPL-3.0-or-later
// The command line on real tables nobody here prepared: a microarray table
// whose sample names are patient numbers, and an RNA-seq count table.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "CliTestSupport.h"

namespace quillon::cli {
namespace {

using test::Fixture;
using test::RunCliWith;
using test::TTempFolder;

const std::string Microarray = Fixture("all19/ALL_19samples_every32.tsv");
const std::string Counts = Fixture("counts_li/Li_sum_every16.tsv");

struct TRun {
  nlohmann::json Summary;
  std::string Log;
  std::string Filtered;  // the filtered table's text
};

TRun RunTable(const std::vector<std::string>& options, const std::string& table) {
  TTempFolder out;
  std::vector<std::string> args{"--seed", "1",     "--init",  "3",      "--figures", "none",
                                "--json", "--out", out.Str(), "--name", "run"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(table);
  const test::TCliResult result = RunCliWith(args);
  EXPECT_EQ(result.Status, 0) << result.Err;
  TRun run;
  run.Log = result.Err;
  if (result.Status != 0) return run;
  run.Summary = nlohmann::json::parse(result.Out);
  std::ifstream filtered(out.File("run [Filtered Data].txt"), std::ios::binary);
  std::ostringstream text;
  text << filtered.rdbuf();
  run.Filtered = text.str();
  return run;
}

// Patient numbers with leading zeros above log2 values: without options the
// first line names the samples, the scale is the logarithmic one, and the run
// is the one the named table gives. Read as data, the numbers up to 12007
// made the table "linear", and log2 of log2 values kept no row.
TEST(CliRealTables, NumberedSampleNamesReadAsNames) {
  const TRun plain = RunTable({}, Microarray);
  const TRun named = RunTable({"--header", "yes"}, Microarray);
  ASSERT_TRUE(plain.Summary.is_object() && named.Summary.is_object());
  const auto columns = plain.Summary["settings"]["columns"].get<std::vector<std::string>>();
  ASSERT_EQ(columns.size(), 19u);
  EXPECT_EQ(columns.front(), "01005");
  EXPECT_EQ(columns.back(), "12007");
  EXPECT_EQ(plain.Summary["settings"]["scale"], "log");
  EXPECT_NE(plain.Log.find("Note: The first line was read as column names"), std::string::npos);
  EXPECT_NE(plain.Log.find("Detected scale: Logarithmic, largest value "), std::string::npos) << plain.Log;
  EXPECT_EQ(plain.Summary["rows"], named.Summary["rows"]);
  EXPECT_EQ(plain.Summary["noise_level"], named.Summary["noise_level"]);
  EXPECT_EQ(plain.Filtered, named.Filtered);
  const int kept = plain.Summary["rows"]["out"].get<int>();
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, 395);

  // Read as data on purpose, the scale line shows the header row at once.
  const TRun asData = RunTable({"--header", "no"}, Microarray);
  EXPECT_NE(asData.Log.find("Detected scale: Linear, largest value 12007 in row 1, column Column20"),
            std::string::npos)
      << asData.Log;
}

std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::istringstream in(line);
  for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
  return cells;
}

// Gene -> its counts, from a table's text; the first line names the columns.
std::map<std::string, std::vector<double>> CountsOf(const std::string& text) {
  std::map<std::string, std::vector<double>> genes;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> cells = Cells(line);
    if (cells.empty()) continue;
    std::vector<double> counts;
    for (std::size_t c = 1; c < cells.size(); ++c) counts.push_back(std::stod(cells[c]));
    genes[cells[0]] = counts;
  }
  return genes;
}

// A gene with at least as many reads as another in every lane, and more in
// one, has more reads: the counts summary may not remove it and keep the
// other. The signal mean over positive values did (0, 0, 0, 5 above 1, 1,
// 22, 24), and the table's whole numbers suggest the counts summary.
TEST(CliRealTables, CountsSummaryKeepsNoGeneBelowOneItRemoves) {
  std::ifstream file(Counts, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  const std::map<std::string, std::vector<double>> all = CountsOf(text.str());
  ASSERT_EQ(all.size(), 3095u);

  const TRun run = RunTable({"--summary", "C"}, Counts);
  ASSERT_TRUE(run.Summary.is_object());
  EXPECT_EQ(run.Summary["settings"]["filter"], "C");
  EXPECT_EQ(run.Summary["settings"]["prior_count"], 2.0);
  EXPECT_NE(run.Log.find("Method: C - Counts (log CPM)"), std::string::npos);
  const std::map<std::string, std::vector<double>> kept = CountsOf(run.Filtered);
  ASSERT_GT(kept.size(), 0u);
  ASSERT_LT(kept.size(), all.size());

  std::vector<std::vector<double>> keptCounts, removedCounts;
  for (const auto& [gene, counts] : all) (kept.count(gene) ? keptCounts : removedCounts).push_back(counts);
  const auto dominates = [](const std::vector<double>& a, const std::vector<double>& b) {
    bool more = false;
    for (std::size_t c = 0; c < a.size(); ++c) {
      if (a[c] < b[c]) return false;
      more = more || a[c] > b[c];
    }
    return more;
  };
  int crossings = 0;
  for (const auto& removed : removedCounts)
    for (const auto& k : keptCounts) crossings += dominates(removed, k) ? 1 : 0;
  EXPECT_EQ(crossings, 0);

  const TRun plain = RunTable({}, Counts);
  EXPECT_NE(plain.Log.find("Note: Every value is a whole number: if they are read counts, the summary "
                           "\"C - Counts (log CPM)\" treats them as counts"),
            std::string::npos)
      << plain.Log;
}

}  // namespace
}  // namespace quillon::cli
