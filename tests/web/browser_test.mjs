// The game in headless Chromium, played by touch through the real page, on one browser profile
// that outlives four starts of the browser:
//  1. Sound waits for the first touch, as a phone's browser makes it, and the music then plays.
//     The privacy dialog, the help and the preview are tapped away, a flag is dragged onto the
//     bomb beside the start, five swipes up and one more reach the goal, the reward is taken; as
//     soon as the page says it is all in IndexedDB the browser is killed (SIGKILL to all of its
//     processes).
//  2. The page opened in a new browser finds 50 gold and level 2 (read through the page's
//     window.fernlock.state(), the same JSON as --dump-state) and a drawn picture, not a blank
//     one. The settings' sound switch turned off stops the music; after a reload the gold, the
//     level and the silence (music and the buttons' sounds) are still there; turned on, the
//     music and the buttons are heard again. The name dialog
//     is typed into from the keyboard (a character the font subset lacks included) and closed
//     with Escape. Then level 2 is played and the browser killed at a random moment.
//  3. The game starts cleanly after that kill, with what was saved; the sound switch is turned
//     off and the browser killed while the copy of that change to IndexedDB is half made.
//  4. The game starts cleanly again: that one change is lost, nothing else.
//
// node browser_test.mjs SITE_FOLDER OUT_FOLDER PACKAGES_FOLDER
// PACKAGES_FOLDER holds node_modules/ with this folder's package-lock.json installed (npm ci).
// The browser: $FERNLOCK_CHROMIUM, else chromium or chromium-browser on PATH.
import { rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { serveFolder } from "../../tools/web/serve.mjs";
import {
  Player, browserPid, check, chromiumArgs, copyHold, effectsStarted, findChromium, finish, killBrowser, musicPieces, phone, screenNames, sleep, soundWatch, state, testArguments, timing, waitFor, waitForGame, waitForSaved,
} from "./page.mjs";

const { site, outDir, packages, chromium } = testArguments("browser_test");
const profile = join(outDir, "profile");
rmSync(profile, { recursive: true, force: true });

const { server, url } = await serveFolder(site, 0);
const open = [];  // the browsers still running, closed at the end whatever happens

// A new start of the browser on the test's profile, with one page, its errors and its log.
async function startBrowser() {
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: findChromium(), headless: true, args: chromiumArgs, ...phone,
  });
  open.push(context);
  await context.addInitScript(soundWatch);
  await context.addInitScript(copyHold);
  const page = context.pages()[0] || await context.newPage();
  const errors = [], lines = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("console", (m) => {
    lines.push(m.text());
    if (m.type() === "error") errors.push(m.text());
  });
  return { context, page, errors, lines, pid: browserPid(profile), player: await Player.on(page, outDir) };
}

async function kill(b, what) {
  const closed = new Promise((ok) => b.context.once("close", ok));
  const n = await killBrowser(b.pid);
  await closed;
  open.splice(open.indexOf(b.context), 1);
  console.log(`killed the browser ${what} (${n} processes)`);
}

// What a start after a kill must show: the game on its screens with what was saved, its saves
// read back (the database neither set aside nor refused), no error on the page.
async function startsCleanly(b, what) {
  await b.page.goto(url);
  const s = await waitForGame(b.page, `the game ${what}`);
  check(s.gold === 50 && s.level === 2, `${what}: the game keeps 50 gold and level 2 (gold ${s.gold}, level ${s.level})`);
  const broken = b.lines.filter((l) => /not a readable database|OpenSQLite Error|cannot be (opened|written)|saves cannot be kept/.test(l));
  check(broken.length === 0 && b.errors.length === 0,
        `${what}: the saves are read back whole, no error${broken.concat(b.errors).map((l) => " | " + l).join("")}`);
  return s;
}

// The settings' sound switch, from the home screen: opens the settings if needed, taps the
// switch until it shows `want` ("ON" or "OFF").
async function soundSwitch(b, want) {
  if (!(await state(b.page)).settings) await b.player.tap("PreviewUI/btnSetting");
  const s = await waitFor(b.page, "the settings", () => window.fernlock.state().settings);
  if (s.music !== want) await b.player.tap("SettingMain/bg/controls/music/sliderMusic");
  await waitFor(b.page, `the sound switch ${want}`, (w) => window.fernlock.state().settings.music === w, want, 10);
}

// The music is heard: the browser starts at least a second of its pieces.
async function musicFlows(page, what) {
  const before = await musicPieces(page);
  const ok = await waitFor(page, what, (n) => window.fernlockTest.musicPieces >= n + 4, before, 15).catch(() => false);
  return check(!!ok, what);
}
// No music: the game's music source stopped and no piece of it started in a second.
async function musicSilent(page, what) {
  await waitFor(page, "the music to stop", () => !window.fernlock.state().audio.music.playing, null, 10).catch(() => false);
  const s = await state(page);
  const before = await musicPieces(page);
  await sleep(1000);
  const started = (await musicPieces(page)) - before;
  return check(!s.audio.music.playing && started === 0, `${what} (music source playing: ${s.audio.music.playing}, pieces started in 1 s: ${started})`);
}

