// What the site weighs as a browser downloads it: every file a server sends, largest first, as
// sent to a browser that takes brotli (a text's .br copy; a picture as it is), with the total
// against the download's budget. The web build prints it at its end, so that every build shows
// the figure a new feature moves.
// node tools/web/download_size.mjs SITE_FOLDER
import { existsSync, readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

// A first visit's download on a phone, in bytes (1.8 MB).
export const BUDGET = 1.8e6;

// [{ name, sent, raw }] of the site's served files, largest sent first.
export function servedFiles(site) {
  return readdirSync(site)
    .filter((name) => !/\.(br|gz)$/.test(name) && statSync(join(site, name)).isFile())
    .map((name) => {
      const raw = statSync(join(site, name)).size;
      const br = join(site, name + ".br");
      return { name, sent: existsSync(br) ? statSync(br).size : raw, raw };
    })
    .sort((a, b) => b.sent - a.sent || a.name.localeCompare(b.name));
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [site] = process.argv.slice(2);
  if (!site) {
    console.error("usage: node download_size.mjs SITE_FOLDER");
    process.exit(2);
  }
  const files = servedFiles(site);
  const total = files.reduce((n, f) => n + f.sent, 0);
  const width = Math.max(...files.map((f) => f.name.length));
  for (const f of files) {
    console.log(`  ${f.name.padEnd(width)} ${(f.sent / 1e3).toFixed(1).padStart(8)} kB sent` +
                `${f.sent === f.raw ? "" : `  (${(f.raw / 1e3).toFixed(1)} kB raw)`}`);
  }
  const margin = Math.abs(BUDGET - total) / 1e3;
  console.log(`download with brotli: ${(total / 1e6).toFixed(3)} MB in ${files.length} files, ` +
              `budget ${(BUDGET / 1e6).toFixed(2)} MB: ` +
              (total > BUDGET ? `OVER BY ${margin.toFixed(0)} kB` : `${margin.toFixed(0)} kB to spare`));
}
