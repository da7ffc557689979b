// The game in headless Chromium, played by touch through the real page: the page loads and the
// game reaches level 1; the privacy dialog, the help and the preview are tapped away, a flag is
// dragged onto the bomb beside the start, five swipes up and one more reach the goal, the reward
// is taken; a reload of the page finds 50 gold and level 2 again, read through the page's
// window.fernlock.state() (the same JSON as --dump-state). A screenshot of the page must show a
// drawn picture, not a blank one. Then the name dialog is typed into from the keyboard (a
// character the font subset lacks included) and closed with Escape; and a browser without
// IndexedDB shows its one notice and plays on.
//
// node browser_test.mjs SITE_FOLDER OUT_FOLDER PACKAGES_FOLDER
// PACKAGES_FOLDER holds node_modules/ with this folder's package-lock.json installed (npm ci).
// The browser: $FERNLOCK_CHROMIUM, else chromium or chromium-browser on PATH.
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join, resolve } from "node:path";
import { serveFolder } from "../../tools/web/serve.mjs";

const [site, outDir, packages] = process.argv.slice(2);
if (!site || !outDir || !packages) {
  console.error("usage: node browser_test.mjs SITE_FOLDER OUT_FOLDER PACKAGES_FOLDER");
  process.exit(2);
}
const { chromium } = createRequire(resolve(packages) + "/")("playwright-core");
mkdirSync(outDir, { recursive: true });

