#!/usr/bin/env bash
# Installs the Debian packages that building and testing need. When every
# package is already present it touches no network and returns at once.
set -euo pipefail

packages=(
  g++ cmake ninja-build make pkg-config ccache
  libgtest-dev libgmock-dev
  nlohmann-json3-dev
  qt6-base-dev libqt6opengl6-dev qt6-charts-dev libgl-dev
  qt6-svg-dev libpugixml-dev zlib1g-dev libemf-dev
  libcurl4-openssl-dev
  xvfb xauth ca-certificates openssl
  emf2svg librsvg2-bin
  python3-aiosmtpd python3-jsonschema snakemake
  clang-14 libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}" >&2
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
