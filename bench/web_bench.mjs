// Figures of the game in a browser (headless Chromium, WebGL2 on SwiftShader, a phone's viewport):
//   - what the page transfers, as tools/web/serve.mjs sends it to a browser that takes brotli and
//     to one that takes only gzip: page, script, module, packed content; and what the content's
//     kinds (music, pictures, sound effects, meshes, JSON, the font subset) weigh in it;
//   - navigation -> the game's first frame and -> the first control that takes a tap, over fresh
//     visits; and what a first and a second visit transfer (every byte the server writes,
//     headers included);
//   - CPU time of all the browser's processes (the browser, its renderer, GPU and utility
//     processes, from /proc), in % of one core, against a page that only clears a WebGL2 canvas
//     of the same size at every animation frame, measured the same way in the same run,
//     interleaved: the home screen at rest at device pixel ratio 2, and playing the endless board
//     at ratio 1, a swipe every 0.5 s along tiles without a bomb (a step lasts 0.75 s, so a swipe
//     during one is refused, as a player's is), with the pictures drawn a second over the whole
//     run, the world frames and those at the moving pace; and the share of the GPU process (its
//     rasterizer threads apart) and of the renderer in each;
//   - the frame cost on the endless board, from the page's own timer, while the character walks.
// The targets: at rest at most half the clearing page; playing at least 30 frames a second and
// no more CPU than the clearing page; first control within 1.2 s; a second visit under 20 kB;
// everything under 1.8 MB with brotli.
// node bench/web_bench.mjs SITE_FOLDER PACKAGES_FOLDER [RUNS]
// (PACKAGES_FOLDER: where tests/web/run.sh installed playwright-core, e.g. build-web/test-packages)
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from "node:fs";
import { get } from "node:http";
import { tmpdir } from "node:os";
import { extname, join } from "node:path";
import { brotli } from "../tools/web/precompress.mjs";
import { serveFolder } from "../tools/web/serve.mjs";
import { browserPid, chromiumArgs, findChromium, loadPlaywright, phone, sleep } from "../tests/web/page.mjs";

const [site, packages, runsArg = "3"] = process.argv.slice(2);
if (!site || !packages) {
  console.error("usage: node bench/web_bench.mjs SITE_FOLDER PACKAGES_FOLDER [RUNS]");
  process.exit(2);
}
const runs = Number(runsArg);
const { chromium } = loadPlaywright(packages);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const kib = (n) => `${(n / 1024).toFixed(0)} KiB`;
const line = (xs, unit, digits = 0) =>
  `median ${median(xs).toFixed(digits)}${unit} (${xs.map((x) => x.toFixed(digits)).join(", ")})`;

// ---- transfer size: what the server sends, asked as a browser with brotli and one without ----
const { server, url } = await serveFolder(site, 0);
const sockets = new Set();
let closedBytes = 0;
server.on("connection", (s) => {
  sockets.add(s);
  s.on("close", () => { closedBytes += s.bytesWritten; sockets.delete(s); });
});
const bytesSent = () => closedBytes + [...sockets].reduce((n, s) => n + s.bytesWritten, 0);

function sent(file, encoding) {
  return new Promise((ok, fail) => {
    get(new URL(file, url), { headers: { "Accept-Encoding": encoding } }, (res) => {
      let bytes = 0;
      res.on("data", (chunk) => { bytes += chunk.length; });
      res.on("end", () => ok({ bytes, coding: res.headers["content-encoding"] || "identity" }));
    }).on("error", fail);
  });
}
// The site's files by kind (their names carry their content's hash).
const siteFiles = readdirSync(site).filter((f) => !/\.(br|gz)$/.test(f));
const named = (re) => siteFiles.find((f) => re.test(f));
const files = [["page", "index.html"], ["worker", "sw.js"], ["script", named(/^fernlock\..*\.js$/)],
               ["module", named(/^fernlock\..*\.wasm$/)], ["content", named(/^fernlock\..*\.data$/)],
               ["manifest and icons", siteFiles.filter((f) => /^(manifest|icon-).*\.(webmanifest|png)$/.test(f))],
               ["loader's pictures", siteFiles.filter((f) => /^digit_.*\.png$/.test(f))]];
