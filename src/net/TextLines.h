#pragma once
// Small text helpers the protocol code shares.
#include <string>
#include <vector>

namespace quillon::net {

// Without the bytes up to and including the blank at both ends (control
// characters count as white space).
std::string TrimWhite(const std::string& text);

// The lines of a text split at CR LF, CR and LF.
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace quillon::net
