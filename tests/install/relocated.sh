#!/usr/bin/env bash
# Installs the game into a temporary prefix, moves the prefix elsewhere and plays level 1 with
# the moved program, started from another folder: the game must find its content beside itself.
# Also validates the installed desktop entry and AppStream file.
# Usage: relocated.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --prefix "$tmp/first" >/dev/null
mv "$tmp/first" "$tmp/moved"
prefix="$tmp/moved"

for f in bin/fernlock share/fernlock/builtin/Json/LevelInfo.json share/fernlock/catalogue/templates/level1.json \
         share/applications/games.fernlock.Fernlock.desktop share/metainfo/games.fernlock.Fernlock.metainfo.xml \
         share/icons/hicolor/48x48/apps/fernlock.png share/icons/hicolor/256x256/apps/fernlock.png; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
desktop-file-validate "$prefix/share/applications/games.fernlock.Fernlock.desktop"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/games.fernlock.Fernlock.metainfo.xml" >/dev/null

cd /
help=$("$prefix/bin/fernlock" --help --data-dir "$tmp/saves")
grep -qx "content: $prefix/share/fernlock" <<<"$help" || { echo "the moved program does not use its own content:"; echo "$help"; exit 1; }
grep -qx "saves: $tmp/saves" <<<"$help" || { echo "--help does not name the data folder"; exit 1; }
"$prefix/bin/fernlock" --headless --data-dir "$tmp/saves" --seed 3 --script "$src/tests/e2e/play/win.script" 2>"$tmp/log" \
  || { tail -5 "$tmp/log"; exit 1; }
echo "level 1 played from $prefix"
