#!/usr/bin/env bash
# A click lands where the player sees it after the window took another shape: the privacy
# dialog's "同意" button, clicked in a window widened to 1080 x 960 (the picture letterboxed in its
# middle), is taken and stored. The cursor and the window's size come from the window's events,
# so a size the game missed would send the click elsewhere. Exit 77 (skipped) when xvfb-run or
# xdotool is missing.
set -u
game=$1
source "$(dirname "$0")/in_virtual_display.sh"
"$game" --data-dir "$data" --seconds 12 >"$data/log" 2>&1 &
pid=$!
w=$(xdotool search --sync --onlyvisible --pid "$pid" | head -n1)
sleep 7
xdotool windowsize "$w" 1080 960
sleep 1.5
# "同意" stands at (367, 675) in the 540 x 960 picture, which now starts 270 pixels in.
xdotool mousemove --window "$w" 637 675 click 1
wait "$pid"
consent=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["values"]["adPrivacyConsent"]["int"])' \
  "$data/prefs.json" 2>/dev/null)
if [ "$consent" != 1 ]; then
  echo "the click on 同意 after the resize was not taken; stored preferences:"
  cat "$data/prefs.json" 2>/dev/null
  grep -v '^ALSA lib' "$data/log"
  exit 1
fi
echo "the click after the resize reached the button under the cursor"