for (const encoding of ["br, gzip", "gzip"]) {
  let total = 0;
  const rows = [], codings = new Set();
  for (const [what, file] of files) {
    let bytes = 0, raw = 0;
    for (const f of [file].flat()) {
      const r = await sent(f, encoding);
      bytes += r.bytes;
      raw += statSync(join(site, f)).size;
      if (!/\.png$/.test(f)) codings.add(r.coding);
    }
    total += bytes;
    rows.push(`${what} ${kib(bytes)} (${kib(raw)} raw)`);
  }
  console.log(`transfer, Accept-Encoding "${encoding}" (sent as ${[...codings].join(", ")}): ` +
              `${kib(total)} = ${(total / 1e6).toFixed(2)} MB in all (target with brotli: 1.80 MB): ${rows.join("; ")}`);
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

// CPU ticks (user + system) of a process and everything under it, in all and by the kind of
// process (Chromium's --type: the GPU process, the renderer, the utilities; none: the browser),
// and of the GPU process's rasterizer threads apart ("rasterizer": SwiftShader's workers, named
// Thread<N>, which draw the page's WebGL and the browser's compositing alike).
function treeTicks(root) {
  const parent = new Map(), ticks = new Map(), kind = new Map();
  for (const p of readdirSync("/proc")) {
    if (!/^\d+$/.test(p)) continue;
    try {
      const stat = readFileSync(`/proc/${p}/stat`, "utf8");
      const f = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      parent.set(Number(p), Number(f[1]));
      ticks.set(Number(p), Number(f[11]) + Number(f[12]));
      const type = /--type=([a-z-]+)/.exec(readFileSync(`/proc/${p}/cmdline`, "utf8"));
      kind.set(Number(p), type ? type[1] : "browser");
    } catch {}
  }
  const sum = { all: 0, rasterizer: 0 };
  for (const [pid, t] of ticks) {
    for (let q = pid; q > 0; q = parent.get(q) ?? 0) {
      if (q === root) {
        sum.all += t;
        sum[kind.get(pid)] = (sum[kind.get(pid)] || 0) + t;
        if (kind.get(pid) === "gpu-process") sum.rasterizer += rasterizerTicks(pid);
        break;
      }
    }
  }
  return sum;
}
function rasterizerTicks(pid) {
  let sum = 0;
  for (const t of readdirSync(`/proc/${pid}/task`)) {
    try {
      const stat = readFileSync(`/proc/${pid}/task/${t}/stat`, "utf8");
      if (!/^Thread<\d+>$/.test(stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")")))) continue;
      const f = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      sum += Number(f[11]) + Number(f[12]);
    } catch {}
  }
  return sum;
}
const TICKS = 100;  // clock ticks a second (USER_HZ)

// A browser of its own for each measure, so that its processes are only the measured page's.
async function withBrowser(device, body) {
  const profile = mkdtempSync(join(tmpdir(), "fernlock-bench-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: findChromium(), headless: true, args: chromiumArgs, ...device,
  });
  try {
    const page = context.pages()[0] || await context.newPage();
    return await body(page, context, browserPid(profile));
  } finally {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  }
}
// % of one core that the browser's processes used over `seconds`, while `during(end)` works
// until the time `end` (Date.now()) if given; `parts`, if given, gets the share of the GPU
// process and of the renderer pushed onto its lists.
async function cpuOver(pid, seconds, during = null, parts = null) {
  const t0 = treeTicks(pid), w0 = Date.now();
  const work = during ? during(w0 + seconds * 1000) : sleep(seconds * 1000);
  await Promise.all([work, sleep(seconds * 1000)]);
  const t1 = treeTicks(pid), secs = (Date.now() - w0) / 1000;
  const share = (k) => (((t1[k] || 0) - (t0[k] || 0)) / TICKS) / secs * 100;
  if (parts) for (const k of ["gpu-process", "rasterizer", "renderer"]) (parts[k] ||= []).push(share(k));
  return share("all");
}

async function waitFor(page, probe, arg, seconds = 60) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const v = await page.evaluate(probe, arg).catch(() => null);
    if (v) return v;
    if (Date.now() > end) throw new Error("timed out");
    await sleep(20);
  }
}
function touchPlayer(page, cdp) {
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
  // One step of the character: a swipe of 120 CSS pixels from the middle of the page.
  const swipe = ([dx, dy]) => stroke([195, 422], [195 + dx * 120, 422 + dy * 120], 4);
  return { stroke, swipe, tap };
}
// Past the privacy dialog, the loading screen and the help, onto the home screen.
async function toHome(page, player) {
  await page.goto(url);
  await player.tap("AdPrivacy/panel/agree");
  await waitFor(page, () => !window.fernlock.state().screens.some((e) => e.name === "LoadUI"));
  await player.tap("HelpUI/bg");
  await waitFor(page, () => window.fernlock.where("PreviewUI/btnInfinite"));
}

