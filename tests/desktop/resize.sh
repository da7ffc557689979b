#!/usr/bin/env bash
# The window resized while the game plays, in single steps and in bursts of sizes a few
# milliseconds apart: the game goes on (on a software rasterizer a copy of the back buffer larger
# than the buffer is an X error that ends the program) until its --seconds are over. Exit 77
# (skipped) when xvfb-run or xdotool is missing.
set -u
game=$1
source "$(dirname "$0")/in_virtual_display.sh"
"$game" --data-dir "$data" --consent yes --seconds 14 >"$data/log" 2>&1 &
pid=$!
w=$(xdotool search --sync --onlyvisible --pid "$pid" | head -n1)
sleep 6
xdotool mousemove --window "$w" 270 480 click 1  # the first start's help page
sleep 1
for size in 800x900 400x700 900x1000 300x500 700x700; do
  xdotool windowsize "$w" "${size%x*}" "${size#*x}"
  sleep 0.5
done
for i in $(seq 1 30); do
  xdotool windowsize "$w" $((300 + i * 17 % 500)) $((400 + i * 31 % 600))
  sleep 0.01
done
xdotool windowsize "$w" 600 900
wait "$pid"
status=$?
if [ "$status" -ne 0 ]; then
  echo "the game ended with status $status while its window was resized:"
  grep -v '^ALSA lib' "$data/log"
  exit 1
fi
echo "the game played on through every resize"
