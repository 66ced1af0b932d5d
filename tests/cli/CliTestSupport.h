#pragma once
// Running the command line in-process with its streams captured.
#include <stdlib.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "CliApp.h"

namespace quillon::cli::test {

// A temporary file standing in for stdout or stderr.
class TCapturedStream {
 public:
  TCapturedStream() : File(std::tmpfile()) {}
  ~TCapturedStream() {
    if (File) std::fclose(File);
  }
  TCapturedStream(const TCapturedStream&) = delete;
  TCapturedStream& operator=(const TCapturedStream&) = delete;

  std::FILE* Get() const { return File; }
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
  std::vector<const char*> argv{"quillon-cli"};
  for (const auto& arg : args) argv.push_back(arg.c_str());
  TCapturedStream out, err;
  TCliResult result;
  result.Status = RunCli(static_cast<int>(argv.size()), argv.data(), out.Get(), err.Get(), interrupt);
  result.Out = out.Text();
  result.Err = err.Text();
  return result;
}

// A fresh empty folder under the system's temporary folder, removed afterwards.
class TTempFolder {
 public:
  TTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillon-cli-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    Path = pattern;
  }
  ~TTempFolder() {
    std::error_code error;
    std::filesystem::remove_all(Path, error);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  std::string Str() const { return Path.string(); }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Path))
      names.push_back(entry.path().filename());
    return names;
  }

 private:
  std::filesystem::path Path;
};

inline std::string Fixture(const std::string& name) { return std::string(QUILLON_FIXTURES) + "/" + name; }

}  // namespace quillon::cli::test
