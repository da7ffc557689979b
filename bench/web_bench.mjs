// Figures of the game in a browser (headless Chromium, WebGL2 on SwiftShader):
//   - what the page transfers, as tools/web/serve.mjs sends it to a browser that takes brotli and
//     to one that takes only gzip: page, script, module, packed content; and what the content's
//     kinds (music, pictures, sound effects, meshes, JSON, the font subset) weigh in it;
//   - load event -> the game's first frame, the first control that takes a tap, and the level's
//     screens after the game's own loading screen, over fresh visits;
//   - the frame cost on the endless board, from the page's own timer (the world's frame, from
//     input to the draw calls), while the character walks.
// node bench/web_bench.mjs SITE_FOLDER PACKAGES_FOLDER [VISITS]
// (PACKAGES_FOLDER: where tests/web/run.sh installed playwright-core, e.g. build-web/test-packages)
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { get } from "node:http";
import { extname, join } from "node:path";
import { brotli } from "../tools/web/precompress.mjs";
import { serveFolder } from "../tools/web/serve.mjs";
import { chromiumArgs, findChromium, loadPlaywright, phone, sleep } from "../tests/web/page.mjs";

const [site, packages, visitsArg = "3"] = process.argv.slice(2);
if (!site || !packages) {
  console.error("usage: node bench/web_bench.mjs SITE_FOLDER PACKAGES_FOLDER [VISITS]");
  process.exit(2);
}
const { chromium } = loadPlaywright(packages);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const kib = (n) => `${(n / 1024).toFixed(0)} KiB`;

// ---- transfer size: what the server sends, asked as a browser with brotli and one without ----
const { server, url } = await serveFolder(site, 0);
function sent(file, encoding) {
  return new Promise((ok, fail) => {
    get(new URL(file, url), { headers: { "Accept-Encoding": encoding } }, (res) => {
      let bytes = 0;
      res.on("data", (chunk) => { bytes += chunk.length; });
      res.on("end", () => ok({ bytes, coding: res.headers["content-encoding"] || "identity" }));
    }).on("error", fail);
  });
}
const files = [["page", "index.html"], ["script", "fernlock.js"], ["module", "fernlock.wasm"], ["content", "fernlock.data"]];
for (const encoding of ["br, gzip", "gzip"]) {
  let total = 0;
  const rows = [], codings = new Set();
  for (const [what, file] of files) {
    const { bytes, coding } = await sent(file, encoding);
    total += bytes;
    codings.add(coding);
    rows.push(`${what} ${kib(bytes)} (${kib(statSync(join(site, file)).size)} raw)`);
  }
  console.log(`transfer, Accept-Encoding "${encoding}" (sent as ${[...codings].join(", ")}): ` +
              `${kib(total)} = ${(total / 1e6).toFixed(2)} MB in all: ${rows.join("; ")}`);
}
// Of the content, by kind: each kind's files compressed together with brotli (the packed file
// compresses them all at once, so these add up to a little more than the content's figure).
const content = join(site, "..", "content");
if (existsSync(content)) {
  const kinds = new Map([[".ogg", "music"], [".png", "pictures"], [".wav", "sound effects"], [".mesh", "meshes"]]);
  const parts = new Map();
  const walk = (dir) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) walk(path);
      else if (dir !== content) {
        const kind = kinds.get(extname(entry.name)) || "levels, screens and tables (JSON)";
        parts.set(kind, [...(parts.get(kind) || []), readFileSync(path)]);
      }
    }
  };
  walk(content);
  const font = join(site, "..", "font", "ui.ttf");
  if (existsSync(font)) parts.set("font subset", [readFileSync(font)]);
  const rows = [...parts].map(([kind, list]) => {
    const raw = Buffer.concat(list), packed = brotli(raw).length;
    return [packed, `${kind} ${kib(packed)} (${kib(raw.length)} raw)`];
  }).sort((a, b) => b[0] - a[0]).map(([, row]) => row);
  console.log(`of the content, brotli: ${rows.join("; ")}`);
}

