// SPDX-License-Identifier: GPL-3.0-or-later
// Real read counts on which EM shrinks a component onto the top gene: the
// minimum support keeps such a fit from being chosen, and a level that keeps
// no row is flagged rather than passed on silently.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CliTestSupport.h"
#include "JsonReport.h"
#include "core/SettingRanges.h"

namespace quillon::cli {
namespace {

using test::Fixture;
using test::RunCliWith;
using test::TTempFolder;

const std::string Counts = Fixture("kidney_liver_counts.tsv.gz");
constexpr int CountRows = 1697;

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The fewest rows any component of the chosen models holds.
double SmallestSupport(const TJson& json) {
  double smallest = 1e300;
  for (const auto& sample : json["samples"])
    for (const auto& alpha : sample["alpha"])
      smallest = std::min(smallest, static_cast<double>(alpha.get<float>()) * sample["values"].get<int>());
  return smallest;
}

std::vector<std::string> CountsArgs(const TTempFolder& out, std::vector<std::string> more) {
  std::vector<std::string> args{"--seed", "3",      "--threads", "1",     "--figures", "none",
                                "--json", "--name", "counts",    "--out", out.Str()};
  args.insert(args.end(), more.begin(), more.end());
  args.push_back(Counts);
  return args;
}

TEST(CliRealCounts, WithoutTheGuardTheLevelSitsOnOneGeneAndIsFlagged) {
  TTempFolder out;
  const auto result = RunCliWith(CountsArgs(out, {"--min-support", "0"}));
  ASSERT_EQ(result.Status, ExitOk) << result.Err;
  const TJson json = TJson::parse(result.Out);
  EXPECT_LT(SmallestSupport(json), 2.0);
  EXPECT_EQ(json["rows"]["out"], 0);
  ASSERT_EQ(json["warnings"].size(), 1u);
  const std::string warning = json["warnings"][0];
  EXPECT_EQ(warning.rfind(
                "Warning: the noise level keeps no row of 1697; rows kept by the other methods: Top-3 ", 0),
            0u)
      << warning;
  EXPECT_NE(result.Err.find("   " + warning), std::string::npos) << result.Err;
  // The decompositions table keeps its usual columns without the guard.
  const std::string decompositions = FileText(out.File("counts [Decompositions table].txt"));
  EXPECT_EQ(decompositions.substr(0, decompositions.find('\n')),
            "Sample\tNb of comp\tBIC\tIterations\tAlpha\tMi\tSigma\r");

  // --strict turns the warning into a failure once the results are written.
  TTempFolder strictOut;
  const auto strict = RunCliWith(CountsArgs(strictOut, {"--min-support", "0", "--strict"}));
  EXPECT_EQ(strict.Status, ExitFlagged);
  EXPECT_NE(strict.Err.find("--strict: Warning: the noise level keeps no row"), std::string::npos)
      << strict.Err;
  EXPECT_EQ(strictOut.Files().size(), 3u);
}

TEST(CliRealCounts, TheGuardSetsTheCollapsedFitsAsideAndMarksThem) {
  TTempFolder out;
  const auto result = RunCliWith(CountsArgs(out, {"--strict"}));
  ASSERT_EQ(result.Status, ExitOk) << result.Err;
  const TJson json = TJson::parse(result.Out);
  EXPECT_EQ(json["settings"]["min_support"], MinSupportRange.Default);
  EXPECT_GE(SmallestSupport(json), MinSupportRange.Default);
  const int kept = json["rows"]["out"];
  EXPECT_GT(kept, CountRows / 5);
  EXPECT_LT(kept, CountRows * 4 / 5);
  EXPECT_TRUE(json["warnings"].empty());
  EXPECT_NE(result.Err.find("   Degenerate fits set aside for Average signal: "), std::string::npos)
      << result.Err;

  const std::string decompositions = FileText(out.File("counts [Decompositions table].txt"));
  EXPECT_EQ(decompositions.substr(0, decompositions.find('\n')),
            "Sample\tNb of comp\tBIC\tIterations\tAlpha\tMi\tSigma\tDegenerate\r");
  EXPECT_NE(decompositions.find("\tyes\r\n"), std::string::npos);
  EXPECT_NE(decompositions.find("\tno\r\n"), std::string::npos);
}

}  // namespace
}  // namespace quillon::cli
