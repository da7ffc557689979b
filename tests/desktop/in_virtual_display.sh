# Sourced by the window tests that drive the game with xdotool: skips the test (exit 77) when
# xvfb-run or xdotool is missing, runs the sourcing script again inside a virtual display of
# 1280 x 1200, and gives it a data folder, $data, removed when it exits.
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing: skipped"; exit 77; }
command -v xdotool >/dev/null || { echo "xdotool is missing: skipped"; exit 77; }
if [ -z "${FERNLOCK_IN_VIRTUAL_DISPLAY:-}" ]; then
  export FERNLOCK_IN_VIRTUAL_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1280x1200x24" bash "$0" "$@"
fi
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
