#!/usr/bin/env bash
# Makes a screenshot of the "Cube" template in a real window on a virtual display and checks that
# the picture is not blank, in the default window and in one that --window makes larger. Exit 77
# (skipped) when there is no xvfb-run.
set -u
game=$1 checker=$2 out=$3
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing: skipped"; exit 77; }
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
rm -f "$out"
xvfb-run -a -s "-screen 0 1080x1920x24" "$game" --data-dir "$data" --view Cube --seconds 0.5 --screenshot "$out" \
  || { echo "the game failed under xvfb-run"; exit 1; }
"$checker" "$out" 540 || exit 1
rm -f "$out"
xvfb-run -a -s "-screen 0 1080x1920x24" "$game" --data-dir "$data" --window 1080x1920 --view Cube --seconds 0.5 \
  --screenshot "$out" || { echo "the game failed under xvfb-run"; exit 1; }
"$checker" "$out" 1080