function findChromium() {
  if (process.env.FERNLOCK_CHROMIUM) return process.env.FERNLOCK_CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch {}
  }
  throw new Error("no chromium on PATH (set FERNLOCK_CHROMIUM)");
}

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? "ok" : "FAILED"}: ${what}`);
  if (!ok) failures++;
  return ok;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Polls `probe` in the page until it returns something truthy.
async function waitFor(page, what, probe, arg, seconds = 30) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const v = await page.evaluate(probe, arg).catch(() => null);
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

const state = (page) => page.evaluate(() => window.fernlock.state());
const screenNames = (s) => (s && s.screens ? s.screens.map((e) => e.name) : []);

const { server, url } = await serveFolder(site, 0);
const transferred = new Map();  // file -> bytes sent
const browser = await chromium.launch({
  executablePath: findChromium(),
  headless: true,
  // WebGL2 on the CPU (SwiftShader), and none of the browser's own network traffic: this
  // machine's network is closed.
  args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--disable-quic", "--no-first-run"],
});
try {
  const context = await browser.newContext({
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
  });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  page.on("response", async (r) => {
    const len = Number(r.headers()["content-length"] || 0);
    transferred.set(new URL(r.url()).pathname, len);
  });
  const cdp = await context.newCDPSession(page);
  const touch = async (type, points) => {
    await cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points.map(([x, y]) => ({ x, y })) });
  };
  // Two animation frames: the game's own frame, which runs on them, has seen what came before.
  const frames = () => page.evaluate(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok))));
  // A finger from `from` to `to` in `steps` moves, each seen by a frame of the game, then lifted.
  const stroke = async (from, to, steps) => {
    await touch("touchStart", [from]);
    await frames();
    for (let i = 1; i <= steps; i++) {
      const f = i / steps;
      await touch("touchMove", [[from[0] + (to[0] - from[0]) * f, from[1] + (to[1] - from[1]) * f]]);
      await frames();
    }
    await touch("touchEnd", []);
    await frames();
  };
  // A page position from `probe` once it has come to rest (screens slide and pop in, the camera
  // glides to the board).
  // The same place twice with game frames run in between (a loaded machine may run few).
  const frameCount = () => page.evaluate(() => window.fernlock.timing().frames);
  const settled = async (what, probe, arg) => {
    let at = null, atFrame = 0;
    for (;;) {
      const now = await waitFor(page, what, probe, arg);
      const frame = await frameCount();
      if (at && Math.abs(now[0] - at[0]) < 0.5 && Math.abs(now[1] - at[1]) < 0.5 && frame >= atFrame + 3) return now;
      if (!at || Math.abs(now[0] - at[0]) >= 0.5 || Math.abs(now[1] - at[1]) >= 0.5) [at, atFrame] = [now, frame];
      await sleep(150);
    }
  };
  const tap = async (target) => {
    const at = await settled(target, (t) => window.fernlock && window.fernlock.where(t), target);
    await stroke(at, at, 0);
    return at;
  };
  // FERNLOCK_WEB_SHOTS=1 keeps a picture of every step, for looking at a failure.
  let shots = 0;
  const snap = async (name) => {
    if (process.env.FERNLOCK_WEB_SHOTS) await page.screenshot({ path: join(outDir, `step${++shots}-${name}.png`) });
  };
  const centre = [195, 422];
  const swipeUp = () => stroke(centre, [centre[0], centre[1] - 120], 4);

  // ---- first visit ----
  await page.goto(url);
  const loadAt = await page.evaluate(() => new Promise((ok) => {
    if (document.readyState === "complete") ok(performance.timing.loadEventEnd - performance.timing.navigationStart);
    else window.addEventListener("load", () => ok(performance.now()));
  }));
  // The level's own screens are open once the game's loading screen has gone.
  await waitFor(page, "the privacy dialog", () => window.fernlock && window.fernlock.where("AdPrivacy/panel/agree"), null, 60);
  const homeAt = await page.evaluate(() => performance.now());
  await tap("AdPrivacy/panel/agree");
  // Sound starts with the first touch, as browsers allow.
  const audio = await page.evaluate(() => window.fernlockAudioStates());
  check(audio.length > 0 && audio.every((st) => st === "running"), `sound runs after the first touch (${audio.join(", ")})`);
  await waitFor(page, "level 1's help", () => window.fernlock.where("HelpUI/bg"));
  await waitFor(page, "the loading screen to go", () => !window.fernlock.state().screens.some((e) => e.name === "LoadUI"));
  await sleep(500);
  let s = await state(page);
  check(s.level === 1 && screenNames(s).includes("PreviewUI"), `level 1 starts (screens ${screenNames(s).join(", ")})`);
  await tap("HelpUI/bg");
  await tap("PreviewUI/bg");
  await waitFor(page, "the HUD", () => window.fernlock.flagIcon());
  const icon = await settled("the flag icon", () => window.fernlock.flagIcon());
  const bomb = await settled("the tile at row 0, column 2", () => window.fernlock.tile(0, 2));
  await snap("before-flag");
  await stroke(icon, bomb, 8);
  await snap("after-flag");
  s = await state(page);
  console.log(`flag from ${JSON.stringify(icon)} to ${JSON.stringify(bomb)}`);
  check(s.board.tiles[0][2].flagged === true, "a flag dragged onto row 0, column 2");
  for (let i = 0; i < 5; i++) {
    await swipeUp();
    await sleep(900);
  }
  s = await state(page);
  check(JSON.stringify(s.role.pos) === "[1,4]", `five swipes up walk to [1, 4] (at ${JSON.stringify(s.role.pos)})`);
  await swipeUp();
  await waitFor(page, "the victory summary", () => window.fernlock.where("SummaryUI/victory/reward"), null, 10);
  await sleep(500);
  await snap("summary");
  // The summary's button takes taps once its entrance has finished; a tap that came too soon
  // is tried again while the summary is still open and nothing was paid.
  for (let attempt = 1; ; attempt++) {
    await tap("SummaryUI/victory/reward");
    const paid = await waitFor(page, "gold 50", () => window.fernlock.state().gold === 50, null, 3).catch(() => false);
    if (paid || attempt === 5) break;
    console.log(`the reward tap #${attempt} was not taken yet`);
  }
  await snap("reward");
  await waitFor(page, "gold 50", () => window.fernlock.state().gold === 50, null, 10);
  await waitFor(page, "level 2", () => window.fernlock.state().level === 2, null, 15);
  // What the frame wrote reaches IndexedDB within a frame or two.
  await waitFor(page, "the saves copied to IndexedDB", () => !window.fernlock.timing().storagePending, null, 10);

  // ---- the page again ----
  await page.reload();
  await waitFor(page, "the game after the reload", () => {
    const st = window.fernlock && window.fernlock.state();
    const names = st && st.screens ? st.screens.map((e) => e.name) : [];
    return names.length && !names.includes("LoadUI") && (names.includes("PreviewUI") || names.includes("MainUI"));
  }, null, 60);
  s = await state(page);
  check(s.gold === 50, `the reload keeps 50 gold (gold ${s.gold})`);
  check(s.level === 2, `the reload keeps level 2 (level ${s.level})`);
  await sleep(1500);
  const shot = await page.screenshot();
  const shotPath = join(outDir, "web-level2.png");
  writeFileSync(shotPath, shot);
  // Drawn, not blank: many colours, none of them covering nearly all of the picture.
  const look = await page.evaluate(async (b64) => {
    const img = new Image();
    img.src = "data:image/png;base64," + b64;
    await img.decode();
    const c = document.createElement("canvas");
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, c.width, c.height).data;
    const counts = new Map();
    let n = 0;
    for (let i = 0; i < px.length; i += 4 * 7) {
      const k = (px[i] >> 3) << 10 | (px[i + 1] >> 3) << 5 | px[i + 2] >> 3;
      counts.set(k, (counts.get(k) || 0) + 1);
      n++;
    }
    return { colours: counts.size, commonest: Math.max(...counts.values()) / n };
  }, shot.toString("base64"));
  check(look.colours > 200 && look.commonest < 0.6,
        `the screenshot ${shotPath} is drawn (${look.colours} colours, the commonest ${(look.commonest * 100).toFixed(0)} %)`);
  // The name dialog: the keyboard types into the page's hidden input; a character the game's
  // font subset lacks is drawn by the browser's fonts; Escape is the back key and closes it.
  await tap("PreviewUI/btnSetting");
  await tap("SettingMain/bg/nameGroup/name/btnModifyName");
  await tap("ModifyNameUI/panel/inputField");
  await waitFor(page, "the keyboard's input", () => document.activeElement && document.activeElement.id === "keys");
  await page.keyboard.type("龘x");
  await waitFor(page, "the typed name", () => (window.fernlock.state().nameDialog || {}).text === "龘x", null, 10);
  await frames();
  const glyphs = (await page.evaluate(() => window.fernlock.timing())).browserGlyphs;
  check(glyphs >= 1, `the browser drew the character the font lacks (${glyphs} glyphs)`);
  await page.keyboard.press("Escape");
  await waitFor(page, "the back key to end the edit", () => window.fernlock.state().input.focused === null, null, 10);
  await page.keyboard.press("Escape");
  await waitFor(page, "the back key to close the name dialog", () => window.fernlock.state().nameDialog === null, null, 10);
  check(true, "typed into the name dialog, ended the edit and closed the dialog with the back key");

  check(errors.length === 0, `no errors on the page${errors.length ? ": " + errors.join(" | ") : ""}`);

  // Figures for the record (not checked: the machine is shared).
  const timing = await page.evaluate(() => window.fernlock.timing());
  let total = 0;
  const parts = [];
  for (const [file, bytes] of transferred) {
    if (!/\.(html|js|wasm|data)$|\/$/.test(file)) continue;
    parts.push(`${file} ${(bytes / 1024).toFixed(0)} KiB`);
    total += bytes;
  }
  console.log(`figures: load event -> level screens open ${(homeAt - loadAt).toFixed(0)} ms; ` +
              `frame ${timing.averageFrameMs.toFixed(2)} ms on the page's timer; ` +
              `transferred (gzip) ${(total / 1024).toFixed(0)} KiB: ${parts.join(", ")}`);

  // A browser that keeps nothing (IndexedDB refused, as in some private modes): the player is
  // told once and the game goes on.
  const closed = await browser.newContext({ viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true });
  await closed.addInitScript(() => Object.defineProperty(window, "indexedDB", { get: () => undefined }));
  const other = await closed.newPage();
  await other.goto(url);
  await waitFor(other, "the game without storage", () => window.fernlock && window.fernlock.where("AdPrivacy/panel/agree"), null, 60);
  const notice = await other.evaluate(() => {
    const n = document.getElementById("notice");
    return n.style.display === "block" ? n.textContent : "";
  });
  check(notice.includes("无法保存"), `the storage failure is shown: "${notice}"`);
  await closed.close();
} finally {
  await browser.close();
  server.close();
}
if (failures) {
  console.error(`${failures} check(s) failed`);
  process.exit(1);
}
console.log("browser test passed");
