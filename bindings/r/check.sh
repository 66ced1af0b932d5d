#!/usr/bin/env bash
# check.sh CHECKOUT FOLDER: stages the package in FOLDER, builds its tarball
# (the vignette included) and checks it as CRAN does (--as-cran); fails on
# any ERROR or WARNING and lists the NOTEs. The manual is not made (no LaTeX
# here: --no-manual), and the incoming checks that need the network are off.
# QUILLON_CLI, when set, lets the tests compare with the command line.
set -euo pipefail
checkout=$(cd "$1" && pwd)
folder=$2
"$checkout/bindings/r/stage.sh" "$checkout" "$folder"
cd "$folder"
rm -rf quillon.Rcheck quillon_*.tar.gz
export MAKEFLAGS=${MAKEFLAGS:--j2}
export _R_CHECK_FORCE_SUGGESTS_=false
export _R_CHECK_CRAN_INCOMING_REMOTE_=false
# Time stamps from the machine's clock, not a time server.
export _R_CHECK_SYSTEM_CLOCK_=false
R CMD build quillon
tarball=$(ls quillon_*.tar.gz)
status=0
R CMD check --as-cran --no-manual "$tarball" || status=$?
log=quillon.Rcheck/00check.log
# NOTEs are shown; the one every first submission gets (its maintainer,
# "New submission") is expected.
grep -E '\.\.\. NOTE$' -A4 "$log" | grep -v 'checking CRAN incoming feasibility' || true
if [ "$status" -ne 0 ] || grep -Eq '^Status: .*(ERROR|WARNING)' "$log"; then
  grep -E '(ERROR|WARNING|NOTE)' -A12 "$log" || true
  for f in quillon.Rcheck/00install.out quillon.Rcheck/tests/testthat.Rout.fail; do
    [ -f "$f" ] && tail -40 "$f"
  done
  exit 1
fi
grep -E '^Status' "$log"
