#!/usr/bin/env bash
# Fails when a checked-in C++ file differs from what .clang-format makes of it,
# naming the files.
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format)
# RcppExports.cpp is written by Rcpp, not by us.
git ls-files -z '*.cpp' '*.h' ':!:bindings/r/src/RcppExports.cpp' | xargs -0 -n 20 -P "$(nproc)" "$format" --dry-run --Werror
