// A level in progress across a reload, in a phone's browser (390 x 844, touch): level 1 with a
// flag planted and two steps taken, the page reloaded at once; the home screen offers "继续第 1 关"
// and its start tap puts the character, the flag and the walked tiles back as they were. Then a
// step more and the browser killed outright: the next visit goes on from that step.
//
// node resume_test.mjs SITE_FOLDER OUT_FOLDER PACKAGES_FOLDER
import { rmSync } from "node:fs";
import { join } from "node:path";

import { serveFolder } from "../../tools/web/serve.mjs";
import {
  Player, browserPid, check, chromiumArgs, findChromium, finish, killBrowser, phone, sleep, state, testArguments,
  waitFor, waitForGame,
} from "./page.mjs";

const { site, outDir, chromium } = testArguments("resume_test");
const profile = join(outDir, "profile");
rmSync(profile, { recursive: true, force: true });
const { server, url } = await serveFolder(site, 0);
const open = [];

async function startBrowser() {
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: findChromium(), headless: true, args: chromiumArgs, ...phone,
  });
  open.push(context);
  const page = context.pages()[0] || await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  return { context, page, player: await Player.on(page, outDir), errors };
}

// The home screen after a start, with what its start prompt says.
async function home(page, what) {
  await waitForGame(page, what);
  await waitFor(page, "the loading screen to go", () => !window.fernlock.state().screens.some((e) => e.name === "LoadUI"));
  return waitFor(page, "the home screen's prompt", () => (window.fernlock.state().home || {}).prompt);
}

// The start tap on the home screen, and the level once the camera has come to rest behind the
// character.
async function goOn(page, player) {
  await player.tap("PreviewUI/bg");
  await waitFor(page, "the HUD", () => window.fernlock.flagIcon(), null, 20);
  await sleep(1200);
  return state(page);
}

const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

try {
  let { context, page, player, errors } = await startBrowser();
  await page.goto(url);
  await waitFor(page, "the game", () => window.fernlock && window.fernlock.where("AdPrivacy/panel/agree"), null, 60);
  await player.tap("AdPrivacy/panel/agree");
  await waitFor(page, "the loading screen to go", () => !window.fernlock.state().screens.some((e) => e.name === "LoadUI"));
  await player.tap("HelpUI/bg");
  await player.tap("PreviewUI/bg");
  await waitFor(page, "the HUD", () => window.fernlock.flagIcon());
  const icon = await player.settled("the flag icon", () => window.fernlock.flagIcon());
  const tile = await player.settled("the tile at row 0, column 2", () => window.fernlock.tile(0, 2));
  await player.stroke(icon, tile, 8);
  for (let i = 0; i < 2; i++) {
    await player.swipe([0, -1]);
    await sleep(900);
  }
  const before = await state(page);
  check(same(before.role.pos, [1, 1]) && before.board.tiles[0][2].flagged, `played: at ${JSON.stringify(before.role.pos)}, a flag on row 0, column 2`);

  // Reloaded at once: the last step's save reached IndexedDB with its own frame.
  await page.reload();
  let prompt = await home(page, "the game after the reload");
  await player.snap("resume-home");
  check(prompt === "继续第 1 关", `the home screen offers to go on (${prompt})`);
  let s = await goOn(page, player);
  await player.snap("resumed");
  check(same(s.role.pos, before.role.pos) && s.role.flags === before.role.flags,
        `the character back at ${JSON.stringify(s.role.pos)} with ${s.role.flags} flags (was ${JSON.stringify(before.role.pos)}, ${before.role.flags})`);
  check(same(s.board, before.board), "every tile as it was: walked, flagged, the digits shown");

  // One step more, and the browser killed outright as soon as the step has ended.
  await player.swipe([0, -1]);
  await sleep(900);
  const stepped = await state(page);
  check(same(stepped.role.pos, [1, 2]), `a step more to ${JSON.stringify(stepped.role.pos)}`);
  check(errors.length === 0, `no errors on the page${errors.map((e) => " | " + e).join("")}`);
  await killBrowser(browserPid(profile));
  open.pop();

  ({ context, page, player, errors } = await startBrowser());
  await page.goto(url);
  prompt = await home(page, "the game after the kill");
  check(prompt === "继续第 1 关", `after the kill the home screen offers to go on (${prompt})`);
  s = await goOn(page, player);
  check(same(s.role.pos, [1, 2]) && same(s.board, stepped.board), `after the kill: back at ${JSON.stringify(s.role.pos)}, the board as it was`);
  check(errors.length === 0, `no errors on the page${errors.map((e) => " | " + e).join("")}`);
} finally {
  for (const c of open) await c.close().catch(() => {});
  server.close();
}
finish("resume_test");
