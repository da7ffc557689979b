// The game as a phone's browser shows it, in headless Chromium with touch and SwiftShader:
//  1. The page's loader goes in the animation frame that draws the game's first picture, never
//     fading over it; the rasterizer is seen to be a software one.
//  2. At rest on the home screen and in a level, pictures taken a second apart both show the UI
//     (its buttons' colours), not only the 3D scene; nor are the top and bottom rows black bars.
//  3. A hidden page stands still (game time, frames), its sound is suspended and its saves are
//     copied; shown again, the game goes on from where it was.
//  4. Other shapes: a tablet's 768 x 1024 has no black rows either, and a phone held sideways
//     shows the portrait picture centred on sky colour with the hint to turn the phone.
//  5. A phone of pixel ratio 3 gets a canvas of ratio 2 on the software rasterizer, and its taps
//     still land on the controls under the finger.
//
// node phone_test.mjs SITE_FOLDER OUT_FOLDER PACKAGES_FOLDER
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { serveFolder } from "../../tools/web/serve.mjs";
import {
  Player, check, chromiumArgs, findChromium, finish, phone, sleep, state, testArguments, timing, waitFor,
} from "./page.mjs";

const { site, outDir, packages, chromium } = testArguments("phone_test");
const { server, url } = await serveFolder(site, 0);
const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args: chromiumArgs });

// The buttons' faces: the tints the screens give the one button picture (blue: settings, pause;
// orange: the endless challenge).
const BLUE = [43, 103, 176], ORANGE = [192, 83, 10];

// Of a PNG: the share of pixels near each colour, and the share of near-black pixels in the top
// and the bottom rows (4 device pixels each).
async function look(page, png, colours) {
  return page.evaluate(async ([b64, colours]) => {
    const img = new Image();
    img.src = "data:image/png;base64," + b64;
    await img.decode();
    const c = document.createElement("canvas");
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, c.width, c.height).data;
    const near = colours.map(() => 0);
    let n = 0;
    for (let i = 0; i < px.length; i += 4 * 3) {
      n++;
      colours.forEach(([r, gg, b], k) => {
        if (Math.abs(px[i] - r) + Math.abs(px[i + 1] - gg) + Math.abs(px[i + 2] - b) < 40) near[k]++;
      });
    }
    const blackIn = (y0, y1) => {
      let black = 0, all = 0;
      for (let y = y0; y < y1; y++)
        for (let x = 0; x < c.width; x++) {
          const i = (y * c.width + x) * 4;
          all++;
          if (px[i] < 20 && px[i + 1] < 20 && px[i + 2] < 20) black++;
        }
      return black / all;
    };
    const side = (x) => Array.from(g.getImageData(x, c.height >> 1, 1, 1).data).slice(0, 3);
    return { near: near.map((k) => k / n), top: blackIn(0, 4), bottom: blackIn(c.height - 4, c.height),
             left: side(2), right: side(c.width - 3), width: c.width, height: c.height };
  }, [png.toString("base64"), colours]);
}

const pct = (x) => `${(x * 100).toFixed(2)} %`;

// Two pictures a second apart, at rest: each shows every one of the colours, and no black bar.
async function restingPictures(page, name, colours) {
  const shots = [];
  for (let i = 0; i < 2; i++) {
    if (i) await sleep(1000);
    const png = await page.screenshot();
    writeFileSync(join(outDir, `${name}-${i + 1}.png`), png);
    shots.push(await look(page, png, colours));
  }
  shots.forEach((l, i) => {
    check(l.near.every((x) => x > 0.002), `${name}, picture ${i + 1} at rest shows the UI (${l.near.map(pct).join(", ")} of the buttons' colours)`);
    check(l.top < 0.05 && l.bottom < 0.05, `${name}, picture ${i + 1}: no black rows at the top or bottom (${pct(l.top)}, ${pct(l.bottom)} black)`);
  });
}

// The game's picture at rest: the frames it drew stopped growing for a moment.
async function atRest(page) {
  let was = -1;
  for (let i = 0; i < 40; i++) {
    const t = await timing(page);
    if (t.drawn === was) return;
    was = t.drawn;
    await sleep(120);
  }
}

async function openPhone(device) {
  const context = await browser.newContext(device);
  // Watches the page's loader from the start: when it goes, what the game had drawn by then,
  // and whether it was ever made to fade.
  await context.addInitScript(() => {
    window.fernlockLoader = { removedAtDrawn: null, faded: false };
    new MutationObserver(() => {
      const el = document.getElementById("loading");
      const w = window.fernlockLoader;
      if (el && getComputedStyle(el).opacity !== "1") w.faded = true;
      if (!el && w.removedAtDrawn === null && window.fernlock) w.removedAtDrawn = window.fernlock.timing().drawn;
    }).observe(document, { subtree: true, childList: true, attributes: true });
  });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  return { context, page, errors, player: await Player.on(page, outDir) };
}

