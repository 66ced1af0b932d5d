/*
 * Runs the command line inside the test process and hands back its exit status and everything it
 * wrote. RunCliWith gives RunCli two temporary files as its streams and reads them back once the
 * call has returned.
 */
#pragma once
// Running the command line in-process with its streams captured.
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "CliApp.h"
#include "TempFolder.h"

namespace quillon::cli::test {

// A temporary file standing in for stdout or stderr.
class TCapturedStream {
 public:
  TCapturedStream() : File(std::tmpfile()) {}
  ~TCapturedStream() {
    if (File) std::fclose(File);
  }
  // The destructor closes the file, so a copy would close it a second time.
  TCapturedStream(const TCapturedStream&) = delete;
  TCapturedStream& operator=(const TCapturedStream&) = delete;

  std::FILE* Get() const { return File; }
  // Flushing and rewinding must come before the read: the stream was last written to, and its
  // position is at the end.
  std::string Text() const {
    std::fflush(File);
    std::rewind(File);
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, File)) > 0) text.append(buffer, n);
    return text;
  }

 private:
  std::FILE* File;
};

struct TCliResult {
  int Status = -1;
  std::string Out;
  std::string Err;
};

inline TCliResult RunCliWith(const std::vector<std::string>& args,
                             const std::atomic<bool>* interrupt = nullptr) {
  // Holds pointers into args, which must stay unchanged until RunCli returns.
  std::vector<const char*> argv{"quillon-cli"};
  for (const auto& arg : args) argv.push_back(arg.c_str());
  TCapturedStream out, err;
  TCliResult result;
  result.Status = RunCli(static_cast<int>(argv.size()), argv.data(), out.Get(), err.Get(), interrupt);
  result.Out = out.Text();
  result.Err = err.Text();
  return result;
}

using quillon::test::TTempFolder;

inline std::string Fixture(const std::string& name) { return std::string(QUILLON_FIXTURES) + "/" + name; }

}  // namespace quillon::cli::test
