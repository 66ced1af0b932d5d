#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a set time each and prints,
# per target, the seconds, executions and corpus size; exits non-zero when a
# target found a crash, a leak, a timeout or undefined behaviour.
#   scripts/fuzz.sh BUILD_FOLDER [SECONDS_PER_TARGET]
# The corpus of each target grows in BUILD_FOLDER/corpus/TARGET across runs;
# it is seeded from examples/, tests/fixtures/ and fuzz/seeds/ (the cells of
# the tables serve the number and text targets). A failing
# input is left in BUILD_FOLDER/artifacts/.
set -uo pipefail

build=${1:?usage: scripts/fuzz.sh BUILD_FOLDER [SECONDS]}
seconds=${2:-60}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$build" && pwd)
seeds="$build/seeds"
mkdir -p "$seeds/tables" "$seeds/texts" "$build/artifacts"

# Tables whole for the table reader; their cells one by one, with the
# hand-written number and level texts, for the text parsers.
# (The fixtures lie in folders too, such as the cut of the real table.)
find "$source_dir"/examples "$source_dir"/tests/fixtures -maxdepth 2 -type f \
  \( -name '*.txt' -o -name '*.tsv' -o -name '*.csv' -o -name '*.gz' \) | sort > "$build/seed-tables"
i=0
while IFS= read -r table; do
  cp "$table" "$seeds/tables/$i-$(basename "$table")"
  i=$((i + 1))
  case $table in *.gz) continue ;; esac
  head -n 40 "$table" | tr '\t' '\n' | tr -d '\r' | sort -u | head -n 200 |
    while IFS= read -r cell; do printf '%s' "$cell" > "$seeds/texts/cell-$i-$(printf '%s' "$cell" | cksum | cut -d' ' -f1)"; done
done < "$build/seed-tables"
while IFS= read -r text; do
  printf '%s' "$text" > "$seeds/texts/hand-$(printf '%s' "$text" | cksum | cut -d' ' -f1)"
done < "$source_dir/fuzz/seeds/texts.txt"

seed_folder() {
  case "$1" in
    FuzzTableReader) echo "$seeds/tables" ;;
    FuzzSettingsFile) echo "$source_dir/fuzz/seeds/settings" ;;
    FuzzUpdateReply) echo "$source_dir/fuzz/seeds/replies" ;;
    *) echo "$seeds/texts" ;;
  esac
}

failed=0
summary=()
for target in "$build"/fuzz/Fuzz*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  log="$build/artifacts/$name.log"
  extra=()
  [ -f "$source_dir/fuzz/$name.dict" ] && extra+=(-dict="$source_dir/fuzz/$name.dict")
  # Whole tables make slow inputs; their first 8 KB show the reader as much.
  [ "$name" = FuzzTableReader ] && extra+=(-max_len=8192)
  # Replies up to the transfer's cap: size was what made the parser slow.
  [ "$name" = FuzzUpdateReply ] && extra+=(-max_len=4194304)
  echo "== $name: $seconds s" >&2
  "$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$name-" "${extra[@]}" "$corpus" "$(seed_folder "$name")" > "$log" 2>&1
  status=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -n 1)
  time=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | grep -o 'in [0-9]*' | grep -o '[0-9]*' | tail -n 1)
  files=$(find "$corpus" -type f | wc -l)
  if [ $status -eq 0 ]; then
    verdict=clean
  else
    verdict="FAILED (exit $status, see $log)"
    failed=1
    grep -m 5 -E 'ERROR|SUMMARY|runtime error|Test unit written' "$log" >&2
  fi
  summary+=("$(printf '%-20s %6s s %12s executions %7s corpus files  %s' "$name" "${time:-?}" "${runs:-?}" "$files" "$verdict")")
done
printf '%s\n' "${summary[@]}"
exit $failed
