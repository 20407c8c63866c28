#!/usr/bin/env bash
# Installs every Debian package that OrvoManage needs to build, test and run.
# Safe to run again: packages already present are left alone, and the package
# lists are refreshed only when something is missing.
set -euo pipefail

packages=(
  # build
  build-essential cmake pkg-config ninja-build
  qt6-base-dev qt6-base-dev-tools libqt6svg6-dev qt6-svg-dev
  # the Lock Report's chart: Qt Charts, whose CMake package needs Qt OpenGL's
  qt6-charts-dev libqt6opengl6-dev
  libsqlcipher-dev sqlcipher libpq-dev libpugixml-dev libgsf-1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # run and test
  xvfb xauth xdotool fonts-wqy-microhei poppler-utils python3 python3-xlrd
  # the shared database server, and a private one for the tests and benchmarks
  postgresql-15 postgresql-client-15
  qt6-qpa-plugins libqt6svg6 libqt6charts6 desktop-file-utils
  # Qt's own dialogs (the exports' save dialog) in Chinese
  qt6-translations-l10n
  # the Debian package (cpack -G DEB, scripts/package-check.sh)
  dpkg-dev lintian
  # the README's screenshots (scripts/screenshots.sh)
  imagemagick x11-apps
  # fuzzing (scripts/fuzz.sh): clang 14, its libFuzzer and sanitizer
  # runtimes (a package of their own), and llvm-symbolizer for the reports
  clang-14 libclang-rt-14-dev llvm-14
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

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
