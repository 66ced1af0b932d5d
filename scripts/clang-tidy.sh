#!/usr/bin/env bash
# clang-tidy with the checked-in .clang-tidy over the program's sources in
# src/ (the tests are left out), in parallel, from the compile_commands.json
# of a build folder. Fails on any finding.
#   scripts/clang-tidy.sh BUILD_FOLDER [JOBS]
# A file that passed is checked again only once it, a header it includes (as
# the last ninja build recorded them) or .clang-tidy changed: its stamp lies
# in BUILD_FOLDER/clang-tidy/. Remove that folder to check everything.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:?build folder}" && pwd)
jobs=${2:-$(nproc)}
tidy=$(command -v clang-tidy-14 || command -v clang-tidy)
stamps=$build/clang-tidy
mkdir -p "$stamps"

# The sources to check: of src/, in the compile commands, and not passed
# since they or what they include last changed.
mapfile -t stale < <(/usr/bin/env python3 - "$build" "$stamps" "$PWD" <<'EOF'
import json, os, re, subprocess, sys

build, stamps, root = sys.argv[1:4]
mine = re.compile(r"^" + re.escape(root) + r"/src/(analysis|net|cli|ui|chart)/.*\.cpp$")
commands = json.load(open(os.path.join(build, "compile_commands.json")))

# Headers of each object as the compiler reported them to ninja; an object
# ninja knows nothing of is always checked.
deps = {}
if os.path.exists(os.path.join(build, "build.ninja")):
    listing = subprocess.run(["ninja", "-C", build, "-t", "deps"], capture_output=True, text=True).stdout
    current = None
    for line in listing.splitlines():
        if line and not line[0].isspace():
            current = line.split(": #deps")[0]
            deps[current] = [] if "(VALID)" in line else None
        elif line.strip() and deps.get(current) is not None:
            deps[current].append(os.path.normpath(os.path.join(build, line.strip())))


def mtime(path):
    try:
        return os.path.getmtime(path)
    except OSError:
        return float("inf")


config = mtime(os.path.join(root, ".clang-tidy"))
seen = set()
for command in commands:
    source = os.path.normpath(os.path.join(command["directory"], command["file"]))
    if not mine.match(source) or source in seen:
        continue
    seen.add(source)
    stamp = os.path.join(stamps, os.path.relpath(source, root) + ".ok")
    # The object the command writes, which ninja keys the headers by.
    written = re.search(r" -o (\S+)", command.get("command", ""))
    headers = deps.get(command.get("output") or (written.group(1) if written else ""))
    if headers is None or not os.path.exists(stamp):
        print(source)
        continue
    passed = os.path.getmtime(stamp)
    if max([config, mtime(source)] + [mtime(h) for h in headers]) > passed:
        print(source)
EOF
)

if [ ${#stale[@]} -eq 0 ]; then
  echo "clang-tidy: every source passed before and is unchanged"
  exit 0
fi
echo "clang-tidy: ${#stale[@]} sources with $jobs jobs"

# One file: its findings on stdout, its stamp (dated from before the check)
# when there are none.
check() {
  local source=$1 started stamp output status
  started=$(date +%s)
  stamp=$STAMPS/${source#"$ROOT"/}.ok
  output=$("$TIDY" -p "$BUILD" --quiet "$source" 2>&1) && status=0 || status=$?
  grep -v -E '^([0-9]+ warnings? generated\.|Suppressed [0-9]+ warnings|Use -header-filter)' <<<"$output" || true
  if [ "$status" -ne 0 ]; then
    echo "clang-tidy: findings in $source"
    return 1
  fi
  mkdir -p "$(dirname "$stamp")"
  touch -d "@$started" "$stamp"
}
export -f check
export TIDY=$tidy BUILD=$build STAMPS=$stamps ROOT=$PWD
printf '%s\0' "${stale[@]}" | xargs -0 -n 1 -P "$jobs" bash -c 'check "$1"' _
