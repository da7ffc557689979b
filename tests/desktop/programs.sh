#!/usr/bin/env bash
# The GL's linked shader programs are kept in the data folder's "shaders": a later start reads
# them back, leaves the files as they were and draws the same picture; files cut short, changed
# or replaced by other bytes are compiled again and written anew; and a folder that cannot be
# written only means nothing is kept. Exit 77 (skipped) when there is no xvfb-run.
set -u
game=$1 checker=$2
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The home screen of a later start (the first one shows the help page over it): the scene's lit
# models and their shadows under the UI, drawn with every program.
play() {  # picture data_folder
  xvfb-run -a -s "-screen 0 1280x1200x24" "$game" --data-dir "$2" --seed 3 --consent yes \
    --clock "2026-06-01 10:00:00" --seconds 8 --shown-screenshot "$1" >"$work/log" 2>&1 \
    || { echo "the game failed under xvfb-run"; cat "$work/log"; exit 1; }
}
# name, contents and modification time of each kept program
state() { (cd "$work/data/shaders" && for f in *.bin; do echo "$f $(md5sum <"$f" | cut -c1-32) $(stat -c %y "$f")"; done); }
contents() { state | cut -d' ' -f1,2; }
failed=0

play "$work/first.png" "$work/data"  # compiles the programs and keeps them
count=$(ls "$work/data/shaders"/*.bin 2>/dev/null | wc -l)
[ "$count" -ge 3 ] || { echo "the first start kept $count programs, expected one a shader program"; exit 1; }
kept=$(state)

play "$work/later.png" "$work/data"
[ "$(state)" = "$kept" ] || { echo "a start with kept programs wrote them again:"; echo "$kept"; state; failed=1; }

# One file cut short, one with a byte of its payload changed, one replaced by as many other bytes.
files=("$work"/data/shaders/*.bin)
truncate -s 40 "${files[0]}"
printf '\x5a' | dd of="${files[1]}" bs=1 seek=100 conv=notrunc status=none
head -c "$(stat -c %s "${files[2]}")" /dev/urandom >"${files[2]}"
play "$work/mended.png" "$work/data"
"$checker" "$work/later.png" "$work/mended.png" || { echo "damaged programs changed the picture"; failed=1; }
[ "$(contents)" = "$(echo "$kept" | cut -d' ' -f1,2)" ] || { echo "damaged programs were not written anew:"; echo "$kept"; state; failed=1; }

# A data folder where "shaders" is a file: the game compiles every program, draws the same
# picture as with the programs read back, and keeps nothing.
rm -rf "$work/data/shaders"
echo "not a folder" >"$work/data/shaders"
play "$work/unkept.png" "$work/data"
"$checker" "$work/later.png" "$work/unkept.png" || { echo "an unwritable program folder changed the picture"; failed=1; }
[ "$(cat "$work/data/shaders")" = "not a folder" ] || { echo "the file in the program folder's place was changed"; failed=1; }
exit $failed
