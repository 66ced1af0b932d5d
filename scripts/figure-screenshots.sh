#!/bin/sh
# The command line's figures of a real table in both looks and all four
# formats, each also as a PNG a person can look at: SVG through rsvg-convert,
# PDF through pdftoppm, EMF through emf2svg-conv and rsvg-convert. Drawn at
# the default size, at a journal's one column (8.5 x 6 cm) and two columns
# (17.5 x 10 cm) at 300 dpi, and once with every intersection marked, the
# stability band and the overview of all samples.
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
# name, then the options of that set of figures
draw() {
  name=$1
  shift
  for format in png svg pdf emf; do
    QT_QPA_PLATFORM=offscreen "$cli" --header yes --seed 1 --figures "$format" --name "$name" --out "$work" \
      "$@" "$table" 2>/dev/null >/dev/null
  done
  for figure in "$work"/"$name"\ \(*\).png "$work"/"$name"\ \[Overview\].png; do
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
}
for look in screen paper; do
  draw "figure-$look" --figure-style "$look"
  draw "column-$look" --figure-style "$look" --figure-size 8.5x6cm --dpi 300
  draw "twocolumns-$look" --figure-style "$look" --figure-size 17.5x10cm --dpi 300
  draw "marked-$look" --figure-style "$look" --figure-size 8.5x6cm --dpi 300 --mark-all --stability 8 \
    --figures-overview
done
ls "$out"/figure-* "$out"/column-* "$out"/twocolumns-* "$out"/marked-*
