#!/usr/bin/env bash
# Drives the bash completion of quillon-cli as bash does on Tab: every option
# of its --help, the values of the options that take a choice, file names for
# FILE and folder names for --out.
# Usage: completion_test.sh COMPLETION_FILE QUILLON_CLI
set -u
completion=$1
cli=$2
# shellcheck source=/dev/null
source "$completion" || exit 1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/results dir"
touch "$work/table one.tsv" "$work/table2.txt.gz"
cd "$work" || exit 1

failures=0
# complete LINE EXPECTED: the words offered for the last word of LINE (split
# as bash splits it, '=' standing alone), sorted and joined by blanks.
complete_line() {
  local line=$1 expected=$2
  # bash breaks words at blanks and at '='; a trailing blank starts an empty word.
  local spaced=${line//=/ = }
  read -r -a COMP_WORDS <<<"$spaced"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _quillon_cli
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd' ')
  if [[ $got != "$expected" ]]; then
    echo "FAIL: '$line' offered '$got', expected '$expected'"
    failures=$((failures + 1))
  fi
}

options=$("$cli" --help | sed -n 's/^  \(--[a-z0-9-]*\).*/\1/p' | LC_ALL=C sort | paste -sd' ')
[[ -n $options ]] || { echo "FAIL: no options in $cli --help"; exit 1; }

complete_line "quillon-cli --" "$options"
complete_line "quillon-cli --fil" "--filter --filtration"
complete_line "quillon-cli --filter " "C IS LV S V"
complete_line "quillon-cli --filter L" "LV"
complete_line "quillon-cli --method " "first kmeans manual top3"
complete_line "quillon-cli --method=t" "top3"
complete_line "quillon-cli --filtration=" "high low mark"
complete_line "quillon-cli --figures p" "pdf png"
complete_line "quillon-cli --header " "auto no yes"
complete_line "quillon-cli --missing " "fail skip"
complete_line "quillon-cli --scale " "auto linear log"
complete_line "quillon-cli --decimal " "comma dot"
complete_line "quillon-cli --annotation " "none"
complete_line "quillon-cli --seed " ""
complete_line "quillon-cli --name " ""
complete_line "quillon-cli --out " "results dir"
complete_line "quillon-cli --settings tab" "table one.tsv table2.txt.gz"
complete_line "quillon-cli --json tab" "table one.tsv table2.txt.gz"
complete_line "quillon-cli --seed 1 " "results dir table one.tsv table2.txt.gz"
complete_line "quillon-cli -- --fil" ""

if ((failures > 0)); then
  echo "$failures completion case(s) failed"
  exit 1
fi
echo "all completion cases passed"
