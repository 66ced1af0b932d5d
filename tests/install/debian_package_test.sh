#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian packages as a distribution would take them: built twice from the
# checkout in two folders of different names, they must be identical byte for
# byte (diffoscope says where they differ when it is installed); lintian finds
# no error and no warning (its pedantic and informational tags are printed);
# hardening-check passes on both programs; and the packages hold what each
# should: the desktop entry only in quillon, one documents folder, a command
# line that runs and tells a user in a read-only folder about --out, and an
# importable Python module.
# Usage: debian_package_test.sh SOURCE WORK
set -uo pipefail
source=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# No compiler cache: each build compiles everything itself, or the second
# would only repeat the first's objects and prove nothing.
export CCACHE_DISABLE=1
export DEB_BUILD_OPTIONS="nocheck ${DEB_BUILD_OPTIONS:-}"
# Both builds start from one copy of the checkout's tracked files, taken now,
# and one time.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$source" log -1 --format=%ct)}
snapshot="$work/sources"
mkdir -p "$snapshot"
(cd "$source" && git ls-files -z | while IFS= read -r -d '' f; do
  [ -e "$f" ] && printf '%s\0' "$f"
done | xargs -0 cp --parents -P -t "$snapshot")
for folder in one "second build folder"; do
  if ! "$source/scripts/build-debian-package.sh" "$work/$folder" "$snapshot" >"$work/$folder.log" 2>&1; then
    tail -n 60 "$work/$folder.log"
    echo "FAIL: the package build in '$work/$folder' failed (log: $work/$folder.log)"
    exit 1
  fi
done

cd "$work/one" || exit 1
for package in quillon quillon-cli python3-quillon; do
  ls ${package}_*.deb >/dev/null 2>&1 || fail "no package $package was built"
done

# Reproducible: every package and debug package of the second build is the
# same file as the first's.
for deb in *.deb *.ddeb; do
  [ -e "$deb" ] || continue
  other="$work/second build folder/$deb"
  if [ ! -e "$other" ]; then
    fail "$deb was built only once"
  elif cmp -s "$deb" "$other"; then
    echo "identical: $deb"
  else
    fail "$deb differs between the two builds"
    if command -v diffoscope >/dev/null; then
      diffoscope --text - "$deb" "$other" | head -n 200
    fi
  fi
done

echo "--- lintian (errors and warnings fail; pedantic and info tags listed)"
lintian --pedantic --display-info --tag-display-limit 0 --fail-on error,warning ./*.deb ||
  fail "lintian found errors or warnings"

root="$work/root"
for deb in *.deb; do dpkg-deb -x "$deb" "$root"; done

echo "--- hardening-check"
for program in quillon quillon-cli; do
  hardening-check "$root/usr/bin/$program" || fail "hardening-check $program"
done

# What each package holds.
contents() { dpkg-deb -c "$1"_*.deb | awk '{print $6}'; }
contents quillon-cli | grep -q '/usr/share/applications/' && fail "quillon-cli holds a desktop entry"
contents quillon | grep -q '^./usr/share/applications/io.github.quillon.Quillon.desktop$' ||
  fail "quillon holds no desktop entry"
contents quillon-cli | grep -q '^./usr/share/man/man1/quillon-cli.1.gz$' || fail "quillon-cli holds no man page"
contents quillon-cli | grep -q '^./usr/share/bash-completion/completions/quillon-cli$' ||
  fail "quillon-cli holds no completion"
grep -qx 'Exec=/usr/bin/quillon %f' "$root/usr/share/applications/io.github.quillon.Quillon.desktop" ||
  fail "the desktop entry does not start /usr/bin/quillon"
[ "$(readlink "$root/usr/share/doc/quillon")" = quillon-cli ] || fail "/usr/share/doc/quillon is no link to quillon-cli"
docs=$(find "$root/usr/share/doc" -maxdepth 1 -mindepth 1 -type d -printf '%f\n' | sort | paste -sd' ')
[ "$docs" = "python3-quillon quillon-cli" ] || fail "documents folders: $docs"
[ -f "$root/usr/share/doc/quillon-cli/examples/ALL_8samples_head.txt" ] || fail "the example table is missing"
grep -q '^License: GPL-3.0-or-later' "$root/usr/share/doc/quillon-cli/copyright" || fail "copyright names no licence"

version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
[ "$("$root/usr/bin/quillon-cli" --version)" = "quillon-cli ${version%-*}" ] || fail "quillon-cli --version"

# A user who runs the installed command line on the installed example, from
# a folder the example's own folder is not writable for: told about --out.
if [ "$(id -u)" -ne 0 ]; then
  readonly_dir="$work/read-only"
  mkdir -p "$readonly_dir"
  cp "$root/usr/share/doc/quillon-cli/examples/ALL_8samples_head.txt" "$readonly_dir/"
  chmod a-w "$readonly_dir"
  message=$("$root/usr/bin/quillon-cli" --figures none "$readonly_dir/ALL_8samples_head.txt" 2>&1)
  status=$?
  chmod u+w "$readonly_dir"
  [ $status -eq 1 ] && grep -q -- '--out' <<<"$message" || fail "read-only folder: exit $status, '$message'"
fi

PYTHONPATH="$root/usr/lib/python3/dist-packages" /usr/bin/python3 -c \
  "import quillon, importlib.metadata as m; assert m.metadata('quillon')['License'] == 'GPL-3.0-or-later'; print('python3-quillon', quillon.__version__)" ||
  fail "the packaged Python module does not import or names no licence"

if [ $failures -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "the packages are reproducible, lintian-clean and hardened"
