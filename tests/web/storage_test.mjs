// The game in browsers that keep nothing: without IndexedDB (some private modes), with an
// IndexedDB that refuses to open (others), and with no room left for the saves (the browser's
// own quota, set tiny through the DevTools protocol, so that the first copy is refused as a
// whole). Each time the player is told once, and play goes on: the privacy dialog, the help and
// the preview are tapped away and the character steps onto the board, while the game writes
// its saves (kept until the page closes) and no copy of them is left hanging.
//
// node storage_test.mjs SITE_FOLDER OUT_FOLDER PACKAGES_FOLDER
import { serveFolder } from "../../tools/web/serve.mjs";
import {
  Player, check, chromiumArgs, findChromium, finish, phone, state, testArguments, timing, waitFor,
} from "./page.mjs";

const { site, outDir, packages, chromium } = testArguments("storage_test");

// An init script: every appearance of the page's notice, with its text (it goes again after a
// few seconds, which a loaded machine may take to play on).
function noticesSeen() {
  const seen = window.fernlockNotices = [];
  let shown = false;
  new MutationObserver(() => {
    const n = document.getElementById("notice");
    const now = !!n && n.style.display === "block";
    if (now && !shown) seen.push(n.textContent);
    shown = now;
  }).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ["style"] });
}

const cases = [
  {
    what: "a browser without IndexedDB",
    init: () => Object.defineProperty(window, "indexedDB", { get: () => undefined }),
  },
  {
    what: "an IndexedDB that refuses to open",
    // The request fails as a private window's did: an error event, no database.
    init: () => {
      IDBFactory.prototype.open = function () {
        const request = { error: new DOMException("no storage in this window", "InvalidStateError") };
        setTimeout(() => request.onerror && request.onerror({ target: request, preventDefault() {} }));
        return request;
      };
    },
  },
  {
    what: "no room left for the saves",
    quota: 16 * 1024,
  },
];

const { server, url } = await serveFolder(site, 0);
const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args: chromiumArgs });
try {
  for (const c of cases) {
    const context = await browser.newContext(phone);
    await context.addInitScript(noticesSeen);
    if (c.init) await context.addInitScript(c.init);
    const page = await context.newPage();
    const player = await Player.on(page, outDir);
    if (c.quota) await player.cdp.send("Storage.overrideQuotaForOrigin", { origin: new URL(url).origin, quotaSize: c.quota });
    const told = [], errors = [];
    page.on("console", (m) => { if (/saves cannot be kept/.test(m.text())) told.push(m.text()); });
    page.on("pageerror", (e) => errors.push(String(e)));
    await page.goto(url);
    await waitFor(page, `the game in ${c.what}`, () => window.fernlock && window.fernlock.where("AdPrivacy/panel/agree"), null, 60);
    await player.tap("AdPrivacy/panel/agree");
    await waitFor(page, "the loading screen to go", () => !window.fernlock.state().screens.some((e) => e.name === "LoadUI"));
    await player.tap("HelpUI/bg");
    await player.tap("PreviewUI/bg");
    await waitFor(page, "the HUD", () => window.fernlock.flagIcon(), null, 20);
    await player.settled("the board at rest", () => window.fernlock.tile(0, 0));
    const from = (await state(page)).role.pos;
    await player.swipe([0, -1]);
    const moved = await waitFor(page, "a step", (f) => JSON.stringify(window.fernlock.state().role.pos) !== JSON.stringify(f), from, 10).catch(() => false);
    const notices = await page.evaluate(() => window.fernlockNotices);
    const t = await timing(page);
    check(notices.length === 1 && notices[0].includes("无法保存") && told.length === 1,
          `${c.what}: the player is told once (${JSON.stringify(notices)}; ${told.join(" | ")})`);
    check(!!moved && !t.storagePending && errors.length === 0,
          `${c.what}: play goes on (a step taken: ${!!moved}, a copy hanging: ${t.storagePending}${errors.map((e) => " | " + e).join("")})`);
    await context.close();
  }
  // Two tabs on the same saves: the second says the game runs in the other, keeps its hands off
  // the saves, and starts by itself once the first is closed.
  {
    const context = await browser.newContext(phone);
    const first = await context.newPage();
    await first.goto(url);
    await waitFor(first, "the game in the first tab", () => window.fernlock && window.fernlock.where("AdPrivacy/panel/agree"), null, 60);
    const second = await context.newPage();
    const told = [];
    second.on("console", (m) => { if (/already running/.test(m.text())) told.push(m.text()); });
    await second.goto(url);
    const waiting = await waitFor(second, "the second tab to say so",
                                  () => document.querySelector("#loading .what").textContent.includes("另一个标签页"), null, 30)
      .catch(() => false);
    await new Promise((r) => setTimeout(r, 2000));
    const startedMeanwhile = await second.evaluate(() => {
      try { return !!window.fernlock.where("AdPrivacy/panel/agree"); } catch (e) { return false; }
    });
    check(!!waiting && told.length === 1 && !startedMeanwhile,
          `a second tab waits, saying so (${told.join(" | ")}; started meanwhile: ${startedMeanwhile})`);
    await first.close();
    const started = await waitFor(second, "the second tab to start once the first is closed",
                                  () => window.fernlock && window.fernlock.where("AdPrivacy/panel/agree"), null, 60).catch(() => false);
    check(!!started, "the second tab starts once the first is closed");
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
}
finish("storage_test");
