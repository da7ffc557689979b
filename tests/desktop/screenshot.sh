#!/usr/bin/env bash
# Makes a screenshot of the "Cube" template in a real window on a virtual display and checks that
# the picture is not blank. Exit 77 (skipped) when there is no xvfb-run.
set -u
game=$1 checker=$2 out=$3
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing: skipped"; exit 77; }
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
rm -f "$out"
xvfb-run -a -s "-screen 0 1080x1920x24" "$game" --data-dir "$data" --view Cube --seconds 0.5 --screenshot "$out" \
  || { echo "the game failed under xvfb-run"; exit 1; }
"$checker" "$out"
