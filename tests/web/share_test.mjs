// Sharing from the home screen in the browser, in two phones' browsers:
//  1. one with a share sheet (the Web Share API, stood in for here): the sheet closed by the
//     player counts nothing and says nothing; shared the second time, the day's share mission is
//     done and no notice shows;
//  2. one without a share sheet: the text is copied to the clipboard, the player is told
//     "已复制，快去分享吧" and the mission is done.
// The text is the level reached and the page's own address.
//
// node share_test.mjs SITE_FOLDER OUT_FOLDER PACKAGES_FOLDER
import { serveFolder } from "../../tools/web/serve.mjs";
import {
  Player, check, chromiumArgs, findChromium, finish, phone, state, testArguments, waitFor,
} from "./page.mjs";

const { site, outDir, packages, chromium } = testArguments("share_test");

// Init scripts. A share sheet that the player closes the first time and uses after.
function shareSheet() {
  const calls = window.fernlockShareCalls = [];
  navigator.share = (data) => {
    calls.push(data.text);
    return calls.length === 1 ? Promise.reject(new DOMException("Share canceled", "AbortError")) : Promise.resolve();
  };
}
// No share sheet; the clipboard's writes are seen on their way to the real clipboard.
function clipboardOnly() {
  delete Navigator.prototype.share;
  Object.defineProperty(navigator, "share", { value: undefined });
  const calls = window.fernlockShareCalls = [];
  const write = navigator.clipboard.writeText.bind(navigator.clipboard);
  navigator.clipboard.writeText = (text) => {
    calls.push(text);
    return write(text);
  };
}

// The share button tapped; resolves once the game has read the browser's answer.
async function share(page, player, calls) {
  await player.snap("before-share");
  await player.tap("PreviewUI/btnShare");
  await waitFor(page, "the browser's answer", (n) => window.fernlockShareCalls.length === n, calls, 15);
  await waitFor(page, "the game to read it", () => !Object.keys(window.fernlockShares || {}).length, null, 15);
  return state(page);
}

const { server, url } = await serveFolder(site, 0);
const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args: chromiumArgs });
const text = `我在 Fernlock 闯到了第 1 关！ ${url}`;
try {
  for (const c of [{ what: "with a share sheet", init: shareSheet }, { what: "without a share sheet", init: clipboardOnly }]) {
    const context = await browser.newContext(phone);
    await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: new URL(url).origin });
    await context.addInitScript(c.init);
    const page = await context.newPage();
    const player = await Player.on(page, outDir);
    const errors = [];
    page.on("pageerror", (e) => errors.push(String(e)));
    await page.goto(url);
    await waitFor(page, `the game ${c.what}`, () => window.fernlock && window.fernlock.where("AdPrivacy/panel/agree"), null, 60);
    await player.tap("AdPrivacy/panel/agree");
    await waitFor(page, "the loading screen to go", () => !window.fernlock.state().screens.some((e) => e.name === "LoadUI"));
    await player.tap("HelpUI/bg");
    if (c.init === shareSheet) {
      let s = await share(page, player, 1);
      check(s.missions[2].progress === 0 && s.notice === null,
            `${c.what}: the sheet closed counts nothing (progress ${s.missions[2].progress}, notice ${s.notice})`);
      s = await share(page, player, 2);
      check(s.missions[2].progress === 1 && s.notice === null,
            `${c.what}: shared, the mission is done (progress ${s.missions[2].progress}, notice ${s.notice})`);
    } else {
      const s = await share(page, player, 1);
      const told = await waitFor(page, "the notice", () => window.fernlock.state().notice, null, 5).catch(() => null);
      await player.snap("copied");
      const pasted = await page.evaluate(() => navigator.clipboard.readText()).catch((e) => String(e));
      check(s.missions[2].progress === 1 && told === "已复制，快去分享吧",
            `${c.what}: copied, the player told, the mission done (progress ${s.missions[2].progress}, notice ${told})`);
      check(pasted === text, `${c.what}: the clipboard holds the text (${pasted})`);
    }
    const calls = await page.evaluate(() => window.fernlockShareCalls);
    const s = await state(page);
    check(calls.every((t) => t === text) && s.share.every((t) => t === text),
          `${c.what}: the text offered is the level and the page's address (${JSON.stringify(calls)})`);
    check(errors.length === 0, `${c.what}: no error on the page${errors.map((e) => " | " + e).join("")}`);
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
}
finish("share_test");
