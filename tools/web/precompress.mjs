// Writes the compressed copies a web server sends of the site's files, once at build time:
// FILE.br (brotli at its best, with a window as large as the file) and FILE.gz (gzip at its best,
// for browsers without brotli). tools/web/serve.mjs sends them; any other server can be told to.
// A copy newer than its file is left as it is.
// node tools/web/precompress.mjs SITE_FOLDER FILE...
import { readFileSync, statSync, writeFileSync, renameSync } from "node:fs";
import { join } from "node:path";
import { brotliCompressSync, constants, gzipSync } from "node:zlib";
import { pathToFileURL } from "node:url";

export function brotli(bytes) {
  return brotliCompressSync(bytes, {
    params: {
      [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
      // The window grows with the file (up to brotli's 16 MB): the packed content's level
      // templates repeat one another across megabytes.
      [constants.BROTLI_PARAM_LGWIN]: Math.max(constants.BROTLI_MIN_WINDOW_BITS,
        Math.min(constants.BROTLI_MAX_WINDOW_BITS, Math.ceil(Math.log2(bytes.length + 1)))),
      [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    },
  });
}

export function gzip(bytes) {
  return gzipSync(bytes, { level: 9 });
}

function fresh(copy, mtimeMs) {
  try {
    return statSync(copy).mtimeMs >= mtimeMs;
  } catch {
    return false;
  }
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [site, ...files] = process.argv.slice(2);
  if (!site || files.length === 0) {
    console.error("usage: node precompress.mjs SITE_FOLDER FILE...");
    process.exit(2);
  }
  for (const name of files) {
    const file = join(site, name);
    const { mtimeMs } = statSync(file);
    let bytes = null;
    for (const [suffix, pack] of [[".br", brotli], [".gz", gzip]]) {
      if (fresh(file + suffix, mtimeMs)) continue;
      bytes = bytes || readFileSync(file);
      // Written aside and renamed, so that a server never sends half a file.
      writeFileSync(file + suffix + ".new", pack(bytes));
      renameSync(file + suffix + ".new", file + suffix);
    }
  }
}
