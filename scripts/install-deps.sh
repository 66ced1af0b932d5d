#!/usr/bin/env bash
# Installs the Debian packages that building, testing and packaging need, by
# set:
#   build    configure and build the library and both programs (make run,
#            make desktop; the command line draws its figures with Qt)
#   package  man pages, bitmap icons, the Debian packages (debian/) and
#            their checks (lintian, hardening-check)
#   test     what the tests run besides the programs
# Without an argument every set. When every package is already present it
# touches no network and returns at once.
set -euo pipefail

build=(
  g++ cmake ninja-build make pkg-config ccache
  libgtest-dev libgmock-dev
  nlohmann-json3-dev
  qt6-base-dev libqt6opengl6-dev qt6-charts-dev libgl-dev
  qt6-svg-dev libpugixml-dev zlib1g-dev libemf-dev
  libcurl4-openssl-dev ca-certificates
  pybind11-dev python3-dev
)
package=(
  help2man librsvg2-bin gzip
  dpkg-dev file fakeroot lintian debhelper dh-python devscripts
  desktop-file-utils appstream
)
test=(
  xvfb xauth openssl
  emf2svg poppler-utils librsvg2-bin
  python3-aiosmtpd python3-jsonschema snakemake
  python3-numpy python3-pandas python3-anndata python3-pytest python3-matplotlib
  python3-scipy python3-setuptools python3-pip python3-pybind11 mypy
  r-base-dev r-cran-rcpp r-cran-testthat r-cran-jsonlite r-cran-matrix r-cran-generics
  r-bioc-biobase r-bioc-summarizedexperiment r-bioc-edger r-bioc-delayedarray r-bioc-all
  r-cran-knitr r-cran-rmarkdown pandoc
  reuse
  clang-14 libclang-rt-14-dev
  g++-aarch64-linux-gnu clang-format-14 clang-tidy-14
)

sets=("$@")
if [ ${#sets[@]} -eq 0 ]; then sets=(build package test); fi
packages=()
for set in "${sets[@]}"; do
  case "$set" in
    build) packages+=("${build[@]}") ;;
    package) packages+=("${package[@]}") ;;
    test) packages+=("${test[@]}") ;;
    *) echo "install-deps.sh: unknown set '$set' (build, package, test)" >&2; exit 2 ;;
  esac
done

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
