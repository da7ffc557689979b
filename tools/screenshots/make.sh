#!/usr/bin/env bash
# Takes the README's pictures of the real game under a virtual display (xvfb-run): the home
# screen, a level in play with a flag planted, and the help page.
# Usage: bash tools/screenshots/make.sh [BUILD_DIR] [OUT_DIR]   (defaults: build, docs/screenshots)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-build}"
out="${2:-docs/screenshots}"
mkdir -p "$out"
shot() {  # NAME SCRIPT-TEXT
  local data
  data="$(mktemp -d)"
  printf '%s\n' "$2" > "$data/script"
  xvfb-run -a "$build/fernlock" --data-dir "$data" --seed 3 --consent yes --script "$data/script" \
    --screenshot "$out/$1.png" > /dev/null 2>&1
  rm -rf "$data"
  echo "$out/$1.png"
}
shot help "wait 6.5"
shot home "$(printf 'wait 6\ntap HelpUI/bg\nwait 0.5')"
shot level "$(printf 'wait 6\ntap HelpUI/bg\ntap PreviewUI/bg\nwait 1\nswipe up\nwait 1\ndrag-flag 1 1\nwait 0.6')"
