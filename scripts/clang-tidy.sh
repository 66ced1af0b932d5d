#!/usr/bin/env bash
# clang-tidy with the checked-in .clang-tidy over the program's sources in
# src/ (the tests are left out), in parallel, from the compile_commands.json
# of a build folder. Fails on any finding.
#   scripts/clang-tidy.sh BUILD_FOLDER [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:?build folder}" && pwd)
jobs=${2:-$(nproc)}
tidy=$(command -v clang-tidy-14 || command -v clang-tidy)
runner=$(command -v run-clang-tidy-14 || command -v run-clang-tidy)
set +e
"$runner" -p "$build" -j "$jobs" -quiet -clang-tidy-binary "$tidy" \
  "^$PWD/src/(analysis|net|cli|ui|chart)/.*\.cpp$" 2>&1 |
  grep -v -E '^([0-9]+ warnings? generated\.|Suppressed [0-9]+ warnings|Use -header-filter)'
exit "${PIPESTATUS[0]}"
