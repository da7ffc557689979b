#!/usr/bin/env bash
# The browser test: installs its pinned driver (playwright-core, from package-lock.json) beside the
# web build, then plays the built site in headless Chromium.
#   tests/web/run.sh SITE_FOLDER OUT_FOLDER
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
site="$1" out="$2"
packages="$(dirname "$site")/test-packages"
mkdir -p "$packages"
if ! cmp -s "$here/package-lock.json" "$packages/package-lock.json" || [ ! -d "$packages/node_modules/playwright-core" ]; then
  cp "$here/package.json" "$here/package-lock.json" "$packages/"
  (cd "$packages" && npm ci --no-audit --no-fund --silent)
fi
exec node "$here/browser_test.mjs" "$site" "$out" "$packages"
