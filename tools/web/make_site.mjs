// Makes the site a web server hosts: every file but the page and the service worker renamed with
// its content's hash (fernlock.3f2a9c01b7de.wasm), so that a server may let browsers keep it
// forever; the page told those names, the download's sizes and the manifest's; the service
// worker told its version and the files to keep; the web app manifest with its icons. Files of
// earlier builds are taken away.
// node tools/web/make_site.mjs BUILT SITE ICONS PICTURES
//   BUILT     the Emscripten build's output: fernlock.js, fernlock.wasm, fernlock.data
//   SITE      the site folder to write
//   ICONS     the web app's icons (fernlock_icon --web): icon-192.png, icon-512.png,
//             icon-maskable-512.png
//   PICTURES  the pictures the page's loader shows (the board's digit decals)
import { createHash } from "node:crypto";
import { copyFileSync, mkdirSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { basename, dirname, extname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const app = join(here, "..", "..", "app", "web");

// The name a file's content gives it: NAME.HASH.EXT, the hash the first 12 hex digits of SHA-256.
export function hashedName(name, bytes) {
  const hash = createHash("sha256").update(bytes).digest("hex").slice(0, 12);
  const ext = extname(name);
  return `${basename(name, ext)}.${hash}${ext}`;
}
export const HASHED = /\.[0-9a-f]{12}\.[a-z]+$/;

// Replaces the placeholder `/*NAME*/` and the literal before it (`{ ... }`, `[ ... ]` or a
// string) with `value` as JSON.
function fill(text, name, value) {
  const re = new RegExp(`(\\{[^{}]*\\}|\\[[^\\[\\]]*\\]|"[^"]*") /\\*${name}\\*/`);
  if (!re.test(text)) throw new Error(`no /*${name}*/ to fill in`);
  return text.replace(re, JSON.stringify(value));
}

function main() {
  const [built, site, icons, pictures] = process.argv.slice(2);
  if (!built || !site || !icons || !pictures) {
    console.error("usage: node make_site.mjs BUILT SITE ICONS PICTURES");
    process.exit(2);
  }
  mkdirSync(site, { recursive: true });
  const written = new Set();
  const files = {};  // plain name -> hashed name
  const put = (name, bytes) => {
    const hashed = hashedName(name, bytes);
    const path = join(site, hashed);
    // An unchanged file keeps its time, so that its compressed copies stay good.
    let same = false;
    try { same = statSync(path).size === bytes.length && readFileSync(path).equals(bytes); } catch {}
    if (!same) writeFileSync(path, bytes);
    files[name] = hashed;
    written.add(hashed);
    return hashed;
  };
  const write = (name, text) => {
    const path = join(site, name);
    let same = false;
    try { same = readFileSync(path, "utf8") === text; } catch {}
    if (!same) writeFileSync(path, text);
    written.add(name);
  };

  for (const name of ["fernlock.js", "fernlock.wasm", "fernlock.data"]) put(name, readFileSync(join(built, name)));
  for (const name of ["digit_1.png", "digit_2.png"]) put(name, readFileSync(join(pictures, name)));
  const iconFiles = [
    ["icon-192.png", "192x192", "any"], ["icon-512.png", "512x512", "any"],
    ["icon-maskable-512.png", "512x512", "maskable"],
  ];
  const manifest = {
    name: "Fernlock",
    short_name: "Fernlock",
    description: "翻开草地，避开炸弹：带着小动物走过藏着炸弹的草地。",
    lang: "zh-CN",
    start_url: "./",
    scope: "./",
    display: "standalone",
    orientation: "portrait",
    // The loading screen's sky: the colour the game opens on.
    background_color: "#7EC8F2",
    theme_color: "#7EC8F2",
    icons: iconFiles.map(([file, sizes, purpose]) => ({
      src: put(file, readFileSync(join(icons, file))), sizes, type: "image/png", purpose,
    })),
  };
  put("manifest.webmanifest", Buffer.from(JSON.stringify(manifest, null, 1) + "\n"));

  const sizes = {
    wasm: statSync(join(built, "fernlock.wasm")).size,
    data: statSync(join(built, "fernlock.data")).size,
  };
  let page = readFileSync(join(app, "index.html"), "utf8");
  page = fill(page, "SIZES", sizes);
  page = fill(page, "FILES", files);
  page = page.replace('href="manifest.webmanifest"', `href="${files["manifest.webmanifest"]}"`);
  write("index.html", page);

  // The worker's version: what its files are. The icons are not among them: the browser fetches
  // the one it shows when it installs the game, and keeps it itself.
  const kept = Object.entries(files).filter(([name]) => !name.startsWith("icon-")).map(([, hashed]) => hashed).sort();
  const version = createHash("sha256").update(page).update(kept.join("\n")).digest("hex").slice(0, 12);
  let worker = readFileSync(join(app, "sw.js"), "utf8");
  worker = fill(worker, "VERSION", version);
  worker = fill(worker, "FILES", kept);
  write("sw.js", worker);

  // Whatever an earlier build left: its hashed files and their compressed copies.
  for (const entry of readdirSync(site)) {
    const base = entry.replace(/\.(br|gz)$/, "");
    if (!written.has(base)) rmSync(join(site, entry), { recursive: true, force: true });
  }
  console.log([...written].join(" "));
}

if (import.meta.url === `file://${process.argv[1]}`) main();
