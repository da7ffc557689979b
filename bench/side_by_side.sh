#!/usr/bin/env bash
# Fernlock side by side with a bare GL window (bare_gl, clearing its window; bare_draw, the same
# drawing one triangle with one shader) and, when installed, the desktop minesweepers
# (gnome-mines, kmines), in interleaved runs inside one virtual X display:
#   mapped_ms   launch until the window is mapped
#   load_cpu    CPU (% of one core) during the loading screen (Fernlock only: its first 5 s)
#   idle_cpu    CPU at rest on the home screen (Fernlock: its character idling, the player on
#               the largest level)
#   shop_cpu    Fernlock only: CPU with the outfit shop open at rest
#   spin_cpu    Fernlock only: CPU while the lucky wheel spins
#   play_cpu    CPU while playing (a swipe or a click every half second)
#   peak_mb     peak resident memory
# It prints one line per program and run, then the medians, the ratios to Fernlock and
# Fernlock's figures as ratios to the bare window's.
#
#   bench/side_by_side.sh [BUILD_DIR] [RUNS]       (defaults: build, 3)
# Needs Xvfb (xvfb-run) and xdotool; runs itself inside `xvfb-run -a` when no display is set.
set -euo pipefail

build=${1:-build}
runs=${2:-3}
export PATH="$PATH:/usr/games"  # where Debian puts the minesweepers
here=$(cd "$(dirname "$0")/.." && pwd)
[[ $build = /* ]] || build="$here/$build"

if [ -z "${SIDE_BY_SIDE_DISPLAY:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "side_by_side: xvfb-run is missing (apt-get install xvfb)" >&2; exit 2; }
  export SIDE_BY_SIDE_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build" "$runs"
fi
command -v xdotool >/dev/null || { echo "side_by_side: xdotool is missing (apt-get install xdotool)" >&2; exit 2; }
[ -x "$build/fernlock" ] || { echo "side_by_side: no $build/fernlock (build first)" >&2; exit 2; }

load_s=5      # Fernlock's loading screen
settle_s=2    # after it, until the home screen rests
idle_s=8
shop_s=6
spin_s=4      # of the wheel's five-second spin
play_s=8
hz=$(getconf CLK_TCK)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
peak_kb() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }
# CPU in % of one core over the next $2 seconds, while $3 (a command, may be empty) repeats
# every half second.
cpu_over() {
  local pid=$1 seconds=$2 action=${3:-} t0 t1 end
  t0=$(cpu_ticks "$pid")
  end=$(( $(now_ms) + seconds * 1000 ))
  while [ "$(now_ms)" -lt "$end" ]; do
    [ -n "$action" ] && $action "$pid" >/dev/null 2>&1 || true
    sleep 0.5
  done
  t1=$(cpu_ticks "$pid")
  awk -v a="$t0" -v b="$t1" -v hz="$hz" -v s="$seconds" 'BEGIN {printf "%.1f", (b - a) * 100 / hz / s}'
}
window_of() { xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -n1; }

# The level with the most tiles, from the shipped level table: the player stands on it.
level=$(python3 -c "
import json, sys
levels = json.load(open(sys.argv[1]))['levels']
print(max(range(len(levels)), key=lambda i: len(levels[i]['blocks']) * len(levels[i]['blocks'][0])) + 1)
" "$here/assets/builtin/Json/LevelInfo.json")
# A data folder on that level, privacy and verification answered (no help page then).
seed_data() {
  mkdir -p "$1"
  printf '{"format": "fernlock-prefs", "version": 1, "values": {"curLevel": {"text": "%s"}, "adPrivacyConsent": {"int": 1}, "verifyID": {"int": 1}}}\n' "$level" >"$1/prefs.json"
}
# A click at a place of the 540 x 960 picture.
fern_click() {
  local w
  w=$(window_of "$1") || return 0
  [ -n "$w" ] && xdotool mousemove --window "$w" "$2" "$3" click 1
}
fern_key() {
  local w
  w=$(window_of "$1") || return 0
  [ -n "$w" ] && xdotool key --window "$w" "$2"
}
# Fernlock's play: tap the middle (the home screen's preview starts the level), then swipe with
# the arrow keys, round and round.
fern_step=0
fern_play() {
  local w
  w=$(window_of "$1") || return 0
  [ -n "$w" ] || return 0
  fern_step=$((fern_step + 1))
  if [ $fern_step -le 1 ]; then
    xdotool mousemove --window "$w" 270 480 click 1
  else
    local keys=(Up Left Up Right)
    xdotool key --window "$w" "${keys[$((fern_step % 4))]}"
  fi
}
# A minesweeper's play: click a cell near the middle, a little further each time.
peer_step=0
peer_play() {
  local w
  w=$(window_of "$1") || return 0
  [ -n "$w" ] || return 0
  peer_step=$((peer_step + 1))
  xdotool mousemove --window "$w" $((150 + (peer_step % 6) * 20)) $((150 + (peer_step % 5) * 20)) click 1
}

# The measured process: the one launched, or the newest process of that name below it when the
# launch goes through a wrapper (kmines runs inside its own D-Bus session).
tracked_pid() {
  local launched=$1 name=$2 p
  [ "$(cat "/proc/$launched/comm" 2>/dev/null)" = "$name" ] && { echo "$launched"; return; }
  p=$(pgrep -n -x "$name" 2>/dev/null) || true
  echo "${p:-$launched}"
}

# One measured run: prints "name mapped_ms load_cpu idle_cpu play_cpu peak_mb shop_cpu spin_cpu".
measure() {
  local name=$1; shift
  local t0 launched pid mapped load idle play peak shop="-" spin="-"
  t0=$(now_ms)
  "$@" >"$work/$name.log" 2>&1 &
  launched=$!
  pid=$launched
  mapped=""
  for _ in $(seq 1 2000); do
    pid=$(tracked_pid "$launched" "$name")
    if [ -n "$(window_of "$pid")" ]; then mapped=$(( $(now_ms) - t0 )); break; fi
    kill -0 "$launched" 2>/dev/null || break
    sleep 0.005
  done
  if [ -z "$mapped" ]; then
    echo "side_by_side: $name showed no window (see below)" >&2
    cat "$work/$name.log" >&2
    kill "$launched" 2>/dev/null || true
    wait "$launched" 2>/dev/null || true
    return 1
  fi
  if [ "$name" = fernlock ]; then
    load=$(cpu_over "$pid" "$load_s")
    sleep "$settle_s"
    idle=$(cpu_over "$pid" "$idle_s")
    # The shop (the home screen's 商店 button) at rest, then closed with its X.
    fern_click "$pid" 477 340 >/dev/null 2>&1 || true
    sleep "$settle_s"
    shop=$(cpu_over "$pid" "$shop_s")
    fern_click "$pid" 52 62 >/dev/null 2>&1 || true
    sleep "$settle_s"
    # The lucky wheel (转盘) spinning from its 开始 button, closed with the back key once it stops.
    fern_click "$pid" 477 240 >/dev/null 2>&1 || true
    sleep "$settle_s"
    fern_click "$pid" 270 445 >/dev/null 2>&1 || true
    sleep 0.3
    spin=$(cpu_over "$pid" "$spin_s")
    sleep 3
    fern_key "$pid" Escape >/dev/null 2>&1 || true
    sleep 1
    fern_key "$pid" Escape >/dev/null 2>&1 || true
    sleep "$settle_s"
    fern_step=0
    play=$(cpu_over "$pid" "$play_s" fern_play)
  else
    load="-"
    sleep "$settle_s"
    idle=$(cpu_over "$pid" "$idle_s")
    peer_step=0
    play=$(cpu_over "$pid" "$play_s" peer_play)
  fi
  peak=$(( $(peak_kb "$pid") / 1024 ))
  kill "$pid" 2>/dev/null || true
  [ "$pid" = "$launched" ] || kill "$launched" 2>/dev/null || true
  wait "$launched" 2>/dev/null || true
  echo "$name $mapped $load $idle $play $peak $shop $spin"
}

programs=(fernlock bare_gl bare_draw)
command -v gnome-mines >/dev/null && programs+=(gnome-mines)
command -v kmines >/dev/null && programs+=(kmines)
echo "programs: ${programs[*]}; $runs interleaved runs"

results="$work/results"
: >"$results"
header() { printf '%-12s %9s %9s %9s %9s %9s %9s %8s\n' program mapped_ms load_cpu% idle_cpu% shop_cpu% spin_cpu% play_cpu% peak_mb; }
header
for run in $(seq 1 "$runs"); do
  for p in "${programs[@]}"; do
    case $p in
      fernlock)
        data="$work/data.$run"
        seed_data "$data"
        line=$(measure fernlock "$build/fernlock" --data-dir "$data" --seed "$run" --consent yes) || continue ;;
      bare_gl)
        line=$(measure bare_gl "$build/bench/bare_gl" $((load_s + settle_s + idle_s + play_s + 10))) || continue ;;
      bare_draw)  # the bare window drawing one triangle with one shader: see bench/memory_play.sh
        line=$(measure bare_draw "$build/bench/bare_gl" $((load_s + settle_s + idle_s + play_s + 10)) draw) || continue ;;
      gnome-mines)
        line=$(HOME="$work/home.$run" measure gnome-mines gnome-mines) || continue ;;
      kmines)
        if command -v dbus-run-session >/dev/null; then
          line=$(HOME="$work/home.$run" measure kmines dbus-run-session -- kmines -platform xcb) || continue
        else
          line=$(HOME="$work/home.$run" measure kmines kmines -platform xcb) || continue
        fi ;;
    esac
    echo "$line" >>"$results"
    set -- $line
    printf '%-12s %9s %9s %9s %9s %9s %9s %8s\n' "$1" "$2" "$3" "$4" "$7" "$8" "$5" "$6"
  done
done

echo
echo "medians"
header
median() { sort -g | awk '{a[NR] = $1} END {if (NR == 0) print "-"; else if (NR % 2) print a[(NR + 1) / 2]; else print (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
declare -A med
for p in "${programs[@]}"; do
  for col in 2 3 4 5 6 7 8; do
    med[$p.$col]=$(awk -v p="$p" -v c="$col" '$1 == p && $c != "-" {print $c}' "$results" | median)
  done
  printf '%-12s %9s %9s %9s %9s %9s %9s %8s\n' "$p" "${med[$p.2]}" "${med[$p.3]}" "${med[$p.4]}" "${med[$p.7]}" \
    "${med[$p.8]}" "${med[$p.5]}" "${med[$p.6]}"
done

echo
echo "Fernlock against each (ratio = Fernlock / other; memory also as the difference)"
for p in "${programs[@]}"; do
  [ "$p" = fernlock ] && continue
  awk -v p="$p" -v m1="${med[fernlock.2]}" -v m2="${med[$p.2]}" -v i1="${med[fernlock.4]}" -v i2="${med[$p.4]}" \
      -v c1="${med[fernlock.5]}" -v c2="${med[$p.5]}" -v r1="${med[fernlock.6]}" -v r2="${med[$p.6]}" '
    function ratio(a, b) { return (a == "-" || b == "-" || b + 0 == 0) ? "-" : sprintf("%.2f", a / b) }
    BEGIN {
      printf "%-12s mapped %s  idle %s  play %s  peak %s (%+d MB)\n", p, ratio(m1, m2), ratio(i1, i2),
             ratio(c1, c2), ratio(r1, r2), r1 - r2
    }'
done

echo
echo "Fernlock's states against the bare window's CPU at rest (ratio = Fernlock / bare; peak as the difference)"
for p in bare_gl bare_draw; do
  awk -v p="$p" -v b="${med[$p.4]}" -v i="${med[fernlock.4]}" -v s="${med[fernlock.7]}" -v w="${med[fernlock.8]}" \
      -v c="${med[fernlock.5]}" -v r1="${med[fernlock.6]}" -v r2="${med[$p.6]}" '
    function ratio(a, b) { return (a == "-" || b == "-" || b + 0 == 0) ? "-" : sprintf("%.2f", a / b) }
    BEGIN {
      printf "%-12s home %s  shop %s  spin %s  play %s  peak %+d MB\n", p, ratio(i, b), ratio(s, b), ratio(w, b),
             ratio(c, b), r1 - r2
    }'
done
