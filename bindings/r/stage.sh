#!/usr/bin/env bash
# stage.sh CHECKOUT FOLDER: lays out the R package in FOLDER/quillon with a
# copy of the analysis library's sources (the rooms it needs; the settings
# file, which needs pugixml, stays out) and the example tables, so that the
# tarball R CMD build makes from it is self-contained.
set -euo pipefail
checkout=$(cd "$1" && pwd)
mkdir -p "$2"
stage=$(cd "$2" && pwd)/quillon
rm -rf "$stage"
cp -r "$checkout/bindings/r" "$stage"
for room in core table fitting noise run api; do
  mkdir -p "$stage/src/analysis/$room"
  find "$checkout/src/analysis/$room" -maxdepth 1 \( -name '*.h' -o -name '*.cpp' \) \
    -exec cp {} "$stage/src/analysis/$room/" \;
done
mkdir -p "$stage/inst/extdata"
cp "$checkout/tests/fixtures/counts_600x6.tsv" "$checkout/tests/fixtures/all8/ALL_8samples_every32.tsv" \
  "$stage/inst/extdata/"
