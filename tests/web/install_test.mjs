// The game as an installed web app, on one browser profile (headless Chromium as a phone):
//  1. The first visit: the service worker takes the page, and Chromium's installability check
//     (the DevTools protocol's Page.getInstallabilityErrors) finds nothing missing.
//  2. A second visit transfers under 20 kB: the page is asked about and answered 304, every
//     other file comes from the browser's caches.
//  3. With the network off, a reload starts the game with what was saved (the privacy answer),
//     plays on and saves a change (the sound switch off); another offline reload finds it.
//
// node install_test.mjs SITE_FOLDER OUT_FOLDER PACKAGES_FOLDER
import { rmSync } from "node:fs";
import { join } from "node:path";
import { serveFolder } from "../../tools/web/serve.mjs";
import {
  Player, check, chromiumArgs, findChromium, finish, phone, state, testArguments, waitFor, waitForSaved,
} from "./page.mjs";

const { site, outDir, packages, chromium } = testArguments("install_test");
const profile = join(outDir, "profile");
rmSync(profile, { recursive: true, force: true });

const { server, url } = await serveFolder(site, 0);
// Every byte the server writes, headers included, on every connection.
const sockets = new Set();
let closedBytes = 0;
server.on("connection", (s) => {
  sockets.add(s);
  s.on("close", () => { closedBytes += s.bytesWritten; sockets.delete(s); });
});
const bytesSent = () => closedBytes + [...sockets].reduce((n, s) => n + s.bytesWritten, 0);

const context = await chromium.launchPersistentContext(profile, {
  executablePath: findChromium(), headless: true, args: chromiumArgs, ...phone,
});
try {
  const page = context.pages()[0] || await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  const player = await Player.on(page, outDir);
  const home = async (what) => {
    await waitFor(page, what, () => {
      const s = window.fernlock && window.fernlock.state();
      return s && s.screens && s.screens.some((e) => e.name === "PreviewUI") && !s.screens.some((e) => e.name === "LoadUI");
    }, null, 60);
  };

  // ---- 1. the first visit ----
  await page.goto(url);
  await waitFor(page, "the privacy dialog", () => window.fernlock && window.fernlock.where("AdPrivacy/panel/agree"), null, 60);
  await player.tap("AdPrivacy/panel/agree");
  await waitForSaved(page, "the privacy answer saved");
  await waitFor(page, "the service worker", () => navigator.serviceWorker.controller
    && navigator.serviceWorker.controller.state === "activated", null, 30);
  const cdp = await context.newCDPSession(page);
  const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
  check(installabilityErrors.length === 0,
        `Chromium finds the game installable${installabilityErrors.map((e) => " | " + e.errorId).join("")}`);
  const manifest = await page.evaluate(async () => (await fetch(document.querySelector("link[rel=manifest]").href)).json());
  check(manifest.display === "standalone" && manifest.orientation === "portrait" &&
        manifest.icons.some((i) => i.purpose === "maskable" && i.sizes === "512x512"),
        `the manifest asks for a standalone portrait app with a maskable icon (${manifest.display}, ${manifest.orientation})`);

  // ---- 2. the second visit ----
  const before = bytesSent();
  await page.goto(url);
  await home("the game on the second visit");
  const second = bytesSent() - before;
  check(second < 20 * 1024, `a second visit transfers ${(second / 1024).toFixed(1)} kB (under 20 kB)`);

  // ---- 3. offline ----
  await context.setOffline(true);
  await page.reload();
  await home("the game started offline");
  let s = await state(page);
  check(s.ads.consent === "granted" && !s.ads.privacyDialog, `offline, the game starts with its save (privacy answer ${s.ads.consent})`);
  await player.tap("PreviewUI/btnSetting");
  s = await waitFor(page, "the settings", () => window.fernlock.state().settings);
  if (s.music !== "OFF") await player.tap("SettingMain/bg/controls/music/sliderMusic");
  await waitFor(page, "the sound switch off", () => window.fernlock.state().settings.music === "OFF", null, 10);
  await waitForSaved(page, "the switch saved offline");
  await page.reload();
  await home("the game started offline again");
  await player.tap("PreviewUI/btnSetting");
  s = await waitFor(page, "the settings", () => window.fernlock.state().settings);
  check(s.music === "OFF", `offline, what was saved offline is kept (sound switch ${s.music})`);
  check(errors.length === 0, `no errors on the page${errors.map((e) => " | " + e).join("")}`);
  await context.setOffline(false);
} finally {
  await context.close();
  server.close();
}
finish("install_test");
