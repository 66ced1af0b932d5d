#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian binary packages (quillon, quillon-cli, python3-quillon)
# from a clean copy of the checkout's tracked files, as a build machine
# would: dpkg-buildpackage -us -uc -b in OUT/quillon-VERSION, the packages
# land in OUT. The checkout itself is left untouched.
# SOURCE_DATE_EPOCH, when not set, is the time of the last commit, so two
# builds of one commit give the same packages.
# Usage: scripts/build-debian-package.sh OUT [SOURCE]
#   SOURCE: a checkout (its tracked files are built; default: this one) or a
#   plain folder of sources (built whole).
set -euo pipefail
out=${1:?usage: $0 OUT [SOURCE]}
source=${2:-$(dirname "$0")/..}
source=$(cd "$source" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)

version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
tree="$out/quillon-${version%-*}"
rm -rf "$tree"
mkdir -p "$tree"
if [ "$(git -C "$source" rev-parse --show-toplevel 2>/dev/null)" = "$source" ]; then
  # The tracked files as they are in the checkout (an edited file is built as
  # edited; build folders and other untracked files stay out).
  (cd "$source" && git ls-files -z | while IFS= read -r -d '' f; do
    [ -e "$f" ] && printf '%s\0' "$f"
  done | xargs -0 cp --parents -P -t "$tree")
  if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$source" log -1 --format=%ct)
  fi
else
  cp -a "$source/." "$tree/"
fi
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$tree/debian/changelog" -S Timestamp)
fi
export SOURCE_DATE_EPOCH
# The files' own times play no part; the same times make the copies alike.
find "$tree" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

cd "$tree"
dpkg-buildpackage -us -uc -b
echo "Packages in $out:" >&2
ls "$out"/*.deb >&2
