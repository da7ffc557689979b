#!/usr/bin/env bash
# Takes pictures of the real game under a virtual display (xvfb-run), in a 540 x 960 window into
# OUT_DIR and in a 1080 x 1920 one into OUT_DIR/1080x1920 (not kept in the repository): the help page, the home screen, level 1
# at its start, a level in play with a flag planted, a flag being dragged, a bomb going off and
# the summary after it, the arrival at the goal and its summary, the change to the next level, the pause panel,
# the settings with the name and country dialogs, the outfit shop (and a locked item's price), the
# lucky wheel, the leaderboard, the missions and the endless board.
# Usage: bash tools/screenshots/make.sh [BUILD_DIR] [OUT_DIR] [NAME...]
#   (defaults: build, docs/screenshots, every picture)
set -euo pipefail
build="${1:-build}"
out="${2:-docs/screenshots}"
shift $(( $# < 2 ? $# : 2 ))
only=" $* "
mkdir -p "$out" "$out/1080x1920"

# The home screen, past the loading screen and the help page a first start shows.
home='wait 6
tap HelpUI/bg'
# Level 1: three columns, five rows, bombs at row 0 column 2 and row 3 column 2.
start="$home
tap PreviewUI/bg
wait 1"
# Up the middle to the goal line, a flag on the bomb beside the start.
won="$start
include $(cd "$(dirname "$0")/../.." && pwd)/tests/e2e/play/level1_won.script"
declare -A scripts=(
  [help]='wait 6.5'
  [home]="$home
wait 0.5"
  [start]="$start"
  [level]="$start
swipe up
wait 1
drag-flag 1 1
wait 0.6"
  [drag]="$start
swipe up
wait 1
drag-hold 1 1
wait 0.2"
  [death]="$start
drag-flag 0 0
swipe right
wait 1
swipe up
wait 1"
  [victory]="$won
wait 1.5"
  [summary]="$won
wait 2.5"
  [levelchange]="$won
wait 2.5
tap SummaryUI/victory/reward
wait 0.5"
  [settings]="$home
tap PreviewUI/btnSetting
wait 0.8"
  [shop]="$home
tap PreviewUI/btnDress
wait 1.2"
  [shopprice]="$home
tap PreviewUI/btnDress
wait 1.2
tap DressMain/list/Viewport/Content/2
wait 0.6"
  [wheel]="$home
tap PreviewUI/btnRoulette
wait 1"
  [rank]="$home
tap PreviewUI/btnRank
wait 1"
  [missions]="$home
tap PreviewUI/btnMission
wait 1"
  [pause]="$start
tap MainUI/btnPause
wait 0.8"
  [name]="$home
tap PreviewUI/btnSetting
wait 0.8
tap SettingMain/bg/nameGroup/name/btnModifyName
wait 0.6
tap ModifyNameUI/panel/inputField
wait 0.3"
  [country]="$home
tap PreviewUI/btnSetting
wait 0.8
tap SettingMain/bg/nameGroup/country/btnModifyCountry
wait 0.8"
  [defeat]="$start
drag-flag 0 0
swipe right
wait 1
swipe up
wait 2.5"
  [endless]="$home
tap PreviewUI/btnInfinite
wait 2"
)
order=(help home start level drag death defeat victory summary levelchange pause settings name country shop shopprice wheel rank missions endless)

shot() {  # NAME WIDTHxHEIGHT FILE
  local data
  data="$(mktemp -d)"
  printf '%s\n' "${scripts[$1]}" > "$data/script"
  if ! xvfb-run -a -s "-screen 0 1080x1920x24" "$build/fernlock" --window "$2" --data-dir "$data" --seed 3 \
      --consent yes --script "$data/script" --screenshot "$3" > "$data/log" 2>&1; then
    echo "$1 at $2 failed:" >&2
    tail -5 "$data/log" >&2
    rm -rf "$data"
    return 1
  fi
  rm -rf "$data"
  echo "$3"
}
for name in "${order[@]}"; do
  [[ "$only" == "  " || "$only" == *" $name "* ]] || continue
  shot "$name" 540x960 "$out/$name.png"
  shot "$name" 1080x1920 "$out/1080x1920/$name.png"
done
