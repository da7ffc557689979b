// What the browser tests share: Debian's Chromium as a phone (headless, WebGL2 on the CPU), a
// player that touches the real page through the DevTools protocol and reads the game through
// window.fernlock, the tally of checks, the browser's sound watched as a phone gates it, and a
// kill of the whole browser, as a crash or a phone that reclaims its memory would end it.
import { execFileSync } from "node:child_process";
import { mkdirSync, readdirSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join, resolve } from "node:path";

// playwright-core from PACKAGES_FOLDER/node_modules (installed from package-lock.json by run.sh).
export function loadPlaywright(packages) {
  return createRequire(resolve(packages) + "/")("playwright-core");
}

// $FERNLOCK_CHROMIUM, else chromium or chromium-browser on PATH.
export function findChromium() {
  if (process.env.FERNLOCK_CHROMIUM) return process.env.FERNLOCK_CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch {}
  }
  throw new Error("no chromium on PATH (set FERNLOCK_CHROMIUM)");
}

// WebGL2 on the CPU (SwiftShader), and none of the browser's own network traffic: this
// machine's network is closed.
export const chromiumArgs = [
  "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
  "--disable-background-networking", "--disable-component-update", "--disable-sync",
  "--disable-quic", "--no-first-run",
];
export const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

let failures = 0;
export function check(ok, what) {
  console.log(`${ok ? "ok" : "FAILED"}: ${what}`);
  if (!ok) failures++;
  return ok;
}
export const failed = () => failures;

// The arguments every browser test takes (SITE_FOLDER OUT_FOLDER PACKAGES_FOLDER), with
// playwright-core loaded and the output folder made; a missing one exits 2 with the usage line.
export function testArguments(name) {
  const [site, outDir, packages] = process.argv.slice(2);
  if (!site || !outDir || !packages) {
    console.error(`usage: node ${name}.mjs SITE_FOLDER OUT_FOLDER PACKAGES_FOLDER`);
    process.exit(2);
  }
  mkdirSync(outDir, { recursive: true });
  return { site, outDir, packages, chromium: loadPlaywright(packages).chromium };
}

// The end of a browser test: exit 1 with the count of failed checks, else say it passed.
export function finish(name) {
  if (failures) {
    console.error(`${failures} check(s) failed`);
    process.exit(1);
  }
  console.log(`${name.replace("_", " ")} passed`);
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Polls `probe` in the page until it returns something truthy.
export async function waitFor(page, what, probe, arg, seconds = 30) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const v = await page.evaluate(probe, arg).catch(() => null);
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

export const state = (page) => page.evaluate(() => window.fernlock.state());
export const timing = (page) => page.evaluate(() => window.fernlock.timing());
export const screenNames = (s) => (s && s.screens ? s.screens.map((e) => e.name) : []);

// The game past its loading screen, on the home screen or a level's screens.
export async function waitForGame(page, what, seconds = 60) {
  await waitFor(page, what, () => {
    const st = window.fernlock && window.fernlock.state();
    const names = st && st.screens ? st.screens.map((e) => e.name) : [];
    return names.length && !names.includes("LoadUI") && (names.includes("PreviewUI") || names.includes("MainUI"));
  }, null, seconds);
  return state(page);
}

// Everything written is in IndexedDB: no change waits and no copy is under way.
export const waitForSaved = (page, what) => waitFor(page, what, () => !window.fernlock.timing().storagePending, null, 15);

// A finger on the page: touches through the DevTools protocol (trusted input, as a real finger
// gives), each step seen by a frame of the game before the next.
export class Player {
  constructor(page, cdp, outDir) {
    this.page = page;
    this.cdp = cdp;
    this.outDir = outDir;
    this.shots = 0;
  }
  static async on(page, outDir) {
    return new Player(page, await page.context().newCDPSession(page), outDir);
  }
  touch(type, points) {
    return this.cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points.map(([x, y]) => ({ x, y })) });
  }
  // Two animation frames: the game's own frame, which runs on them, has seen what came before.
  frames() {
    return this.page.evaluate(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok))));
  }
  frameCount() {
    return this.page.evaluate(() => window.fernlock.timing().frames);
  }
  // A finger from `from` to `to` in `steps` moves, each seen by a frame of the game, then lifted.
  async stroke(from, to, steps) {
    await this.touch("touchStart", [from]);
    await this.frames();
    for (let i = 1; i <= steps; i++) {
      const f = i / steps;
      await this.touch("touchMove", [[from[0] + (to[0] - from[0]) * f, from[1] + (to[1] - from[1]) * f]]);
      await this.frames();
    }
    await this.touch("touchEnd", []);
    await this.frames();
  }
  // One step of the character: a swipe from the middle of the page.
  swipe([dx, dy]) {
    const centre = [195, 422];
    return this.stroke(centre, [centre[0] + dx * 120, centre[1] + dy * 120], 4);
  }
  // A page position from `probe` once it has come to rest (screens slide and pop in, the camera
  // glides to the board): the same place twice with game frames run in between (a loaded
  // machine may run few).
  async settled(what, probe, arg) {
    let at = null, atFrame = 0;
    for (;;) {
      const now = await waitFor(this.page, what, probe, arg);
      const frame = await this.frameCount();
      const moved = !at || Math.abs(now[0] - at[0]) >= 0.5 || Math.abs(now[1] - at[1]) >= 0.5;
      if (!moved && frame >= atFrame + 3) return now;
      if (moved) [at, atFrame] = [now, frame];
      await sleep(150);
    }
  }
  // A tap on a control, "SCREEN/CHILD/PATH", once it is at rest.
  async tap(target) {
    const at = await this.settled(target, (t) => window.fernlock && window.fernlock.where(t), target);
    await this.stroke(at, at, 0);
    return at;
  }
  // FERNLOCK_WEB_SHOTS=1 keeps a picture of every step, for looking at a failure.
  async snap(name) {
    if (process.env.FERNLOCK_WEB_SHOTS) await this.page.screenshot({ path: join(this.outDir, `step${++this.shots}-${name}.png`) });
  }
}

