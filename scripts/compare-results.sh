#!/bin/sh
# Runs quillon-cli with a fixed seed over tables and compares the three result
# tables with those of an earlier build, so a change that must not alter
# results can be checked byte for byte.
#
#   scripts/compare-results.sh --save REFDIR TABLE...   write the reference tables
#   scripts/compare-results.sh REFDIR TABLE...          compare with them
#
# QUILLON_CLI names the program (default: build/src/cli/quillon-cli). Each
# table is run with a few settings; the results go to REFDIR/<table>/<run>/
# (or a temporary folder when comparing).
set -eu

usage() {
  echo "usage: $0 [--save] REFDIR TABLE..." >&2
  exit 2
}

save=no
if [ "${1:-}" = "--save" ]; then
  save=yes
  shift
fi
[ $# -ge 2 ] || usage
refdir=$1
shift
cli=${QUILLON_CLI:-build/src/cli/quillon-cli}
[ -x "$cli" ] || { echo "$0: no program at $cli (set QUILLON_CLI)" >&2; exit 2; }

# name|options; one worker, so every build schedules the fits alike.
runs='default|
lv-first-mark|--filter LV --method first --filtration mark
top3-high|--method top3 --filtration high
ttest-q|--ttest --qvalues --alpha 0.1
is-mark|--filter IS --filtration mark'

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for table in "$@"; do
  base=$(basename "$table")
  echo "$runs" | while IFS='|' read -r run options; do
    if [ $save = yes ]; then out="$refdir/$base/$run"; else out="$work/$base/$run"; fi
    mkdir -p "$out"
    # Exit 5 (no level could be selected) still leaves the fitted tables to compare.
    rc=0
    # shellcheck disable=SC2086 # the options are words
    "$cli" --seed 7 --threads 1 --name result --out "$out" $options "$table" 2>"$out/log.txt" || rc=$?
    if [ $rc -ne 0 ] && [ $rc -ne 5 ]; then
      echo "$base $run: quillon-cli exited with $rc, see $out/log.txt" >&2
      exit 1
    fi
    rm -f "$out/log.txt"
    [ $save = yes ] && continue
    for file in "$refdir/$base/$run"/*; do
      name=$(basename "$file")
      if cmp -s "$file" "$out/$name"; then
        echo "same       $base $run $name"
      elif [ -f "$out/$name" ] && [ "$(sort "$file" | md5sum)" = "$(sort "$out/$name" | md5sum)" ]; then
        echo "reordered  $base $run $name (same rows, another order)"
      else
        echo "DIFFERENT  $base $run $name"
        exit 1
      fi
    done
  done || status=1
done
[ $save = yes ] && echo "saved to $refdir"
exit $status
