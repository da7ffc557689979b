#!/usr/bin/env bash
# Builds the Debian package and checks what it holds and what it declares.
# Usage: debian.sh BUILD_DIR
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >/dev/null
deb=$(ls "$out"/fernlock_*.deb)
info=$(dpkg-deb -f "$deb" Package Version Depends Section)
echo "$info"
for want in "Package: fernlock" "Section: games" "fonts-wqy-microhei" "libglfw3" "libopenal1" "libsqlite3-0"; do
  grep -q "$want" <<<"$info" || { echo "the package does not declare $want"; exit 1; }
done
files=$(dpkg-deb -c "$deb")
for f in ./usr/bin/fernlock ./usr/share/fernlock/builtin/Json/LevelInfo.json \
         ./usr/share/applications/games.fernlock.Fernlock.desktop ./usr/share/icons/hicolor/128x128/apps/fernlock.png; do
  grep -q " $f\$" <<<"$files" || { echo "the package lacks $f"; exit 1; }
done
