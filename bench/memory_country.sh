#!/usr/bin/env bash
# Resident memory around the country dialog in a window: the game opens the settings, shows the
# country dialog (the flag sheet, some 12 MB with its mipmaps, is loaded to draw it), closes it
# and the settings, starts level 1 and stays in it. It prints the resident size sampled every
# half second with the phase the script is in, the peak while the dialog shows and the size at
# the end of the level's time. A script's waits run faster than real time, while the renderer
# keeps an unused texture for 5 s of real time: 20 s of the level take some 7 s.
#
#   bench/memory_country.sh [BUILD_DIR] [PLAY_SECONDS]   (default: build, 20; needs xvfb-run)
set -euo pipefail
# In a virtual display of its own unless it runs in one already.
if [ -z "${DISPLAY:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "memory_country: no display and no xvfb-run (apt-get install xvfb)" >&2; exit 2; }
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
build=${1:-build}
play=${2:-20}
here=$(cd "$(dirname "$0")/.." && pwd)
[[ $build = /* ]] || build="$here/$build"
[ -x "$build/fernlock" ] || { echo "memory_country: no $build/fernlock (build first)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each phase ends with a `dump`: the number of snapshots on the game's standard output (one line
# each) tells the sampler the phase.
cat >"$work/script" <<EOF
wait 6
tap HelpUI/bg
dump
tap PreviewUI/btnSetting
wait 1
tap SettingMain/bg/nameGroup/country/btnModifyCountry
wait 3
dump
tap ModifyCountryUI/panel/btnCancel
key escape
wait 1
dump
tap PreviewUI/bg
wait $play
dump
EOF
phases=("loading" "dialog" "closing" "level")

"$build/fernlock" --data-dir "$work/data" --seed 3 --consent yes --script "$work/script" \
  --dump-state - >"$work/dumps" 2>"$work/log" &
pid=$!
start=$(date +%s.%N)
dialog_peak=0 last=0 phase=0
while kill -0 "$pid" 2>/dev/null; do
  kb=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
  [ -n "$kb" ] || break
  phase=0
  [ -f "$work/dumps" ] && phase=$(wc -l <"$work/dumps")
  [ "$phase" -ge 4 ] && break
  [ "$phase" -eq 1 ] && [ "$kb" -gt "$dialog_peak" ] && dialog_peak=$kb
  last=$kb
  printf '%6.1f s  %-7s %7.1f MB\n' "$(echo "$(date +%s.%N) - $start" | bc -l)" "${phases[$phase]}" \
    "$(echo "$kb / 1024" | bc -l)"
  sleep 0.5
done
wait "$pid" || { echo "memory_country: the game failed:" >&2; tail -5 "$work/log" >&2; exit 1; }
printf 'while the dialog shows    %7.1f MB (peak of the samples)\n' "$(echo "$dialog_peak / 1024" | bc -l)"
printf 'after %s s in the level   %7.1f MB\n' "$play" "$(echo "$last / 1024" | bc -l)"
