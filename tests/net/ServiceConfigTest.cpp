/*
 * Exercises the service configuration from key name to looked-up value: the mapping of keys to
 * environment variables, the parsing of key=value lines, and the order in which sources win. Cases
 * that need a file create it in a temporary folder, load it and query the result with Get, where
 * an unset key reads as an empty string.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>

#include "PipeWatchdog.h"
#include "ServiceConfig.h"
#include "TempFolder.h"

using namespace quillon::net;

TEST(ServiceConfig, EnvironmentNamesAreUpperSnakeCase) {
  // A capital inside a key starts a new word, so SmtpCaFile becomes SMTP_CA_FILE behind the
  // prefix, while Credits gains no further underscore.
  const std::pair<const char*, const char*> cases[] = {
      {"SmtpPassword", "QUILLON_SMTP_PASSWORD"},
      {"UpdateServiceUrl", "QUILLON_UPDATE_SERVICE_URL"},
      {"SmtpCaFile", "QUILLON_SMTP_CA_FILE"},
      {"Credits", "QUILLON_CREDITS"},
  };
  for (const auto& [key, name] : cases) EXPECT_EQ(EnvironmentName(key), name) << key;
}

TEST(ServiceConfig, ReadsKeyValueLinesAndSkipsCommentsAndJunk) {
  quillon::test::TTempFolder folder;
  folder.Write(ServiceConfigFileName,
               "\xEF\xBB\xBF# the service\r\n"
               "  UpdateServiceUrl = http://127.0.0.1:8/x.php?a=b  \r\n"
               "\n"
               "no equals sign here\n"
               "=value without key\n"
               "#SmtpHost=commented.out\n"
               "FeedbackSender=first@example.org\n"
               "FeedbackSender=second@example.org\n"
               "Credits=Zo\xC3\xAB =)\n"
               "SmtpUser=");
  const TServiceConfig config = LoadServiceConfig(ServiceConfigPath(folder.Str()));
  // Only the first equals sign splits a line, so a=b stays in the value; the outer blanks and the
  // carriage return are dropped.
  EXPECT_EQ(config.Get("UpdateServiceUrl"), "http://127.0.0.1:8/x.php?a=b");
  EXPECT_EQ(config.Get("SmtpHost"), "");
  // Of two lines with the same key the later one wins.
  EXPECT_EQ(config.Get("FeedbackSender"), "second@example.org");
  EXPECT_EQ(config.Get("Credits"), "Zo\xC3\xAB =)");
  EXPECT_EQ(config.Get("SmtpUser"), "");
  EXPECT_EQ(config.Get(""), "");
}

TEST(ServiceConfig, MissingFileIsEmptyAndTheEnvironmentOverridesTheFile) {
  EXPECT_EQ(LoadServiceConfig("/nonexistent/quillon.conf").Get("SmtpHost"), "");

  quillon::test::TTempFolder folder;
  const std::string path = folder.Write("quillon.conf", "SmtpPassword=from-file\nSmtpHost=file.host\n");
  ::setenv("QUILLON_SMTP_PASSWORD", "from-env", 1);
  const TServiceConfig config = LoadServiceConfig(path);
  EXPECT_EQ(config.Get("SmtpPassword"), "from-env");
  EXPECT_EQ(config.Get("SmtpHost"), "file.host");
  ::unsetenv("QUILLON_SMTP_PASSWORD");
  // The same object now answers from the file, so Get consults the environment at each lookup and
  // loading must keep the file's value.
  EXPECT_EQ(config.Get("SmtpPassword"), "from-file");
}

// A pipe in the file's place is passed over, not waited on (the desktop
// program reads the file while it starts).
TEST(ServiceConfig, APipeInTheFilesPlaceGivesAnEmptyConfiguration) {
  quillon::test::TTempFolder folder;
  const std::string fifo = folder.File("quillon.conf");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  TServiceConfig config;
  EXPECT_TRUE(quillon::test::FinishesWithin(fifo, std::chrono::seconds(20),
                                            [&] { config = LoadServiceConfig(fifo); }));
  EXPECT_EQ(config.Get("SmtpHost"), "");
}
