#!/usr/bin/env bash
# Sharing from the summary of a won level in the real window: the text goes to the clipboard of
# the (virtual) display, the player is told so, and the day's share mission is done. Exit 77
# (skipped) when xvfb-run is missing.
set -u
game=$1
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing: skipped"; exit 77; }
here=$(cd "$(dirname "$0")/../.." && pwd)
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
cat >"$data/share.script" <<SCRIPT
wait 6
tap HelpUI/bg
tap PreviewUI/bg
wait 1
include $here/tests/e2e/play/level1_won.script
wait 2.5
expect /screens/1/name SummaryUI
tap SummaryUI/victory/btnShare
expect /share/0 "我在 Fernlock 闯到了第 1 关！ https://www.fernlock.games"
expect /notice "已复制，快去分享吧"
expect /missions/2/progress 1
SCRIPT
if ! xvfb-run -a -s "-screen 0 1080x1920x24" "$game" --window 540x960 --consent yes --data-dir "$data" --seed 5 \
    --script "$data/share.script" >"$data/log" 2>&1; then
  grep -v '^ALSA lib' "$data/log"
  exit 1
fi
echo "shared from the summary in the window: copied, told, counted"
