#!/usr/bin/env bash
# The paced window loop: a run of 3 s with `--fps 20` makes no more frames than the cap allows,
# and the midnight rollover still comes on time while the loop rests between frames. Exit 77
# (skipped) when there is no xvfb-run.
set -u
game=$1
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing: skipped"; exit 77; }
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
state=$(xvfb-run -a -s "-screen 0 1280x1024x24" "$game" --data-dir "$data" --fps 20 --seconds 3 \
          --clock "2026-03-01 23:59:58" --dump-state - 2>/dev/null | tail -n 1)
[ -n "$state" ] || { echo "the game failed under xvfb-run"; exit 1; }
frames=$(echo "$state" | grep -o '"frames":[0-9]*' | cut -d: -f2)
cross=$(echo "$state" | grep -o '"crossDay":[0-9]*' | cut -d: -f2)
echo "frames=$frames crossDay=$cross"
# 3 s at 20 Hz: 60 frames, one more for the start-up frame and one for rounding.
[ "${frames:-999}" -le 62 ] || { echo "the loop ran faster than its cap of 20 Hz"; exit 1; }
# The first start counts as a day; midnight two seconds later counts another.
[ "${cross:-0}" -eq 2 ] || { echo "the midnight rollover did not come while the loop ran"; exit 1; }
