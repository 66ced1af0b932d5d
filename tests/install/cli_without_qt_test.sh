#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The command line built without Qt (-DQUILLON_BUILD_UI=OFF): it links no Qt
# library, passes the library's and the command line's tests, refuses figures
# with a message, and writes the same three tables, byte for byte, as the full
# build's command line with the same seed.
# Usage: cli_without_qt_test.sh SOURCE WORK FULL_QUILLON_CLI
set -uo pipefail
source=$1
work=$2
full=$3
build="$work/build"
mkdir -p "$work"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S "$source" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_BUILD_UI=OFF \
  -DQUILLON_PYTHON=OFF -DQUILLON_WERROR=ON >"$work/configure.log" 2>&1 ||
  { tail -n 40 "$work/configure.log"; echo "FAIL: configure"; exit 1; }
cmake --build "$build" -j 2 >"$work/build.log" 2>&1 ||
  { tail -n 60 "$work/build.log"; echo "FAIL: build"; exit 1; }
cli="$build/src/cli/quillon-cli"

if ldd "$cli" | grep -i 'qt\|libemf'; then fail "the command line without Qt links the above"; fi
# Every test of that build but the labelled slow ones (which would build
# this again).
(cd "$build" && ctest -j 2 --output-on-failure -LE '^ci$') >"$work/ctest.log" 2>&1 ||
  { tail -n 40 "$work/ctest.log"; fail "the tests of the build without Qt"; }

example="$source/examples/ALL_8samples_head.txt"
rm -rf "$work/full" "$work/plain"
"$full" --seed 1 --figures none --out "$work/full" "$example" 2>"$work/full.log" || fail "the full build's run"
"$cli" --seed 1 --out "$work/plain" "$example" 2>"$work/plain.log" || fail "the run without Qt"
for table in "Noise level table" "Decompositions table" "Filtered Data"; do
  file="ALL_8samples_head [$table].txt"
  cmp "$work/full/$file" "$work/plain/$file" || fail "$table differs"
done

message=$("$cli" --seed 1 --figures svg --out "$work/figures" "$example" 2>&1)
status=$?
[ $status -eq 2 ] && grep -q -- '--figures' <<<"$message" ||
  fail "--figures svg without Qt: exit $status, '$message'"

if [ $failures -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "the command line without Qt links no Qt and gives the full build's tables"