try {
  // ---- 1-3. a phone, 390 x 844 at ratio 2 ----
  const { context, page, errors, player } = await openPhone(phone);
  await page.goto(url);
  await waitFor(page, "the privacy dialog", () => window.fernlock && window.fernlock.where("AdPrivacy/panel/agree"), null, 60);
  const loader = await page.evaluate(() => window.fernlockLoader);
  check(loader.removedAtDrawn === 1 && !loader.faded,
        `the page's loader went in the frame that drew the game's first picture (frames drawn then: ${loader.removedAtDrawn}, faded: ${loader.faded})`);
  check((await timing(page)).software, "the browser's SwiftShader is recognised as a software rasterizer");
  await player.tap("AdPrivacy/panel/agree");
  await waitFor(page, "the loading screen to go", () => !window.fernlock.state().screens.some((e) => e.name === "LoadUI"), null, 30);
  await player.tap("HelpUI/bg");
  await waitFor(page, "the home screen", () => window.fernlock.where("PreviewUI/btnInfinite"));
  await sleep(1500);
  await atRest(page);
  await restingPictures(page, "home", [BLUE, ORANGE]);

  // Hidden: nothing moves; shown: it goes on.
  // The figures are read in the same task as the page is hidden: a frame run between two
  // separate calls would otherwise count as one run while hidden.
  const before = await page.evaluate(() => {
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
    Object.defineProperty(document, "hidden", { configurable: true, get: () => true });
    document.dispatchEvent(new Event("visibilitychange"));
    return window.fernlock.timing();
  });
  await sleep(1500);
  const hidden = await timing(page);
  const audio = await page.evaluate(() => window.fernlockAudioStates());
  check(hidden.hidden && hidden.gameTime === before.gameTime && hidden.frames === before.frames,
        `a hidden page does not advance game time (${before.gameTime.toFixed(3)} s -> ${hidden.gameTime.toFixed(3)} s, frames ${before.frames} -> ${hidden.frames})`);
  check(audio.every((s) => s !== "running"), `a hidden page's sound is suspended (${audio.join(", ")})`);
  check(!hidden.storagePending, "a hidden page has copied its saves");
  await page.evaluate(() => {
    delete document.visibilityState;
    delete document.hidden;
    document.dispatchEvent(new Event("visibilitychange"));
  });
  await sleep(1000);
  const shown = await timing(page);
  check(!shown.hidden && shown.frames > hidden.frames && shown.gameTime - hidden.gameTime < 1.2,
        `shown again the game goes on where it was (game time ${hidden.gameTime.toFixed(3)} s -> ${shown.gameTime.toFixed(3)} s after 1 s)`);

  await player.tap("PreviewUI/bg");
  await waitFor(page, "the HUD", () => window.fernlock.flagIcon(), null, 20);
  await sleep(2500);
  await atRest(page);
  await restingPictures(page, "level", [BLUE]);
  check(errors.length === 0, `no errors on the page${errors.map((e) => " | " + e).join("")}`);
  await context.close();

  // ---- 4. a tablet, and a phone held sideways ----
  const tablet = await openPhone({ ...phone, viewport: { width: 768, height: 1024 }, deviceScaleFactor: 1 });
  await tablet.page.goto(url);
  await waitFor(tablet.page, "the privacy dialog", () => window.fernlock && window.fernlock.where("AdPrivacy/panel/agree"), null, 60);
  await tablet.player.tap("AdPrivacy/panel/agree");
  await waitFor(tablet.page, "the home screen", () => window.fernlock.where("HelpUI/bg"), null, 30);
  await waitFor(tablet.page, "the loading screen to go", () => !window.fernlock.state().screens.some((e) => e.name === "LoadUI"), null, 30);
  await tablet.player.tap("HelpUI/bg");
  await sleep(1500);
  await atRest(tablet.page);
  await restingPictures(tablet.page, "tablet-home", [BLUE, ORANGE]);
  await tablet.context.close();

  const sideways = await openPhone({ ...phone, viewport: { width: 844, height: 390 } });
  await sideways.page.goto(url);
  await waitFor(sideways.page, "the privacy dialog", () => window.fernlock && window.fernlock.where("AdPrivacy/panel/agree"), null, 60);
  await sleep(500);
  const png = await sideways.page.screenshot();
  writeFileSync(join(outDir, "sideways.png"), png);
  const l = await look(sideways.page, png, []);
  const sky = (c) => c[2] > 150 && c[2] > c[0] + 40;  // a light blue
  check(sky(l.left) && sky(l.right), `held sideways, the picture stands on sky colour (left ${l.left}, right ${l.right})`);
  const hint = await sideways.page.evaluate(() => getComputedStyle(document.getElementById("turn")).display);
  check(hint !== "none", `held sideways, the page asks for the phone to be turned (${hint})`);
  await sideways.context.close();

  // ---- 5. ratio 3 ----
  const sharp = await openPhone({ ...phone, deviceScaleFactor: 3 });
  await sharp.page.goto(url);
  await waitFor(sharp.page, "the privacy dialog", () => window.fernlock && window.fernlock.where("AdPrivacy/panel/agree"), null, 60);
  const size = await sharp.page.evaluate(() => {
    const c = document.getElementById("canvas");
    return { width: c.width, height: c.height, css: [c.clientWidth, c.clientHeight] };
  });
  check(size.width === size.css[0] * 2 && size.height === size.css[1] * 2,
        `at ratio 3 the software rasterizer draws a canvas of ratio 2 (${size.width} x ${size.height} for ${size.css.join(" x ")} CSS pixels)`);
  await sharp.player.tap("AdPrivacy/panel/agree");
  const agreed = await waitFor(sharp.page, "the privacy answer", () => window.fernlock.state().ads.consent === "granted", null, 10)
    .then(() => true, () => false);
  check(agreed, "at ratio 3 a tap lands on the privacy dialog's agree button");
  await sharp.context.close();
} finally {
  await browser.close();
  server.close();
}
finish("phone_test");
