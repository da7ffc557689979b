#!/usr/bin/env bash
# Plays the game in a window on a virtual display with OpenAL Soft writing its output to a file
# instead of a sound card, the music replaced by a short clip (loop.ogg, 1.5 s of the tune, mono),
# and checks that the recording is that clip from the first frame on, lap after lap, without a
# gap. Exit 77 (skipped) when there is no xvfb-run.
set -u
game=$1 checker=$2
here="$(cd "$(dirname "$0")" && pwd)"
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/assets/catalogue/audio"
cp "$here/loop.ogg" "$work/assets/catalogue/audio/bgm.ogg"
cat > "$work/alsoft.conf" <<CONF
[general]
drivers=wave
frequency=22050
[wave]
file=$work/out.wav
CONF
ALSOFT_CONF="$work/alsoft.conf" xvfb-run -a -s "-screen 0 540x960x24" "$game" --data-dir "$work/data" \
  --assets "$work/assets" --seconds 5 || { echo "the game failed under xvfb-run"; exit 1; }
"$checker" "$work/out.wav" "$here/loop.ogg" 2
