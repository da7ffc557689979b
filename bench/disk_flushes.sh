#!/usr/bin/env bash
# How often the game flushes the disk: fsync, fdatasync and renames (one per preference save),
# counted with strace over a headless run on a fresh data folder, in three parts: the first
# start up to the home screen, playing level 1 to its win, and the reward with the level change.
#
#   bench/disk_flushes.sh [BUILD_DIR]        (default: build; needs strace)
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")/.." && pwd)
[[ $build = /* ]] || build="$here/$build"
command -v strace >/dev/null || { echo "disk_flushes: strace is missing (apt-get install strace)" >&2; exit 2; }
[ -x "$build/fernlock" ] || { echo "disk_flushes: no $build/fernlock (build first)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A marker snapshot on standard output ends each part.
cat >"$work/play.script" <<SCRIPT
wait 6
dump
tap HelpUI/bg
tap PreviewUI/bg
wait 1
include $here/tests/e2e/play/level1_won.script
wait 2.5
dump
tap SummaryUI/victory/reward
wait 4
dump
SCRIPT
strace -f -o "$work/trace" -e trace=fsync,fdatasync,rename,renameat,renameat2,write \
  "$build/fernlock" --headless --data-dir "$work/data" --seed 5 --clock "2026-03-01 12:00:00" \
  --script "$work/play.script" >/dev/null 2>&1
awk '
  BEGIN { part = 0; names[0] = "first start to home"; names[1] = "playing level 1"; names[2] = "reward and level change" }
  { sub(/^[0-9]+ +/, "") }
  /^write\(1,/ { part++; next }
  /^(fsync|fdatasync)\(/ { n = substr($0, 1, index($0, "(") - 1); count[part, n]++ }
  /^rename/ { count[part, "rename"]++ }
  END {
    for (p = 0; p < 3; p++)
      printf "%-24s fdatasync %3d  fsync %3d  rename %3d\n", names[p], count[p, "fdatasync"], count[p, "fsync"], count[p, "rename"]
  }' "$work/trace"