// A page that clears a WebGL2 canvas filling the viewport, at the device's pixel ratio, at every
// animation frame: the least a WebGL page that draws all the time costs.
const CLEAR_PAGE = `<!doctype html><meta name="viewport" content="width=device-width, initial-scale=1">
<style>html,body{margin:0;height:100%;overflow:hidden}canvas{position:fixed;inset:0;width:100%;height:100%}</style>
<canvas></canvas><script>
const c = document.querySelector("canvas");
c.width = Math.round(innerWidth * devicePixelRatio);
c.height = Math.round(innerHeight * devicePixelRatio);
const gl = c.getContext("webgl2", { antialias: false, alpha: false });
let n = 0;
(function frame() { gl.clearColor(0.5, 0.7, 0.9, 1); gl.clear(gl.COLOR_BUFFER_BIT); n++; requestAnimationFrame(frame); })();
window.frames_ = () => n;
</script>`;
async function clearingPage(device, seconds) {
  return withBrowser(device, async (page, context, pid) => {
    await context.route("**/clear.html", (r) => r.fulfill({ body: CLEAR_PAGE, contentType: "text/html" }));
    await page.goto(new URL("clear.html", url).href);
    await sleep(1500);
    return cpuOver(pid, seconds);
  });
}
// Where the character may step safely on the endless board as a player who knew it would: the
// start line and the tiles without a bomb or a rock. `next()` is the swipe towards a safe
// neighbour of where it stands (`at`), one it has not stood on first (forward before sideways),
// else the one it left longest ago; so a refused swipe (one during a step) never leads it astray.
function safeWalker(state) {
  const tiles = state.board.tiles, rows = tiles.length, cols = tiles[0].length;
  const safe = (c, r) => c >= 0 && c < cols && (r === -1 || (r >= 0 && r < rows && tiles[r][c].kind === "blank"));
  const ways = [[0, 1], [-1, 0], [1, 0], [0, -1]];  // up the board, left, right, down
  const left = new Map();  // cell -> when it was last stood on
  let [col, row] = state.role.pos, clock = 0;
  left.set(`${col},${row}`, clock);
  return {
    at([c, r]) {
      [col, row] = [c, r];
      left.set(`${c},${r}`, ++clock);
    },
    next() {
      const options = ways.filter(([dc, dr]) => safe(col + dc, row + dr));
      const when = ([dc, dr]) => left.get(`${col + dc},${row + dr}`) ?? -1;
      const [dc, dr] = options.reduce((best, w) => (when(w) < when(best) ? w : best));
      return [dc, -dr];  // a swipe up the page is a step up the board
    },
  };
}
const ratio1 = { ...phone, deviceScaleFactor: 1 };
const SECONDS = 6;

