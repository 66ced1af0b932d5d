/*
 * Reads Key=Value settings from a text file and looks them up, with environment variables taking
 * precedence. LoadServiceConfig stores the file's pairs alone; Get consults the environment on
 * each call, through EnvironmentName, before it turns to the stored pairs. A key absent from both
 * comes back as an empty string, the same as one set to nothing.
 */
#include "ServiceConfig.h"

#include <cstdlib>
#include <filesystem>

#include "core/FileIo.h"

namespace quillon::net {

namespace {

// A configuration of addresses and credits; far more is no configuration.
constexpr std::size_t MaxConfigBytes = 1 << 20;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string Trimmed(const std::string& text) {
  std::size_t first = 0, last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

}  // namespace

std::string TServiceConfig::Get(const std::string& key) const {
  // A variable that is set but empty still wins over the file, since only a null pointer falls
  // through.
  if (const char* value = std::getenv(EnvironmentName(key).c_str())) return value;
  const auto it = Values.find(key);
  return it == Values.end() ? std::string() : it->second;
}

std::string EnvironmentName(const std::string& key) {
  std::string name = "QUILLON_";
  for (std::size_t i = 0; i < key.size(); ++i) {
    const char c = key[i];
    const bool upper = c >= 'A' && c <= 'Z';
    // An underscore goes in where a capital follows a small letter or a digit, so a run of
    // capitals stays together: after the prefix, "Tls12Mode" gives TLS12_MODE and "HTTPPort" gives
    // HTTPPORT.
    if (upper && i > 0) {
      const char before = key[i - 1];
      if ((before >= 'a' && before <= 'z') || (before >= '0' && before <= '9')) name += '_';
    }
    name += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return name;
}

TServiceConfig LoadServiceConfig(const std::string& path) {
  TServiceConfig config;
  // A pipe or a device in the file's place is passed over, not waited on.
  std::string text = ReadRegularFile(path, MaxConfigBytes).Bytes;
  // Left in place, the byte order mark would become part of the first line's key.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = Trimmed(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = Trimmed(line.substr(0, equals));
    // A key given twice keeps its last value, and later '=' signs belong to the value: "A=b=c"
    // stores "b=c".
    if (!key.empty()) config.Set(key, Trimmed(line.substr(equals + 1)));
  }
  return config;
}

std::string ServiceConfigPath(const std::string& folder) {
  return (std::filesystem::path(folder) / ServiceConfigFileName).string();
}

}  // namespace quillon::net
