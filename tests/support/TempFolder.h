#pragma once
// A folder of its own for one test's files, removed with everything in it.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace quillon::test {

class TTempFolder {
 public:
  TTempFolder() {
    std::random_device seed;
    for (;;) {
      Path = std::filesystem::temp_directory_path() / ("quillon-test-" + std::to_string(seed()));
      if (std::filesystem::create_directory(Path)) break;
    }
  }
  ~TTempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  std::string Str() const { return Path.string(); }
  std::string File(const std::string& name) const { return (Path / name).string(); }

  // The names of the entries in the folder, in no particular order.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Path))
      names.push_back(entry.path().filename());
    return names;
  }

  // Writes bytes to the named file exactly and returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = File(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

 private:
  std::filesystem::path Path;
};

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace quillon::test
