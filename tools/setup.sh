#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing. (OpenAL Soft: the
# headers of libopenal-dev to build, the library of libopenal1, which the game opens at run time.
# zopfli: zopflipng, the web build's lossless picture encoder, whose pixels python3-pil checks.)
set -euo pipefail
packages=(
  build-essential cmake pkg-config git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libsqlite3-dev sqlite3 libstb-dev fonts-wqy-microhei
  libglfw3-dev libgles-dev libgl1-mesa-dri libopenal-dev libopenal1 libcurl4-openssl-dev xvfb xauth xdotool
  desktop-file-utils appstream dpkg-dev
  strace clang libclang-rt-dev
  emscripten nodejs python3 python3-fonttools python3-pil zopfli chromium
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "installing: ${missing[*]}"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
fi
