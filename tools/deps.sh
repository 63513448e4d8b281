#!/usr/bin/env bash
# Makes sure the Debian packages the game needs are installed: as root it
# installs what is missing; otherwise it prints the one apt-get line to run.
# Usage: tools/deps.sh play|test
set -euo pipefail

play_packages=(build-essential cmake pkg-config libsdl2-dev libpng-dev libjpeg-dev zlib1g-dev
  libgl-dev libegl-dev libgl1-mesa-dri libfreetype-dev fonts-noto-cjk)
test_packages=("${play_packages[@]}" libgtest-dev libgmock-dev libbenchmark-dev libassimp-dev
  clang libclang-rt-14-dev xvfb xauth)

case "${1:-test}" in
  play) wanted=("${play_packages[@]}") ;;
  *) wanted=("${test_packages[@]}") ;;
esac

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Some packages are missing. Install them with:"
  echo "  sudo apt-get install -y ${missing[*]}"
  exit 1
fi
