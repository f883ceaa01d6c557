// What the browser tests share: Chromium from the PATH, a phone-sized page of the game, and a
// player's taps at the screen positions the page's test hook reports.
"use strict";
const { before, after } = require("node:test");
const assert = require("node:assert");
const { execFileSync } = require("child_process");
const fs = require("fs");
const path = require("path");
const { chromium } = require("playwright-core");
const { serve } = require("./serve");

const SITE = process.env.DALANG_SITE || path.resolve(__dirname, "../../build-web/site");
const SHOTS = process.env.DALANG_SHOTS || path.resolve(__dirname, "../../build-web/shots");

const FLAGS = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
               "--disable-component-update", "--disable-sync"];
const PHONES = { small: { width: 360, height: 640 }, tall: { width: 390, height: 844 } };

function chromiumOnPath() {
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim();
    } catch (e) { /* try the next name */ }
  }
  throw new Error("no chromium on PATH (Debian: apt-get install chromium)");
}

function phone(browser, size = PHONES.tall, more = {}) {
  return browser.newContext({ viewport: size, deviceScaleFactor: 2, isMobile: true, hasTouch: true, ...more });
}

async function waitReady(page, timeout = 30000) {
  await page.waitForFunction(() => window.dalangTest && window.dalangTest.running &&
                                   window.dalangTest.state().gameFrame === true, null, { timeout });
}

// A page of the game once its first game frame is drawn; page errors are kept in page.errors.
async function openGame(context, url) {
  const page = await context.newPage();
  page.errors = [];
  page.on("pageerror", (e) => page.errors.push(e.message));
  await page.goto(url);
  await waitReady(page);
  return page;
}

const hook = (page, what, arg) => page.evaluate(([w, a]) => window.dalangTest[w](a), [what, arg]);
const text = async (page, p) => (await hook(page, "text", p)).text;
const shown = async (page, p) => (await hook(page, "text", p)).shown;
const pref = async (page, key) => (await hook(page, "pref", key)).value;

async function still(page) {
  await page.waitForFunction(() => window.dalangTest.state().animating === false, null, { timeout: 15000 });
}

async function tap(page, p) {
  await still(page);
  const b = await hook(page, "button", p);
  assert.ok(!b.error, `${p}: ${b.error}`);
  assert.strictEqual(b.refusal, "", `${p} cannot be pressed: ${b.refusal}`);
  await page.touchscreen.tap(b.px, b.py);
}

async function canTap(page, p) {
  const b = await hook(page, "button", p);
  return !b.error && b.refusal === "";
}

async function tapWhenReady(page, p, timeout = 15000) {
  const until = Date.now() + timeout;
  while (!(await canTap(page, p))) {
    assert.ok(Date.now() < until, `${p} never became pressable`);
    await page.waitForTimeout(100);
  }
  await tap(page, p);
}

async function nextFrame(page) {
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

// What IndexedDB holds, read by the page itself: the save, or the backup of the game an import
// replaced ("dalang-backup").
function storedSave(page, db = "dalang") {
  return page.evaluate((name) => new Promise((resolve, reject) => {
    const req = indexedDB.open(name, 1);
    req.onupgradeneeded = () => req.result.createObjectStore("prefs");
    req.onsuccess = () => {
      const tx = req.result.transaction("prefs", "readonly");
      const keys = tx.objectStore("prefs").getAllKeys();
      const values = tx.objectStore("prefs").getAll();
      tx.oncomplete = () => {
        const out = {};
        keys.result.forEach((k, i) => { out[k] = values.result[i]; });
        req.result.close();
        resolve(out);
      };
    };
    req.onerror = () => reject(req.error);
  }), db);
}

async function playStory(page) {
  for (let i = 0; i < 30 && (await shown(page, "ui_cg")); ++i) await tap(page, "ui_cg/btn_press");
}

async function sleepNight(page) {
  await tapWhenReady(page, "btn_main0");
  await tapWhenReady(page, "ui_sleep/btn_sleep1");
  for (let i = 0; i < 40 && (await shown(page, "ui_result")); ++i) await tapWhenReady(page, "ui_result/btn_result");
  assert.strictEqual(await shown(page, "ui_result"), false);
}

function median(v) {
  const s = [...v].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

module.exports = { FLAGS, PHONES, chromiumOnPath, phone, waitReady, openGame, hook, text, shown, pref, still, tap,
                   canTap, tapWhenReady, nextFrame, storedSave, playStory, sleepNight, median };

// Puts keys into the stored save, as an earlier game would have left them, and reloads over it.
async function reloadWithSave(page, values) {
  await page.evaluate(() => DalangWeb.settled());  // the last steps are in the database
  await page.evaluate((v) => new Promise((resolve, reject) => {
    const req = indexedDB.open("dalang", 1);
    req.onsuccess = () => {
      const tx = req.result.transaction("prefs", "readwrite");
      for (const [k, x] of Object.entries(v)) tx.objectStore("prefs").put(x, k);
      tx.oncomplete = () => { req.result.close(); resolve(); };
      tx.onerror = () => reject(tx.error);
    };
    req.onerror = () => reject(req.error);
  }), values);
  await page.reload();
  await waitReady(page);
}

// Taps a button of the advert's countdown, which covers the game while it plays.
async function tapAdvert(page, name, timeout = 15000) {
  const until = Date.now() + timeout;
  for (;;) {
    const b = (await hook(page, "buttons")).find((x) => x.path === name && x.pressable);
    if (b) {
      await page.touchscreen.tap(b.px, b.py);
      return;
    }
    assert.ok(Date.now() < until, `the advert's ${name} never showed`);
    await page.waitForTimeout(200);
  }
}

module.exports.reloadWithSave = reloadWithSave;
module.exports.tapAdvert = tapAdvert;

// The built site served on a free port and one browser, started before a file's tests and
// stopped after them; `started` receives the site's address and the browser.
function serveSiteAndBrowser(started) {
  let server, browser;
  before(async () => {
    assert.ok(fs.existsSync(path.join(SITE, "index.html")), `no site at ${SITE}: run bash scripts/web.sh --build`);
    fs.mkdirSync(SHOTS, { recursive: true });
    server = await serve(SITE);
    browser = await chromium.launch({ executablePath: chromiumOnPath(), args: FLAGS });
    started({ url: `http://127.0.0.1:${server.address().port}/`, browser });
  });
  after(async () => {
    if (browser) await browser.close();
    if (server) server.close();
  });
}

module.exports.SITE = SITE;
module.exports.SHOTS = SHOTS;
module.exports.serveSiteAndBrowser = serveSiteAndBrowser;