try {
  // ---- navigation -> the game's first frame and the first control taking taps ----
  const started = [], interactive = [];
  for (let i = 0; i < runs; i++) {
    await withBrowser(phone, async (page) => {
      await page.goto(url, { waitUntil: "commit" });
      // The privacy dialog over the game's loading screen is the first thing a player can tap;
      // performance.now() counts from the navigation's start.
      interactive.push(await waitFor(page, () => window.fernlock && window.fernlock.where("AdPrivacy/panel/agree") ? performance.now() : 0));
      started.push(await page.evaluate(() => window.fernlockStartedAt));
    });
  }
  console.log(`navigation -> the game's first frame: ${line(started, " ms")}`);
  console.log(`navigation -> the first control taking taps (the privacy dialog; target 1200 ms): ${line(interactive, " ms")}`);

  // ---- a first visit (until the service worker keeps the game), and a second ----
  await withBrowser(phone, async (page) => {
    const player = touchPlayer(page, await page.context().newCDPSession(page));
    const first = bytesSent();
    await toHome(page, player);
    await waitFor(page, () => navigator.serviceWorker.controller, null, 30);
    await sleep(1000);
    console.log(`a first visit transfers ${((bytesSent() - first) / 1e6).toFixed(2)} MB, ` +
                `headers and the service worker's copies included (target 1.80 MB)`);
    const before = bytesSent();
    await page.goto(url);
    await waitFor(page, () => window.fernlock && window.fernlock.where("PreviewUI/btnInfinite"));
    console.log(`a second visit transfers ${((bytesSent() - before) / 1024).toFixed(1)} KiB, headers included (target 20 kB)`);
  });

  // ---- CPU: at rest and playing, each against the clearing page, interleaved ----
  const clear2 = [], rest = [], clear1 = [], play = [], fps = [], drawnFps = [], movingFps = [], frameMs = [], steps = [];
  const restParts = {}, playParts = {};
  for (let i = 0; i < runs; i++) {
    clear2.push(await clearingPage(phone, SECONDS));
    rest.push(await withBrowser(phone, async (page, context, pid) => {
      await toHome(page, touchPlayer(page, await context.newCDPSession(page)));
      await sleep(2000);
      return cpuOver(pid, SECONDS, null, restParts);
    }));
    clear1.push(await clearingPage(ratio1, SECONDS));
    play.push(await withBrowser(ratio1, async (page, context, pid) => {
      const player = touchPlayer(page, await context.newCDPSession(page));
      await toHome(page, player);
      await player.tap("PreviewUI/btnInfinite");
      await waitFor(page, () => window.fernlock.state().board.endless, null, 20);
      await sleep(2000);
      // One step onto the board first (the camera comes down to it), then a swipe every 0.5 s.
      const walk = safeWalker(await page.evaluate(() => window.fernlock.state()));
      await player.swipe(walk.next());
      await sleep(1500);
      let last = (await page.evaluate(() => window.fernlock.state())).role.pos.join();
      const f0 = await page.evaluate(() => window.fernlock.timing()), t0 = Date.now();
      const cpu = await cpuOver(pid, SECONDS, async (end) => {
        while (Date.now() < end - 400) {
          const at = Date.now();
          const s = await page.evaluate(() => window.fernlock.state().role);
          if (!s.alive) throw new Error(`the walk met a bomb at ${s.pos}`);
          walk.at(s.pos);
          await player.swipe(walk.next());
          const now = (await page.evaluate(() => window.fernlock.state())).role.pos.join();
          if (now !== last) steps.push(Date.now() - t0);
          last = now;
          frameMs.push((await page.evaluate(() => window.fernlock.timing())).lastFrameMs);
          await sleep(Math.max(0, 500 - (Date.now() - at)));
        }
      }, playParts);
      const f1 = await page.evaluate(() => window.fernlock.timing()), secs = (Date.now() - t0) / 1000;
      fps.push((f1.frames - f0.frames) / secs);
      drawnFps.push((f1.drawn - f0.drawn) / secs);
      movingFps.push((f1.movingFrames - f0.movingFrames) / (f1.movingSeconds - f0.movingSeconds));
      await sleep(600);
      return cpu;
    }));
  }
  const ratio = (a, b) => median(a.map((x, i) => x / b[i]));
  console.log(`CPU, all of the browser's processes, % of one core, ${runs} interleaved runs of ${SECONDS} s:`);
  console.log(`  clearing page, ratio 2:        ${line(clear2, " %")}`);
  const of = (parts) => `GPU process ${median(parts["gpu-process"]).toFixed(0)} % (its rasterizer threads ` +
    `${median(parts.rasterizer).toFixed(0)} %), renderer ${median(parts.renderer).toFixed(0)} %`;
  const ratios = (a, b) => a.map((x, i) => (x / b[i]).toFixed(2)).join(", ");
  console.log(`  home screen at rest, ratio 2:  ${line(rest, " %")} (${of(restParts)}); ` +
              `${ratio(rest, clear2).toFixed(2)} x the clearing page (${ratios(rest, clear2)}; target 0.5 x)`);
  console.log(`  clearing page, ratio 1:        ${line(clear1, " %")}`);
  console.log(`  endless board, walking (a swipe every 0.5 s), ratio 1: ${line(play, " %")} (${of(playParts)}); ` +
              `${ratio(play, clear1).toFixed(2)} x the clearing page (${ratios(play, clear1)}; target 1 x)`);
  console.log(`  pictures a second there (frames drawn over the whole run; target 30): ${line(drawnFps, "", 1)}; ` +
              `world frames ${line(fps, "", 1)}; at the moving pace ${line(movingFps, "", 1)}; ` +
              `${(steps.length / runs).toFixed(1)} steps taken a run (a step lasts 0.75 s: a swipe during one is refused)`);
  console.log(`endless board frame on the page's timer: median ${median(frameMs).toFixed(2)} ms, slowest ` +
              `${Math.max(...frameMs).toFixed(2)} ms (${frameMs.length} samples while walking)`);
} finally {
  server.close();
}
