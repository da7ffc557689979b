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
# excess over both bare windows, and where the game's memory lies beside `bare_gl draw`'s, kind by
# kind (heap, other anonymous memory, the window's shared image, the GL driver's code, the game's
# own code, SQLite, the sound libraries, the font file, the rest). With heaptrack installed and
# HEAPTRACK=1, a further run splits the game's heap at its peak by what holds it: the window and
# GL context, the shader programs, the sprite textures, the scene's layers and shadow map, the
# triangles binned for the rasterizer, the glyph atlas, the sound device and the game's own data.
# With SOUND=1 the game runs with a sound device (OpenAL Soft's null output, which mixes as a
# sound card would and plays nothing), as a player's game does; without it, as under a virtual
# display, no device opens.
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

# The resident kB of a process by kind of mapping, one "kind kB" line each.
by_class() {
  awk '/^[0-9a-f]+-[0-9a-f]+ / {
         n = $6
         if (n == "" || n ~ /^\[(anon|stack)/) n = "other anonymous"
         else if (n == "[heap]") n = "heap"
         else if (n ~ /SYSV|^\/dev\/shm|memfd:/) n = "window image (shared)"
         else if (n ~ /libLLVM|_dri\.so|libgallium|libglapi/) n = "GL driver code"
         else if (n ~ /\/fernlock$/) n = "game code"
         else if (n ~ /libsqlite3/) n = "SQLite"
         else if (n ~ /libopenal|libpulse|libasound|libsndfile|libFLAC|libvorbis|libogg|libopus|libmp3lame|libmpg123|libasyncns|libsystemd|libgcrypt|libgpg-error|libdbus|liblz4|libzstd|liblzma|libapparmor|libcap\.|libjack|libdb-/) n = "sound libraries"
         else if (n ~ /\.tt[cf]$/) n = "font file"
         else n = "other files"
       }
       /^Rss:/ { rss[n] += $2 }
       END { for (n in rss) print n "\t" rss[n] }' "/proc/$1/smaps"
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
  if [ -n "$wrapper" ]; then  # (a check of the process's name could come before its exec)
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
  [ -z "${drawing:-}" ] || by_class "$drawing" >"$work/classes.bare"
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
# With SOUND=1 a device opens: OpenAL Soft's null output, chosen as a player would choose a driver.
[ "${SOUND:-}" != 1 ] || export ALSOFT_DRIVERS=null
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
echo "resident by kind, MB (beside bare_gl draw's, taken at the same moment)"
printf '  %-24s %9s %9s %9s\n' kind fernlock "bare draw" difference
awk -F'\t' 'FNR == NR { game[$1] = $2; kinds[$1] = 1; next } { bare[$1] = $2; kinds[$1] = 1 }
     END { for (k in kinds) printf "  %-24s %9.1f %9.1f %+9.1f\n", k, game[k] / 1024, bare[k] / 1024, (game[k] - bare[k]) / 1024 }' \
  "$work/classes" "$work/classes.bare" | sort -t$'\t' -k1,1
if [ "${SOUND:-}" = 1 ]; then echo "(with a sound device: OpenAL's null output)"; fi

if [ "${HEAPTRACK:-}" = 1 ] && command -v heaptrack >/dev/null; then
  seed_data "$work/traced"
  drawing=""  # ended: nothing to compare this run with
  (cd "$work" && play "heaptrack -o $work/heap" "$work/traced" >/dev/null)
  heaptrack_print --flamegraph-cost-type peak -F "$work/folded" "$work"/heap*.zst >/dev/null 2>&1
  python3 - "$work/folded" <<'PY'
import sys
# What holds the heap at its peak, by the innermost of these functions on each allocation's stack.
parts = [
    ("sprite textures", ("GLRenderer::TextureFor",)),
    ("triangles binned for the rasterizer", ("GLRenderer::DrawInstances",)),
    ("scene layers, kept scene, shadow map, render targets",
     ("GLRenderer::EnsureLayers", "GLRenderer::DrawKept", "GLRenderer::TargetFor", "GLRenderer::ShadowPass")),
    ("glyph atlas (its texture and its pixels)", ("GLRenderer::SyncGlyphAtlas", "GlyphAtlas::")),
    ("models' and UI vertices on the GL side",
     ("GLRenderer::MeshFor", "GLRenderer::UploadInstances", "GLRenderer::UploadCanvasVertices")),
    ("shader programs", ("GLRenderer::Init",)),
    ("sound device", ("MakeOpenALBackend",)),
    ("window and GL context", ("DesktopFrontEnd::Open",)),
]
sums = {name: 0 for name, _ in parts}
other_gl = own = 0
rest = {}  # the rest of the renderer, by its innermost function
for line in open(sys.argv[1]):
    stack, _, n = line.rstrip().rpartition(' ')
    frames = stack.split(';')
    n = int(n)
    for frame in reversed(frames):
        hit = next((name for name, keys in parts if any(k in frame for k in keys)), None)
        if hit:
            sums[hit] += n
            break
    else:
        inner = [f.split('(')[0] for f in frames if 'eng::GLRenderer::' in f]
        if inner:
            other_gl += n
            rest[inner[-1]] = rest.get(inner[-1], 0) + n
        else:
            own += n
print("heap at its peak, MB, by what holds it:")
for name, _ in parts:
    print(f"  {name:54s} {sums[name] / 1e6:5.1f}")
print(f"  {'the rest of the renderer':54s} {other_gl / 1e6:5.1f}")
for name, n in sorted(rest.items(), key=lambda kv: -kv[1])[:3]:
    print(f"    {name.replace('eng::GLRenderer::', 'in '):52s} {n / 1e6:5.1f}")
own_name = "the game's own data (scene, templates, database, text)"
print(f"  {own_name:54s} {own / 1e6:5.1f}")
print(f"  {'in all':54s} {(sum(sums.values()) + other_gl + own) / 1e6:5.1f}")
PY
fi