// An init script (before the page's own): sound gated as a phone's browser gates it, every audio
// context held suspended until the page has had a touch or a key (headless Chromium would start
// it at once), and the pieces of the music stream counted as the browser starts playing them:
// the music is the game's only sound at 44.1 kHz, streamed a quarter second at a time (the
// browser's clip of it has one channel, as the effects do; they are made at 22.05 kHz); the
// effects are counted as they start, and those whose volume is above nothing.
// The gate opens on real input only: the driver's own calls into the page count as a user's
// gesture for the browser (navigator.userActivation), not for this test.
export function soundWatch() {
  const Real = window.AudioContext;
  if (!Real) return;
  window.fernlockTest = { musicPieces: 0, effects: 0, loudEffects: 0 };
  let input = false;
  for (const type of ["touchend", "pointerup", "mousedown", "keydown", "click"])
    window.addEventListener(type, (e) => { if (e.isTrusted) input = true; }, true);
  const touched = () => input;
  class Gated extends Real {
    constructor(options) {
      super(options);
      if (!touched()) super.suspend();
    }
    // Asked too soon, as a browser does: nothing starts, and the promise waits for a later
    // resume that is allowed (a touchstart, for one, is no gesture that allows sound).
    resume() {
      if (touched()) return super.resume();
      return new Promise((ok) => this.addEventListener("statechange", () => { if (this.state === "running") ok(); }));
    }
  }
  window.AudioContext = window.webkitAudioContext = Gated;
  const connect = AudioNode.prototype.connect, start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.connect = function (to, ...rest) {
    this.fernlockTo = to;  // the voice's gain node
    return connect.call(this, to, ...rest);
  };
  AudioBufferSourceNode.prototype.start = function (...args) {
    const t = window.fernlockTest;
    if (this.buffer && this.buffer.sampleRate === 44100) {
      t.musicPieces++;
    } else {
      t.effects++;
      const gain = this.fernlockTo && this.fernlockTo.gain;
      if (gain && gain.value > 0) t.loudEffects++;
    }
    return start.apply(this, args);
  };
}
export const musicPieces = (page) => page.evaluate(() => window.fernlockTest.musicPieces);
export const effectsStarted = (page) => page.evaluate(() => [window.fernlockTest.effects, window.fernlockTest.loudEffects]);

// An init script: once window.fernlockHold.copies is set, a copy of the saves to IndexedDB is
// held open after its first write (a request after each answer keeps its transaction from
// committing), so that a kill lands for certain while a copy is only half made.
export function copyHold() {
  const hold = window.fernlockHold = { copies: false, held: 0 };
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (...args) {
    const request = put.apply(this, args);
    if (hold.copies && !this.transaction.fernlockHeld) {
      this.transaction.fernlockHeld = true;
      hold.held++;
      const store = this;
      (function again() { store.count().onsuccess = again; })();
    }
    return request;
  };
}

// ---- the browser's processes ----

function parentOf(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    return Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
  } catch {
    return -1;
  }
}
function alive(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    return stat.slice(stat.lastIndexOf(")") + 2)[0] !== "Z";
  } catch {
    return false;
  }
}
const allPids = () => readdirSync("/proc").filter((p) => /^\d+$/.test(p)).map(Number);

// The browser this test started on `profile`: the process Playwright launched with it.
export function browserPid(profile) {
  for (const pid of allPids()) {
    if (parentOf(pid) !== process.pid) continue;
    try {
      if (readFileSync(`/proc/${pid}/cmdline`, "utf8").split("\0").includes(`--user-data-dir=${profile}`)) return pid;
    } catch {}
  }
  throw new Error(`no browser of this test runs on ${profile}`);
}

// SIGKILL to the browser and every process under it (renderers, the GPU process, the storage
// service), all at once, as the system kills an app; resolves once none of them is left.
export async function killBrowser(pid) {
  const tree = [pid];
  for (let i = 0; i < tree.length; i++)
    for (const p of allPids()) if (parentOf(p) === tree[i]) tree.push(p);
  // Playwright makes the browser the leader of its own process group.
  try { process.kill(-pid, "SIGKILL"); } catch {}
  for (const p of tree) try { process.kill(p, "SIGKILL"); } catch {}
  const end = Date.now() + 10000;
  while (tree.some(alive)) {
    if (Date.now() > end) throw new Error("the browser's processes outlived SIGKILL");
    await sleep(20);
  }
  return tree.length;
}