try {
  // ---- 1. the first visit: sound on the first touch, level 1 won, killed once saved ----
  let b = await startBrowser();
  let { page, player } = b;
  const transferred = new Map();  // file -> bytes sent
  page.on("response", (r) => transferred.set(new URL(r.url()).pathname, Number(r.headers()["content-length"] || 0)));
  await page.goto(url);
  const loadAt = await page.evaluate(() => new Promise((ok) => {
    if (document.readyState === "complete") ok(performance.timing.loadEventEnd - performance.timing.navigationStart);
    else window.addEventListener("load", () => ok(performance.now()));
  }));
  // The level's own screens are open once the game's loading screen has gone.
  await waitFor(page, "the privacy dialog", () => window.fernlock && window.fernlock.where("AdPrivacy/panel/agree"), null, 60);
  const homeAt = await page.evaluate(() => performance.now());
  const silent = await waitFor(page, "the sound held until a touch",
                               () => window.fernlockAudioStates().length && window.fernlockAudioStates().every((st) => st === "suspended"), null, 10).catch(() => false);
  check(!!silent, "no sound before the first touch (the browser's audio suspended)");
  await player.tap("AdPrivacy/panel/agree");
  // Sound starts with the first touch, as browsers allow.
  const audio = await waitFor(page, "the sound to start",
                              () => window.fernlockAudioStates().every((st) => st === "running") && window.fernlockAudioStates(), null, 10).catch(() => []);
  check(audio.length > 0, `sound runs after the first touch (${audio.join(", ")})`);
  await musicFlows(page, "the music plays after the first touch");
  await waitFor(page, "level 1's help", () => window.fernlock.where("HelpUI/bg"));
  await waitFor(page, "the loading screen to go", () => !window.fernlock.state().screens.some((e) => e.name === "LoadUI"));
  await sleep(500);
  let s = await state(page);
  check(s.level === 1 && screenNames(s).includes("PreviewUI"), `level 1 starts (screens ${screenNames(s).join(", ")})`);
  await player.tap("HelpUI/bg");
  await player.tap("PreviewUI/bg");
  await waitFor(page, "the HUD", () => window.fernlock.flagIcon());
  const icon = await player.settled("the flag icon", () => window.fernlock.flagIcon());
  const bomb = await player.settled("the tile at row 0, column 2", () => window.fernlock.tile(0, 2));
  await player.snap("before-flag");
  await player.stroke(icon, bomb, 8);
  await player.snap("after-flag");
  s = await state(page);
  console.log(`flag from ${JSON.stringify(icon)} to ${JSON.stringify(bomb)}`);
  check(s.board.tiles[0][2].flagged === true, "a flag dragged onto row 0, column 2");
  for (let i = 0; i < 5; i++) {
    await player.swipe([0, -1]);
    await sleep(900);
  }
  s = await state(page);
  check(JSON.stringify(s.role.pos) === "[1,4]", `five swipes up walk to [1, 4] (at ${JSON.stringify(s.role.pos)})`);
  await player.swipe([0, -1]);
  await waitFor(page, "the victory summary", () => window.fernlock.where("SummaryUI/victory/reward"), null, 10);
  await sleep(500);
  await player.snap("summary");
  // The summary's button takes taps once its entrance has finished; a tap that came too soon
  // is tried again while the summary is still open and nothing was paid.
  for (let attempt = 1; ; attempt++) {
    await player.tap("SummaryUI/victory/reward");
    const paid = await waitFor(page, "gold 50", () => window.fernlock.state().gold === 50, null, 3).catch(() => false);
    if (paid || attempt === 5) break;
    console.log(`the reward tap #${attempt} was not taken yet`);
  }
  await player.snap("reward");
  await waitFor(page, "gold 50", () => window.fernlock.state().gold === 50, null, 10);
  await waitFor(page, "level 2", () => window.fernlock.state().level === 2, null, 15);
  // What the frame wrote reaches IndexedDB within a frame or two; the page tells when.
  await waitForSaved(page, "the reward copied to IndexedDB");
  check(b.errors.length === 0, `no errors on the page${b.errors.map((e) => " | " + e).join("")}`);
  const firstVisit = await timing(page);
  await kill(b, "right after the reward was saved");

  // ---- 2. a new browser: the reward kept; the sound switch across a reload; the name dialog ----
  b = await startBrowser();
  ({ page, player } = b);
  await startsCleanly(b, "the page opened after the kill");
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
  await soundSwitch(b, "ON");
  await musicFlows(page, "the sound switch on: the music plays");
  await soundSwitch(b, "OFF");
  await musicSilent(page, "the sound switch off: no music");
  await waitForSaved(page, "the sound switch copied to IndexedDB");
  await page.reload();
  s = await waitForGame(page, "the game after the reload");
  check(s.gold === 50 && s.level === 2, `the reload keeps 50 gold and level 2 (gold ${s.gold}, level ${s.level})`);
  await player.tap("PreviewUI/btnSetting");
  s = await waitFor(page, "the settings", () => window.fernlock.state().settings);
  check(s.music === "OFF", `the reload keeps the sound switch off (${s.music})`);
  await musicSilent(page, "after the reload and a touch: still no music");
  const [played, loud] = await effectsStarted(page);
  check(played > 0 && loud === 0, `nor the button's sound (${played} effects played, ${loud} of them above silence)`);
  await soundSwitch(b, "ON");
  await musicFlows(page, "the sound switch on again: the music plays");
  // The name dialog: the keyboard types into the page's hidden input; a character the game's
  // font subset lacks is drawn by the browser's fonts; Escape is the back key and closes it.
  const loudBefore = (await effectsStarted(page))[1];
  await player.tap("SettingMain/bg/nameGroup/name/btnModifyName");
  const heard = await waitFor(page, "the button's sound", (n) => window.fernlockTest.loudEffects > n, loudBefore, 5).catch(() => false);
  check(!!heard, "the sound switch on: a button's sound is heard");
  await player.tap("ModifyNameUI/panel/inputField");
  await waitFor(page, "the keyboard's input", () => document.activeElement && document.activeElement.id === "keys");
  await page.keyboard.type("龘x");
  await waitFor(page, "the typed name", () => (window.fernlock.state().nameDialog || {}).text === "龘x", null, 10);
  await player.frames();
  const glyphs = (await timing(page)).browserGlyphs;
  check(glyphs >= 1, `the browser drew the character the font lacks (${glyphs} glyphs)`);
  await page.keyboard.press("Escape");
  await waitFor(page, "the back key to end the edit", () => window.fernlock.state().input.focused === null, null, 10);
  await page.keyboard.press("Escape");
  await waitFor(page, "the back key to close the name dialog", () => window.fernlock.state().nameDialog === null, null, 10);
  check(true, "typed into the name dialog, ended the edit and closed the dialog with the back key");
  await page.keyboard.press("Escape");
  await waitFor(page, "the back key to close the settings", () => window.fernlock.state().settings === null, null, 10);
  check(b.errors.length === 0, `no errors on the page${b.errors.map((e) => " | " + e).join("")}`);

  // Figures for the record (not checked: the machine is shared).
  const figures = await timing(page);
  let total = 0;
  const parts = [];
  for (const [file, bytes] of transferred) {
    if (!/\.(html|js|wasm|data)$|\/$/.test(file)) continue;
    parts.push(`${file} ${(bytes / 1024).toFixed(0)} KiB`);
    total += bytes;
  }
  console.log(`figures: load event -> level screens open ${(homeAt - loadAt).toFixed(0)} ms; ` +
              `frame ${figures.averageFrameMs.toFixed(2)} ms on the page's timer; ` +
              `copies to IndexedDB in the first visit ${firstVisit.storageSyncs}; ` +
              `transferred (compressed as served) ${(total / 1024).toFixed(0)} KiB: ${parts.join(", ")}`);

  // Level 2 played (steps this way and that) until the browser is killed, at a moment drawn
  // at random.
  await waitForSaved(page, "the settings copied to IndexedDB");
  await player.tap("PreviewUI/bg");
  await waitFor(page, "level 2's HUD", () => window.fernlock.flagIcon(), null, 20);
  const killAt = 300 + Math.floor(Math.random() * 2500);
  console.log(`level 2 is played and the browser killed ${killAt} ms into it`);
  let playing = true;
  const play = (async () => {
    const ways = [[0, -1], [1, 0], [-1, 0], [0, -1], [0, 1]];
    for (let i = 0; playing; i++) await player.swipe(ways[i % ways.length]);
  })().catch(() => {});
  await sleep(killAt);
  playing = false;
  await kill(b, `${killAt} ms into level 2`);
  await play;

  // ---- 3. after a kill at a random moment: a clean start; then a kill before a change is copied ----
  b = await startBrowser();
  ({ page, player } = b);
  s = await startsCleanly(b, "the page opened after a kill during play");
  await soundSwitch(b, "ON");
  await waitForSaved(page, "nothing left to copy");
  await page.evaluate(() => { window.fernlockHold.copies = true; });
  await player.tap("SettingMain/bg/controls/music/sliderMusic");
  await waitFor(page, "the switch's change copied in part", () => window.fernlockHold.held > 0 && window.fernlock.timing().storagePending, null, 10);
  await kill(b, "with the sound switch's change copied in part");

  // ---- 4. after a kill around the copy of the last change ----
  b = await startBrowser();
  ({ page, player } = b);
  await startsCleanly(b, "the page opened after a kill during a copy");
  await player.tap("PreviewUI/btnSetting");
  s = await waitFor(page, "the settings", () => window.fernlock.state().settings);
  check(s.music === "ON", `the change whose copy the kill cut short is lost, nothing before it (sound switch ${s.music})`);
} finally {
  for (const context of open) await context.close().catch(() => {});
  server.close();
}
finish("browser_test");
