#pragma once
// The addresses and mail account of the network services and links. They are
// never built into the program: they come from a UTF-8 text file of
// Key=Value lines beside the settings file, and an environment variable
// QUILLON_<KEY_IN_UPPER_SNAKE_CASE> overrides any key (so a password need not
// be stored in a file at all).
#include <map>
#include <string>

namespace quillon::net {

inline constexpr const char* ServiceConfigFileName = "quillon.conf";

class TServiceConfig {
 public:
  // The value of a key, the environment's if set there; empty when unset.
  std::string Get(const std::string& key) const;
  void Set(const std::string& key, const std::string& value) { Values[key] = value; }

 private:
  std::map<std::string, std::string> Values;
};

// Reads the file (a missing or unreadable file, or anything but a regular
// file, gives an empty configuration)
// and lays the environment's overrides over it. Lines are trimmed; blank lines
// and lines starting with '#' are skipped; a line is split at its first '='.
TServiceConfig LoadServiceConfig(const std::string& path);

// "SmtpCaFile" -> "QUILLON_SMTP_CA_FILE".
std::string EnvironmentName(const std::string& key);

// The configuration file inside the given folder.
std::string ServiceConfigPath(const std::string& folder);

}  // namespace quillon::net
