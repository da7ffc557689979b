#!/usr/bin/env bash
# A screenshot of the list test screen in a real window on a virtual display, scrolled so that
# rows and their 3D characters are cut by the viewport's top and bottom edges; checks that nothing
# shows past the edges. Exit 77 (skipped) when there is no xvfb-run.
set -u
game=$1 checker=$2 out=$3
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing: skipped"; exit 77; }
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
rm -f "$out"
printf 'wait 5.5\ntap HelpUI/bg\nopen ListTestUI\nwait 0.2\nscroll ListTestUI/list 140\nwait 2\n' > "$data/list.script"
xvfb-run -a -s "-screen 0 1080x1920x24" "$game" --consent yes --data-dir "$data" --script "$data/list.script" \
  --screenshot "$out" || { echo "the game failed under xvfb-run"; exit 1; }
# The default 540 x 960 window: half the reference size. The list's viewport is 900 x 1050
# reference pixels, its centre 40 above the screen's.
"$checker" "$out" 45 198 495 722
