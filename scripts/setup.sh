#!/usr/bin/env bash
# Installs, with apt, whatever Lexitally needs to build and test on Debian.
# Runs as root, or through sudo otherwise; does nothing when all is there.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config qt6-base-dev fonts-dejavu-core libgtest-dev libgmock-dev
  libbenchmark-dev)
# The panel contract's drag case runs on a virtual X display.
packages+=(xvfb xauth)
# The test command's fuzz targets: clang, its libFuzzer and sanitizer runtimes, and the
# symbolizer that puts names into sanitizer reports.
packages+=(clang-14 libclang-rt-14-dev llvm-14)
if [ "${1:-}" = "--with-ui-tools" ]; then
  # for looking at the window under a virtual display
  packages+=(xdotool imagemagick)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "setup: these packages are missing and I am neither root nor able to sudo: ${missing[*]}" >&2
  exit 1
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! "${as_root[@]}" apt-get update -qq; then
  echo "setup: apt-get update failed; check the network and the package sources" >&2
  exit 1
fi
if ! "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
  echo "setup: could not install one of: ${missing[*]}" >&2
  echo "setup: try by hand: apt-get install ${missing[*]}" >&2
  exit 1
fi
