// The levels of the automatic methods side by side: the log's note and the
// JSON summary against separate runs with each method.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliTestSupport.h"
#include "JsonReport.h"

namespace quillon::cli {
namespace {

using test::Fixture;
using test::RunCliWith;
using test::TTempFolder;

// 420 values in five groups far apart (means 1, 3, 5, 8 and 11), fitted with
// five components: First takes the first crossing, Top-3 the one below the
// three highest components, and K-means, splitting the components by their
// unscaled means, the one between 5 and 8.
const std::string FiveGroups = Fixture("five_groups.txt");

TEST(CliLevels, EveryMethodsLevelMatchesItsOwnRun) {
  for (const char* filtration : {"low", "high", "mark"}) {
    SCOPED_TRACE(filtration);
    std::vector<TJson> runs;
    for (const char* method : {"kmeans", "top3", "first"}) {
      SCOPED_TRACE(method);
      TTempFolder out;
      const auto result = RunCliWith({"--kmin", "5", "--kmax", "5", "--init", "3", "--seed", "1", "--threads",
                                      "1", "--method", method, "--filtration", filtration, "--json", "--out",
                                      out.Str(), FiveGroups});
      ASSERT_EQ(result.Status, ExitOk) << result.Err;
      // Read as the double it is written as, not as the summary's float type.
      const nlohmann::json json = nlohmann::json::parse(result.Out);
      const auto& own = json["levels"][method];
      // The chosen level is the summary's noise level; its entry repeats it exactly.
      EXPECT_EQ(own["level"].get<double>(), json["noise_level"].get<double>());
      const int in = json["rows"]["in"].get<int>();
      const int kept = std::string(filtration) == "mark" ? in - json["rows"]["marked"].get<int>()
                                                         : json["rows"]["out"].get<int>();
      EXPECT_EQ(own["kept"].get<int>(), kept);
      EXPECT_FLOAT_EQ(own["share"].get<float>(), static_cast<float>(kept) / in);
      // The note names the three in this order, each with its kept rows.
      const std::size_t at = result.Err.find("   Note: levels by method: K-means ");
      ASSERT_NE(at, std::string::npos) << result.Err;
      const std::string note = result.Err.substr(at, result.Err.find('\n', at) - at);
      std::size_t from = 0;
      for (const auto& [name, key] :
           {std::pair{"K-means ", "kmeans"}, {"Top-3 ", "top3"}, {"First ", "first"}}) {
        from = note.find(name, from);
        ASSERT_NE(from, std::string::npos) << note;
        const std::string keeps =
            " keeps " + std::to_string(json["levels"][key]["kept"].get<int>()) + " rows";
        EXPECT_EQ(note.find(keeps, from), note.find(" keeps ", from)) << note;
      }
      runs.push_back(json["levels"]);
    }
    // Every run shows the same three levels, and they differ.
    EXPECT_EQ(runs[1], runs[0]);
    EXPECT_EQ(runs[2], runs[0]);
    const double kmeans = runs[0]["kmeans"]["level"], top3 = runs[0]["top3"]["level"],
                 first = runs[0]["first"]["level"];
    EXPECT_LT(first, top3);
    EXPECT_LT(top3, kmeans);
  }
}

}  // namespace
}  // namespace quillon::cli
