#!/usr/bin/env bash
# check.sh CHECKOUT FOLDER: stages the package in FOLDER, builds its tarball
# and checks it as R packages are checked; fails on any ERROR or WARNING.
# QUILLON_CLI, when set, lets the tests compare with the command line.
set -euo pipefail
checkout=$(cd "$1" && pwd)
folder=$2
"$checkout/bindings/r/stage.sh" "$checkout" "$folder"
cd "$folder"
rm -rf quillon.Rcheck quillon_*.tar.gz
export MAKEFLAGS=${MAKEFLAGS:--j2}
export _R_CHECK_FORCE_SUGGESTS_=false
R CMD build --no-build-vignettes quillon
tarball=$(ls quillon_*.tar.gz)
status=0
R CMD check --no-manual "$tarball" || status=$?
log=quillon.Rcheck/00check.log
if [ "$status" -ne 0 ] || grep -Eq '^Status: .*(ERROR|WARNING)' "$log"; then
  grep -E '(ERROR|WARNING)' -A12 "$log" || true
  for f in quillon.Rcheck/00install.out quillon.Rcheck/tests/testthat.Rout.fail; do
    [ -f "$f" ] && tail -40 "$f"
  done
  exit 1
fi
grep -E '^Status' "$log"
