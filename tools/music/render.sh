#!/usr/bin/env bash
# Renders the background tune from its score into the game's music clip:
#   theme.abc --abc2midi--> MIDI --FluidSynth + the General MIDI sound font--> WAV (one pass and
#   its ringing tail) --loop.py--> a WAV that loops without a seam --oggenc--> Ogg Vorbis.
# The clip is committed (assets/catalogue/audio/bgm.ogg); the build does not need these tools.
# Run it again after changing the score, listen, and commit the score and the clip together.
# --web makes the browser build's clip (app/web/assets/catalogue/audio/bgm.ogg, packed in place of
# the desktop's): the same render folded into one channel at a lower quality (about 35 kbit/s),
# two fifths of the desktop's download and half the decoding; a phone's speaker plays one channel
# anyway, and the music is the largest part of what the page downloads. After changing the
# score, render both.
#
# Needs the Debian packages abcmidi, fluidsynth, fluid-soundfont-gm, vorbis-tools and python3:
#   sudo apt-get install abcmidi fluidsynth fluid-soundfont-gm vorbis-tools
#
# usage: bash tools/music/render.sh [--web] [OUT.ogg]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
mix=()
web=0
clip="$here/../../assets/catalogue/audio/bgm.ogg"
if [ "${1:-}" = "--web" ]; then
  mix=(--mono)
  web=1
  clip="$here/../../app/web/assets/catalogue/audio/bgm.ogg"
  shift
fi
out="${1:-$clip}"
font=/usr/share/sounds/sf2/FluidR3_GM.sf2
seconds=96      # 40 bars of 4 beats at 100 beats a minute: the loop's length, from the score
quality=0       # oggenc's quality scale; 0 is about 64 kbit/s, under 1 MB for the clip
[ "$web" = 0 ] || quality=-0.5  # one channel at about 35 kbit/s: 0.42 MB
for tool in abc2midi fluidsynth oggenc python3; do
  command -v "$tool" >/dev/null || { echo "render.sh: $tool is missing (see the header)" >&2; exit 1; }
done
[ -f "$font" ] || { echo "render.sh: no sound font at $font (fluid-soundfont-gm)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
abc2midi "$here/theme.abc" -o "$work/theme.mid" >/dev/null
# No chorus: its modulation runs freely, so the folded tail would not line up with the start.
# The reverb is a fixed filter and folds exactly. The render goes on until every voice is silent.
fluidsynth -n -i -q -C0 -R1 -g 1.0 -r 44100 -F "$work/pass.wav" "$font" "$work/theme.mid" >/dev/null
# The music's peak sits 6 dB under the effects' (-3 dB), so that every effect stands out over it and
# the mix of both seldom reaches full scale.
python3 "$here/loop.py" "${mix[@]}" "$work/pass.wav" "$work/loop.wav" "$seconds" 0.5
mkdir -p "$(dirname "$out")"
oggenc -Q -q "$quality" -t "Fernlock" -a "Fernlock" -o "$out" "$work/loop.wav"
echo "$out: $(stat -c %s "$out") bytes"
