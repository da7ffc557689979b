#!/usr/bin/env bash
# The picture a window shows after frames drawn as in play (each frame draws again only what
# changed: the idling character's rectangle at rest, the shadow map's moved part, nothing of the
# scene under an opaque panel) must be the picture drawn whole at the same moment, at every window
# shape the picture fills (9:16, a tall phone's 9:19.5, a tablet's 3:4); and a window wider than
# 3:4 must show, centred, the same picture as a 3:4 window of its height. Exit 77 (skipped) when
# there is no xvfb-run.
set -u
game=$1 checker=$2 out=$3
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
printf 'wait 6\ntap HelpUI/bg\nwait 3\n' >"$work/home"
printf 'wait 6\ntap HelpUI/bg\ntap PreviewUI/bg\nwait 1\nswipe up\nwait 1\nswipe left\nwait 3\n' >"$work/level"
printf 'wait 6\ntap HelpUI/bg\ntap PreviewUI/btnDress\nwait 2\n' >"$work/shop"
printf 'wait 6\ntap HelpUI/bg\ntap PreviewUI/btnRoulette\nwait 2\ntap Roulette/panel/wheel/btnStart\nwait 1\n' >"$work/wheel"
# Closed again: the scene the panels hid (and was not drawn under them) shows again.
printf 'wait 6\ntap HelpUI/bg\ntap PreviewUI/btnDress\nwait 2\ntap DressMain/btnClose\nwait 2\n' >"$work/shopclosed"
printf 'wait 6\ntap HelpUI/bg\ntap PreviewUI/btnRoulette\nwait 2\nkey escape\nwait 1\n' >"$work/wheelclosed"
failed=0
for screen in home level shop wheel shopclosed wheelclosed; do
  sizes="540x960 540x1170 768x1024 720x960 1200x960"
  # The lucky wheel and the screens closed again: the picture's own shape and a tablet's.
  case $screen in wheel|shopclosed|wheelclosed) sizes="540x960 768x1024" ;; esac
  for size in $sizes; do
    rm -rf "$work/data"
    shown="$out/$screen-$size-shown.png" whole="$out/$screen-$size-whole.png"
    xvfb-run -a -s "-screen 0 1280x1200x24" "$game" --window "$size" --data-dir "$work/data" --seed 3 --consent yes \
      --script "$work/$screen" --seconds 12 --shown-screenshot "$shown" --screenshot "$whole" >"$work/log" 2>&1 \
      || { echo "the game failed under xvfb-run ($screen, $size)"; cat "$work/log"; exit 1; }
    "$checker" "$shown" "$whole" || failed=1
    # Models in the UI are drawn at the picture's place in the wide window: a vertex there can
    # round to another sixteenth of a pixel, which moves an edge pixel here and there.
    [ "$size" != 1200x960 ] || "$checker" "$shown" "$out/$screen-720x960-shown.png" 50 || failed=1
  done
done
exit $failed
