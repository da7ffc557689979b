#!/usr/bin/env bash
# A browser test: installs its pinned driver (playwright-core, from package-lock.json) beside the
# web build, then plays the built site in headless Chromium.
#   tests/web/run.sh SITE_FOLDER OUT_FOLDER [SCRIPT]   (SCRIPT: browser_test.mjs by default)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
site="$1" out="$2" script="${3:-browser_test.mjs}"
packages="$(dirname "$site")/test-packages"
mkdir -p "$packages"
# The browser tests run side by side: one installs, the others wait for it.
exec 9>"$packages/.install-lock"
flock 9
if ! cmp -s "$here/package-lock.json" "$packages/package-lock.json" || [ ! -d "$packages/node_modules/playwright-core" ]; then
  cp "$here/package.json" "$here/package-lock.json" "$packages/"
  (cd "$packages" && npm ci --no-audit --no-fund --silent)
fi
flock -u 9
exec node "$here/$script" "$site" "$out" "$packages"