// ---- the browser ----
const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args: chromiumArgs });
const device = phone;
async function waitFor(page, probe, arg, seconds = 60) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const v = await page.evaluate(probe, arg).catch(() => null);
    if (v) return v;
    if (Date.now() > end) throw new Error("timed out");
    await sleep(20);
  }
}
try {
  // ---- load event -> the game's first frame, the first control taking taps, the level's screens ----
  const started = [], interactive = [], level = [];
  for (let i = 0; i < Number(visitsArg); i++) {
    const context = await browser.newContext(device);
    const page = await context.newPage();
    await page.goto(url, { waitUntil: "load" });
    const loadAt = await page.evaluate(() => performance.getEntriesByType("navigation")[0].loadEventStart);
    // The privacy dialog over the game's loading screen is the first thing a player can tap.
    const tappableAt = await waitFor(page, () => window.fernlock && window.fernlock.where("AdPrivacy/panel/agree") ? performance.now() : 0);
    // The level's screens once the game's own loading screen has closed.
    const levelAt = await waitFor(page, () => {
      const s = window.fernlock && window.fernlock.state();
      if (!s || !s.screens || s.screens.some((e) => e.name === "LoadUI")) return 0;
      return s.screens.some((e) => e.name === "PreviewUI") ? performance.now() : 0;
    });
    started.push((await page.evaluate(() => window.fernlockStartedAt)) - loadAt);
    interactive.push(tappableAt - loadAt);
    level.push(levelAt - loadAt);
    await context.close();
  }
  const line = (xs) => `median ${median(xs).toFixed(0)} ms (${xs.map((x) => x.toFixed(0)).join(", ")})`;
  console.log(`load event -> the game's first frame: ${line(started)}`);
  console.log(`load event -> the first control taking taps (the privacy dialog): ${line(interactive)}`);
  console.log(`load event -> the level's screens after the game's loading screen: ${line(level)}`);

  // ---- the endless board ----
  const context = await browser.newContext(device);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  const touch = (type, points) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points.map(([x, y]) => ({ x, y })) });
  const frames = () => page.evaluate(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok))));
  const stroke = async (from, to, steps) => {
    await touch("touchStart", [from]);
    await frames();
    for (let i = 1; i <= steps; i++) {
      await touch("touchMove", [[from[0] + (to[0] - from[0]) * i / steps, from[1] + (to[1] - from[1]) * i / steps]]);
      await frames();
    }
    await touch("touchEnd", []);
    await frames();
  };
  const tap = async (target) => {
    const at = await waitFor(page, (t) => window.fernlock && window.fernlock.where(t), target);
    await sleep(600);
    await stroke(at, at, 0);
  };
  await page.goto(url);
  await tap("AdPrivacy/panel/agree");
  await waitFor(page, () => !window.fernlock.state().screens.some((e) => e.name === "LoadUI"));
  await tap("HelpUI/bg");
  await tap("PreviewUI/btnInfinite");
  await waitFor(page, () => window.fernlock.state().board.endless, null, 20);
  await sleep(2000);
  const samples = [];
  for (let i = 0; i < 8; i++) {
    await stroke([195, 422], [i % 2 ? 255 : 135, 422], 4);  // steps left and right
    for (let k = 0; k < 10; k++) {
      await sleep(50);
      samples.push((await page.evaluate(() => window.fernlock.timing())).lastFrameMs);
    }
  }
  const t = await page.evaluate(() => window.fernlock.timing());
  console.log(`endless board frame on the page's timer: median ${median(samples).toFixed(2)} ms, ` +
              `slowest ${Math.max(...samples).toFixed(2)} ms, running average ${t.averageFrameMs.toFixed(2)} ms ` +
              `(${samples.length} samples while walking)`);
  await context.close();
} finally {
  await browser.close();
  server.close();
}
