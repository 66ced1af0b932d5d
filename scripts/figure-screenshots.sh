#!/bin/sh
# The command line's figures of a real table in both looks and all four
# formats, each also as a PNG a person can look at: SVG through rsvg-convert,
# PDF through pdftoppm, EMF through emf2svg-conv and rsvg-convert.
#   scripts/figure-screenshots.sh BUILD_DIR OUT_DIR [TABLE]
# TABLE defaults to the checked-in cut of the eight-sample table.
set -eu
build=$1
out=$2
table=${3:-$(dirname "$0")/../tests/fixtures/all8/ALL_8samples_every32.tsv}
cli=$build/src/cli/quillon-cli
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for look in screen paper; do
  for format in png svg pdf emf; do
    QT_QPA_PLATFORM=offscreen "$cli" --header yes --seed 1 --figures "$format" --figure-style "$look" \
      --name "figure-$look" --out "$work" "$table" 2>/dev/null >/dev/null
  done
  for figure in "$work"/figure-"$look"\ \(*\).png; do
    [ -e "$figure" ] || continue
    caption=$(basename "$figure" .png)
    cp "$figure" "$out/$caption-png.png"
    rsvg-convert "$work/$caption.svg" -o "$out/$caption-svg.png"
    pdftoppm -r 96 -png -singlefile "$work/$caption.pdf" "$out/$caption-pdf"
    # The converted EMF is as many units wide as the EMF's device has
    # pixels: drawn at the PNG's width (bytes 16 to 19 of a PNG).
    width=$(od -An -tu1 -j16 -N4 "$figure" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }')
    emf2svg-conv -i "$work/$caption.emf" -o "$work/$caption-emf.svg"
    rsvg-convert -w "$width" "$work/$caption-emf.svg" -o "$out/$caption-emf.png"
  done
done
ls "$out"/figure-*
