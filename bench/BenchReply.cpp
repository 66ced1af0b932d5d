// The update reply parser on the largest replies a transfer lets through
// (4 MiB): hostile shapes that once took minutes, and a long list of real
// records. Each must read in a small fraction of a second.
#include <chrono>
#include <cstdio>
#include <string>

#include "Bench.h"
#include "UpdateCheck.h"

namespace {

using namespace quillon::net;

constexpr std::size_t ReplyBytes = 4u << 20;

std::string Repeated(const std::string& unit) {
  std::string text;
  text.reserve(ReplyBytes + unit.size());
  while (text.size() + unit.size() <= ReplyBytes) text += unit;
  return text;
}

int BenchReply(const std::vector<std::string>&) {
  struct TCase {
    const char* Name;
    std::string Body;
  } cases[] = {
      {"semicolons", std::string(ReplyBytes, ';')},
      {"line feeds", std::string(ReplyBytes, '\n')},
      {"</br> tags", Repeated("</br>")},
      {"one record, long notes", "2.3|" + std::string(ReplyBytes - 4, ';')},
      {"30,000 short lines", Repeated("2.3|a;b|F|U\n").substr(0, 30000 * 12)},
      {"1000 records",
       [] {
         std::string records;
         for (int i = 0; i < 1000; ++i) records += "2.3|new chart;faster fitting|https://example.org/f|U\n";
         return records;
       }()},
  };
  for (const auto& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    const TUpdateReply reply = ParseUpdateReply(c.Body);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("reply %-24s %8zu bytes: %8.1f ms  (%zu entries%s%s)\n", c.Name, c.Body.size(), ms,
                reply.Updates.size(), reply.Error.empty() ? "" : ", refused: ", reply.Error.c_str());
  }
  return 0;
}

const quillon::bench::TRegisterCommand registerReply("reply", BenchReply);

}  // namespace
