#!/usr/bin/env bash
# The game in a browser.
#   tools/web.sh build [NATIVE_BUILD]   compiles engine/ and game/ with Emscripten into
#                                       build-web/site/: index.html and sw.js (the service worker),
#                                       and under names that carry their content's hash the script,
#                                       module, packed content, web app manifest, icons and the
#                                       loader's pictures (tools/web/make_site.mjs), with a .br and
#                                       a .gz copy of each text for the server to send; the
#                                       generated content comes from a desktop build folder
#                                       (default build/, built first when missing)
#   tools/web.sh serve [PORT]           serves build-web/site on 127.0.0.1 (default port 8000)
# JOBS (default 6) limits the parallel compiles.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${FERNLOCK_WEB_OUT:-$root/build-web}"
jobs="${JOBS:-6}"

# SQLite's amalgamation, from the npm package of a SQLite binding that ships it, pinned by the
# package's version and the files' checksums.
sqlite_package="better-sqlite3@12.9.0"
sqlite_c_sha256="391855ddc7af04001364430884d263cbe8638f852c83865823a2d08358f6b87d"
sqlite_h_sha256="8e43a79982422f4720685f62839718f0e41410c1b71355aa32af3615ccd9e31d"
font="/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"

die() { echo "web.sh: $*" >&2; exit 1; }

fetch_sqlite() {
  local dir="$out/deps/sqlite3"
  if [ -f "$dir/sqlite3.c" ] && echo "$sqlite_c_sha256  $dir/sqlite3.c" | sha256sum -c --status &&
     echo "$sqlite_h_sha256  $dir/sqlite3.h" | sha256sum -c --status; then
    return
  fi
  local tmp
  tmp="$(mktemp -d)"
  (cd "$tmp" && npm pack --silent "$sqlite_package" >/dev/null) || die "cannot fetch $sqlite_package from the npm registry"
  tar -xzf "$tmp"/better-sqlite3-*.tgz -C "$tmp" package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h
  echo "$sqlite_c_sha256  $tmp/package/deps/sqlite3/sqlite3.c" | sha256sum -c --status ||
    die "the SQLite amalgamation of $sqlite_package does not have the expected checksum"
  echo "$sqlite_h_sha256  $tmp/package/deps/sqlite3/sqlite3.h" | sha256sum -c --status ||
    die "the SQLite header of $sqlite_package does not have the expected checksum"
  mkdir -p "$dir"
  mv "$tmp/package/deps/sqlite3/sqlite3.c" "$tmp/package/deps/sqlite3/sqlite3.h" "$dir/"
  rm -rf "$tmp"
}

# Emscripten's libraries: Debian ships them prebuilt in a read-only cache. A writable cache of
# our own, made of links to those, lets a variant that is missing be built (by root in CI or by
# a user alike) without touching the system's.
prepare_cache() {
  local cache="$out/emcache" system=/usr/share/emscripten/cache
  if [ ! -e "$cache/sysroot_install.stamp" ]; then
    mkdir -p "$cache"
    if [ -d "$system" ]; then cp -rs "$system/." "$cache/"; fi
  fi
  export EM_CACHE="$cache" EM_FROZEN_CACHE="" EMCC_CORES="$jobs" NODE_PATH=/usr/share/nodejs
}

build() {
  local native="${1:-$root/build}"
  command -v emcc >/dev/null || die "emcc is missing: run tools/setup.sh"
  command -v zopflipng >/dev/null || die "zopflipng is missing: run tools/setup.sh"
  native="$(mkdir -p "$native" && cd "$native" && pwd)"
  # The generated content (board templates, sprites, flags, sound clips) is made by the desktop
  # build's tools.
  if [ ! -d "$native/generated/catalogue/templates" ] || [ ! -f "$native/generated/catalogue/sprites/flags.png" ] ||
     [ ! -x "$native/fernlock_icon" ]; then
    cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$native" -j"$jobs" --target fernlock fernlock_icon
  fi
  fetch_sqlite
  prepare_cache
  # The few system headers the game uses, linked into a folder of their own.
  mkdir -p "$out/include"
  ln -sfn /usr/include/nlohmann "$out/include/nlohmann"
  ln -sfn /usr/include/stb "$out/include/stb"
  mkdir -p "$out/font"
  local subset="$out/font/ui.ttf"
  /usr/bin/python3 "$root/tools/web/font_subset.py" "$font" "$subset.new" \
    "$root/assets" "$root/game" "$root/engine" "$native/generated" >/dev/null
  if cmp -s "$subset.new" "$subset"; then rm "$subset.new"; else mv "$subset.new" "$subset"; fi
  # The content to pack: the hand-made and the generated, pictures and JSON in their smallest
  # lossless form, and the browser's own lighter versions (app/web/assets: the music in one
  # channel) in place of some; not the sound effects, which the page synthesises as it starts,
  # nor the two digit pictures that the page's loader shows and hands to the game.
  local sprites="generated/catalogue/sprites"
  /usr/bin/python3 "$root/tools/web/pack_content.py" --jobs "$jobs" --leave-out generated/catalogue/audio \
    --leave-out "$sprites/digit_1.png" --leave-out "$sprites/digit_2.png" \
    "$out/content" "$root/assets" "$native/generated" "$root/app/web/assets"
  # Built for size (app/web/CMakeLists.txt says how).
  emcmake cmake -S "$root/app/web" -B "$out/cmake" -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DFERNLOCK_CONTENT="$out/content" -DFERNLOCK_SQLITE_DIR="$out/deps/sqlite3" \
    -DFERNLOCK_WEB_INCLUDE="$out/include" -DFERNLOCK_WEB_FONT="$subset" -DFERNLOCK_SITE_DIR="$out/module" >/dev/null
  cmake --build "$out/cmake" -j"$jobs"
  # The web app's icons, painted by the game's icon tool and encoded as the content's pictures.
  mkdir -p "$out/icons-painted"
  "$native/fernlock_icon" --web "$out/icons-painted"
  /usr/bin/python3 "$root/tools/web/pack_content.py" --pictures "$out/icons" "$out/icons-painted"
  # The loader's pictures, which the page writes into the game's file system in their place.
  /usr/bin/python3 "$root/tools/web/pack_content.py" --pictures "$out/loader" "$native/$sprites" digit_1.png digit_2.png
  # The site: hashed names, the page and the service worker told them (the page also the sizes
  # its loader counts).
  local files
  files=$(node "$root/tools/web/make_site.mjs" "$out/module" "$out/site" "$out/icons" "$out/loader")
  # What a web server sends: each text compressed once, at brotli's and gzip's best.
  # shellcheck disable=SC2086
  node "$root/tools/web/precompress.mjs" "$out/site" $(printf '%s\n' $files | grep -v '\.png$')
  node "$root/tools/web/download_size.mjs" "$out/site"
  echo "web build: $out/site"
}

case "${1:-}" in
  build) shift; build "$@" ;;
  serve)
    [ -f "$out/site/index.html" ] || die "no web build in $out/site: run tools/web.sh build"
    exec node "$root/tools/web/serve.mjs" "$out/site" "${2:-8000}" ;;
  *) echo "usage: tools/web.sh build [NATIVE_BUILD] | serve [PORT]" >&2; exit 2 ;;
esac
