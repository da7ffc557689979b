#!/usr/bin/env bash
# Resident memory while playing the largest level in a window, beside two bare GL windows of the
# same size, all in one virtual X display: build/bench/bare_gl, which only clears its window (the
# floor any GL program pays), and `bare_gl draw`, which also draws one triangle with one small
# shader (the floor of any program that draws with shaders: on a software rasterizer that adds
# the pages of its code generator and the data of its first pipeline state, some 15 MB).
#
# For each it prints the peak resident size and the peak of the memory the program allocated
# itself (anonymous memory: heap, stacks, the GL's buffers; without the pages of shared libraries
# and files, which the system shares with other programs and can drop and read again), the game's
# excess over both bare windows, and where the game's memory lies (heap, other anonymous memory,
# the software GL driver's code pages, the font file, the rest). With heaptrack installed and
# HEAPTRACK=1, a further run splits the game's heap peak between the renderer and GL driver
# (allocations made under engine/gl and engine/desktop) and the game's own data.
#
#   bench/memory_play.sh [BUILD_DIR]        (default: build; needs xvfb-run, xdotool, python3)
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")/.." && pwd)
[[ $build = /* ]] || build="$here/$build"
if [ -z "${MEMORY_PLAY_DISPLAY:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "memory_play: xvfb-run is missing (apt-get install xvfb)" >&2; exit 2; }
  export MEMORY_PLAY_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build"
fi
command -v xdotool >/dev/null || { echo "memory_play: xdotool is missing (apt-get install xdotool)" >&2; exit 2; }
[ -x "$build/fernlock" ] || { echo "memory_play: no $build/fernlock (build first)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The level with the most tiles, from the shipped level table.
level=$(python3 -c "
import json, sys
levels = json.load(open(sys.argv[1]))['levels']
print(max(range(len(levels)), key=lambda i: len(levels[i]['blocks']) * len(levels[i]['blocks'][0])) + 1)
" "$here/assets/builtin/Json/LevelInfo.json")

# A data folder on that level, privacy and verification answered, so that play starts at once.
seed_data() {
  mkdir -p "$1"
  printf '{"format": "fernlock-prefs", "version": 1, "values": {"curLevel": {"text": "%s"}, "adPrivacyConsent": {"int": 1}, "verifyID": {"int": 1}}}\n' "$level" >"$1/prefs.json"
}

by_class() {
  awk '/^[0-9a-f]+-[0-9a-f]+ /{ n = $6; if (n == "") n = "[anon]"; else if (n ~ /libLLVM/) n = "libLLVM (driver code)";
       else if (n ~ /\.tt[cf]$/) n = "font file"; else if (n != "[heap]") n = "other files" }
       /^Rss:/ { rss[n] += $2 }
       END { for (n in rss) printf "    %-22s %7.1f MB\n", n, rss[n] / 1024 }' "/proc/$1/smaps" | sort -k2 -t$'\t'
}

# Samples a process's anonymous memory 20 times a second until it ends, keeping the largest
# value (kB) in $work/anon.PID.
watch_anon() {
  local pid=$1 top=0 now
  while now=$(awk '/^Anonymous:/ {print $2}' "/proc/$pid/smaps_rollup" 2>/dev/null) && [ -n "$now" ]; do
    if [ "$now" -gt "$top" ]; then top=$now; echo "$top" >"$work/anon.$pid"; fi
    sleep 0.05
  done
}
anon_peak() { cat "$work/anon.$1" 2>/dev/null || echo 0; }

# Launches the game (through $1, a wrapper, or nothing), taps past the help and the preview and
# swipes for a while; prints "peak_resident_kB peak_anonymous_kB" and leaves the class split in
# $work.
play() {
  local wrapper=$1 data=$2 launched pid w hwm
  $wrapper "$build/fernlock" --data-dir "$data" >"$work/game.log" 2>&1 &
  launched=$!
  # The game itself, or the game below the wrapper that launched it (never another fernlock).
  pid=$launched
  if [ "$(cat "/proc/$pid/comm" 2>/dev/null)" != fernlock ]; then
    sleep 8
    pid=$(pgrep -n -x fernlock -P "$launched" || true)
  fi
  [ -n "$pid" ] || { echo "memory_play: the game did not start (see $work/game.log)" >&2; cat "$work/game.log" >&2; exit 1; }
  watch_anon "$pid" &
  w=$(xdotool search --sync --onlyvisible --pid "$pid" | head -n1)
  sleep 8
  for _ in 1 2 3; do xdotool mousemove --window "$w" 270 480 click 1; sleep 1; done
  for k in Up Left Up Right Up Left Up Right Up Up Left Right; do xdotool key --window "$w" "$k"; sleep 0.7; done
  by_class "$pid" >"$work/classes"
  hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
  kill "$pid"
  wait "$launched" 2>/dev/null || true
  echo "$hwm $(anon_peak "$pid")"
}

"$build/bench/bare_gl" 90 >/dev/null 2>&1 &
bare=$!
"$build/bench/bare_gl" 90 draw >/dev/null 2>&1 &
drawing=$!
watch_anon "$bare" &
watch_anon "$drawing" &
seed_data "$work/data"
read -r game_kb game_anon < <(play "" "$work/data")
[ -n "${game_kb:-}" ] || { echo "memory_play: the game's run failed" >&2; exit 1; }
bare_kb=$(awk '/^VmHWM:/ {print $2}' "/proc/$bare/status")
drawing_kb=$(awk '/^VmHWM:/ {print $2}' "/proc/$drawing/status")
bare_anon=$(anon_peak "$bare")
drawing_anon=$(anon_peak "$drawing")
kill "$bare" "$drawing"
mb() { echo "$1 / 1024" | bc -l; }
printf 'largest level %s; peaks in MB: resident, and the memory each program allocated itself\n' "$level"
printf '%-14s %9s %9s\n' "" resident allocated
printf '%-14s %9.1f %9.1f\n' fernlock "$(mb "$game_kb")" "$(mb "$game_anon")"
bare_row() {  # name resident_kB allocated_kB
  printf '%-14s %9.1f %9.1f   fernlock above it: %.1f resident, %.1f allocated\n' "$1" "$(mb "$2")" "$(mb "$3")" \
    "$(mb $((game_kb - $2)))" "$(mb $((game_anon - $3)))"
}
bare_row bare_gl "$bare_kb" "$bare_anon"
bare_row "bare_gl draw" "$drawing_kb" "$drawing_anon"
echo "fernlock resident by kind:"
cat "$work/classes"

if [ "${HEAPTRACK:-}" = 1 ] && command -v heaptrack >/dev/null; then
  seed_data "$work/traced"
  (cd "$work" && play "heaptrack -o $work/heap" "$work/traced" >/dev/null)
  heaptrack_print --flamegraph-cost-type peak -F "$work/folded" "$work"/heap*.zst >/dev/null 2>&1
  python3 - "$work/folded" <<'PY'
import sys
gl = own = 0
for line in open(sys.argv[1]):
    stack, _, n = line.rstrip().rpartition(' ')
    if 'eng::GLRenderer' in stack or 'eng::DesktopFrontEnd' in stack or 'swrast' in stack:
        gl += int(n)
    else:
        own += int(n)
print(f"heap peak: renderer and GL driver {gl / 1e6:.1f} MB, the game's own data {own / 1e6:.1f} MB")
PY
fi
