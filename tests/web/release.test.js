// The page as a release for phones: a new version that arrives and says so, a download that
// fails or stalls and is tried again, the loading screen, messages for a browser that lacks
// something, a quiet page, a save that stays, and what a first load costs on a slow link.
"use strict";
const { test } = require("node:test");
const assert = require("node:assert");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { serve } = require("./serve");
const g = require("./game_page");

const { SITE, SHOTS } = g;
const SLOW = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 };

let url, browser;
g.serveSiteAndBrowser((site) => ({ url, browser } = site));

async function shot(page, name) {
  await page.screenshot({ path: path.join(SHOTS, name) });
}

// A copy of the site to change as a new build would.
function siteCopy() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "dalang-site-"));
  for (const f of fs.readdirSync(SITE)) fs.copyFileSync(path.join(SITE, f), path.join(dir, f));
  return dir;
}

// Writes a file of the copied site as a new build does, without its stale compressed copies.
function rewrite(dir, name, change) {
  const file = path.join(dir, name);
  fs.writeFileSync(file, change(fs.readFileSync(file, "utf8")));
  for (const suffix of [".br", ".gz"]) fs.rmSync(file + suffix, { force: true });
}

test("a new build reaches a player by the second load from a server that lets files be cached, and says so", async () => {
  const dir = siteCopy();
  const legacy = await serve(dir, 0, "127.0.0.1", { legacy: true });
  const at = `http://127.0.0.1:${legacy.address().port}/`;
  try {
    const context = await g.phone(browser);
    const page = await g.openGame(context, at);
    await g.playStory(page);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => !!navigator.serviceWorker.controller);
    const old = (await g.hook(page, "state")).version;
    assert.match(old, /^[0-9a-f]{16}$/);
    const money = await g.pref(page, "total_money");

    const fresh = "0123456789abcdef";
    rewrite(dir, "sw.js", (s) => s.replace(/const VERSION = "[^"]*";/, `const VERSION = "${fresh}";`));
    rewrite(dir, "version.js", (s) => s.replace(/DALANG_VERSION = "[^"]*"/, `DALANG_VERSION = "${fresh}"`));

    // The second load still plays the old version, and tells the player a new one is ready.
    await page.evaluate(() => DalangWeb.settled());  // the story's last step is in the database
    await page.reload();
    await g.waitReady(page);
    assert.strictEqual((await g.hook(page, "state")).version, old);
    assert.strictEqual(await g.shown(page, "ui_cg"), false, "the save played on after the reload");
    await page.waitForSelector("#update:not([hidden])", { timeout: 20000 });
    assert.strictEqual(await page.textContent("#update"), "新版本已准备好，点此更新");
    await shot(page, "update-notice.png");
    await page.tap("#update");
    await page.waitForFunction((v) => self.DALANG_VERSION === v && window.dalangTest.running &&
                                      window.dalangTest.state().gameFrame, fresh, { timeout: 30000 });
    assert.strictEqual(await g.shown(page, "ui_cg"), false, "the save played on");
    assert.strictEqual(await g.pref(page, "total_money"), money);
    assert.strictEqual(await page.locator("#update").isHidden(), true);
    assert.deepStrictEqual(page.errors, []);
    await context.close();
  } finally {
    legacy.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test("a failed download shows a Chinese message after one retry of its own, and 重试 recovers", async () => {
  const cases = [
    { name: "game.wasm reset", file: "**/game.wasm", fail: (route) => route.abort("connectionreset") },
    { name: "game.data 404", file: "**/game.data", fail: (route) => route.fulfill({ status: 404, body: "gone" }) },
  ];
  for (const c of cases) {
    const context = await g.phone(browser, g.PHONES.small, { serviceWorkers: "block" });
    const page = await context.newPage();
    let failures = 0, broken = true;
    await page.route(c.file, (route) => {
      if (!broken) return route.continue();
      ++failures;
      return c.fail(route);
    });
    await page.goto(url);
    await page.waitForSelector("#message:not([hidden])", { timeout: 20000 });
    assert.strictEqual(failures, 2, `${c.name}: tried once more by itself`);
    assert.match(await page.textContent("#message-text"), /没能下载完整/);
    assert.strictEqual(await page.textContent("#retry"), "重试");
    assert.strictEqual(await page.locator("#retry").isVisible(), true);
    if (c.name === "game.wasm reset") await shot(page, "failed-download-360x640.png");
    broken = false;
    await page.tap("#retry");
    await g.waitReady(page);
    assert.strictEqual(await page.locator("#message").isHidden(), true, c.name);
    assert.strictEqual(await g.shown(page, "ui_cg"), true, `${c.name}: the game started`);
    await context.close();
  }
});

test("the loading screen shows the progress of the bytes received before the game's first frame", async () => {
  const context = await g.phone(browser, g.PHONES.small, { serviceWorkers: "block" });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send("Network.enable");
  await cdp.send("Network.emulateNetworkConditions", SLOW);
  await page.goto(url);
  await page.waitForFunction(() => window.dalangTest.loaded && window.dalangTest.loaded.have > 300000, null,
                             { timeout: 30000, polling: 100 });
  const seen = await page.evaluate(() => ({ loading: !document.getElementById("loading").hidden,
                                            text: document.getElementById("progress").textContent,
                                            bar: parseFloat(document.querySelector("#bar div").style.width),
                                            gameFrame: window.dalangTest.running && window.dalangTest.state().gameFrame }));
  await shot(page, "loading-360x640.png");
  assert.strictEqual(seen.loading, true);
  assert.notStrictEqual(seen.gameFrame, true);
  assert.match(seen.text, /^加载中\.\.\. \d+%$/);
  assert.ok(seen.bar > 5 && seen.bar < 100, `the bar is part way: ${seen.bar}%`);
  await g.waitReady(page, 60000);
  assert.strictEqual(await page.locator("#loading").isHidden(), true);
  await context.close();
});

test("a browser without JavaScript, WebAssembly or storage is told so in Chinese", async () => {
  const cases = [
    { name: "no WebAssembly", init: () => { delete window.WebAssembly; }, says: /浏览器太旧了/ },
    { name: "no IndexedDB", init: () => { delete window.indexedDB; }, says: /不让网页保存数据/ },
    { name: "storage refused", says: /不让网页保存数据/,
      init: () => { IDBFactory.prototype.open = function () { throw new DOMException("denied", "SecurityError"); }; } },
  ];
  for (const c of cases) {
    const context = await g.phone(browser, g.PHONES.small, { serviceWorkers: "block" });
    await context.addInitScript(c.init);
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", (e) => errors.push(e.message));
    await page.goto(url);
    await page.waitForSelector("#message:not([hidden])", { timeout: 20000 });
    assert.match(await page.textContent("#message-text"), c.says, c.name);
    assert.ok(!/[A-Za-z]{4,}Error|undefined/.test(await page.textContent("#message-text")), c.name);
    assert.deepStrictEqual(errors, [], c.name);
    await context.close();
  }
  const context = await g.phone(browser, g.PHONES.small, { javaScriptEnabled: false });
  const page = await context.newPage();
  await page.goto(url);
  assert.match(await page.locator("noscript").evaluate((n) => n.textContent), /要打开浏览器的 JavaScript 才能玩/);
  await context.close();
});

test("a still screen asks no animation frames, a hidden page is silent, and the console stays clean", async () => {
  const context = await g.phone(browser);
  const page = await context.newPage();
  const consoleLines = [];
  page.on("console", (m) => consoleLines.push(`${m.type()}: ${m.text()}`));
  await page.goto(url);
  await g.waitReady(page);
  await g.playStory(page);
  await g.tapWhenReady(page, "btn_main2");
  await g.tapWhenReady(page, "ui_computer/btn_press2");
  await g.still(page);
  await page.waitForTimeout(1000);
  const before = await g.hook(page, "state");
  await page.waitForTimeout(2000);
  const after = await g.hook(page, "state");
  assert.strictEqual(after.framesAsked - before.framesAsked, 0, "no animation frame on a still screen");
  assert.ok(after.turns - before.turns <= 10, `a few quiet turns in 2 s: ${after.turns - before.turns}`);
  // A tap moves the screen again.
  await g.tapWhenReady(page, "ui_shop/bn_close");
  assert.ok((await g.hook(page, "state")).framesAsked > after.framesAsked);

  assert.strictEqual((await g.hook(page, "state")).audio, "running");
  const visibility = (state) => page.evaluate((s) => {
    Object.defineProperty(document, "visibilityState", { value: s, configurable: true });
    Object.defineProperty(document, "hidden", { value: s === "hidden", configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
  }, state);
  await visibility("hidden");
  await page.waitForFunction(() => window.dalangTest.state().audio === "suspended");
  await visibility("visible");
  await page.waitForFunction(() => window.dalangTest.state().audio === "running");

  const chatter = consoleLines.filter((l) => !l.startsWith("error"));
  assert.deepStrictEqual(chatter, [], "a release build writes no debug lines");
  await context.close();
});

test("the browser is asked to keep the save after the first night", async () => {
  const context = await g.phone(browser);
  await context.addInitScript(() => {
    window.persistAsked = 0;
    navigator.storage.persist = async () => { ++window.persistAsked; return true; };
    navigator.storage.persisted = async () => false;
  });
  const page = await g.openGame(context, url);
  await g.playStory(page);
  assert.strictEqual(await page.evaluate(() => window.persistAsked), 0, "not before a night");
  await g.sleepNight(page);
  assert.strictEqual(await page.evaluate(() => window.persistAsked), 1);
  await g.sleepNight(page);
  assert.strictEqual(await page.evaluate(() => window.persistAsked), 1, "asked once");
  await context.close();
});

test("site data cleared mid-game: the save is written back whole and a reload plays on", async () => {
  const context = await g.phone(browser);
  const page = await g.openGame(context, url);
  await g.playStory(page);
  await g.sleepNight(page);
  const cdp = await context.newCDPSession(page);
  await cdp.send("Storage.clearDataForOrigin", { origin: url.replace(/\/$/, ""), storageTypes: "indexeddb" });
  await page.waitForFunction(() => window.dalangTest.state().reopened === 1, null, { timeout: 10000 });
  await g.tapWhenReady(page, "btn_main1");
  await g.tapWhenReady(page, "ui_live/btn_press0");
  await g.tapWhenReady(page, "ui_rubbish/ui_content0/#0");
  const power = await g.pref(page, "power_num");
  await page.evaluate(() => DalangWeb.settled());
  const stored = await g.storedSave(page);
  assert.strictEqual(stored.power_num, power, "the step after the clearing is stored");
  assert.strictEqual(stored.first_game, 1, "and the game before it");
  assert.strictEqual(stored.game_day_num, 1);
  assert.strictEqual(await g.shown(page, "ui_ts_info2"), false, "no save failure was shown");
  await page.reload();
  await g.waitReady(page);
  assert.strictEqual(await g.shown(page, "ui_cg"), false, "the game goes on, not a new one");
  assert.strictEqual(await g.pref(page, "game_day_num"), 1);
  assert.strictEqual(await g.pref(page, "power_num"), power);
  assert.deepStrictEqual(page.errors, []);
  await context.close();
});

// One first load in a fresh context under the given conditions: when the first frame was drawn
// (ms from the start of navigation) and the bytes the network carried.
async function firstLoad(at, conditions, readFrame) {
  const context = await g.phone(browser, g.PHONES.small, { serviceWorkers: "block" });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send("Network.enable");
  if (conditions.network) await cdp.send("Network.emulateNetworkConditions", conditions.network);
  if (conditions.cpu) await cdp.send("Emulation.setCPUThrottlingRate", { rate: conditions.cpu });
  let bytes = 0;
  const encodings = {};
  cdp.on("Network.loadingFinished", (e) => { bytes += e.encodedDataLength; });
  cdp.on("Network.responseReceived", (e) => {
    encodings[e.response.url.split("/").pop()] = (e.response.headers["content-encoding"] || e.response.headers["Content-Encoding"] || "");
  });
  await page.goto(at);
  const ms = await readFrame(page);
  await context.close();
  return { ms, bytes, encodings };
}

test("a first load on a fast link, on 1.6 Mbit/s with 150 ms, and on a 4x slower processor, beside a one-frame page", async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "dalang-minimal-"));
  fs.writeFileSync(path.join(dir, "index.html"), '<!doctype html><meta charset="utf-8"><canvas id="c" width="720" height="1280"></canvas>' +
    "<script>requestAnimationFrame(() => { const g = document.getElementById('c').getContext('2d');" +
    "g.fillStyle = '#FFF4E0'; g.fillRect(0, 0, 720, 1280); g.fillStyle = '#000'; g.fillText('大朗', 10, 20);" +
    "window.frameMs = performance.now(); });</script>");
  const minimal = await serve(dir);
  const minimalUrl = `http://127.0.0.1:${minimal.address().port}/`;
  const readGame = async (page) => {
    await g.waitReady(page, 90000);
    return (await page.evaluate(() => DalangWeb.state())).firstFrameMs;
  };
  const readMinimal = async (page) => {
    await page.waitForFunction(() => window.frameMs > 0, null, { timeout: 30000 });
    return page.evaluate(() => window.frameMs);
  };
  const conditions = { "fast link": {}, "1.6 Mbit/s, 150 ms": { network: SLOW }, "4x CPU throttling": { cpu: 4 } };
  const figures = {};
  try {
    for (const [name, c] of Object.entries(conditions)) {
      const game = [], page = [];
      for (let run = 0; run < 3; ++run) {
        game.push(await firstLoad(url, c, readGame));
        page.push(await firstLoad(minimalUrl, c, readMinimal));
      }
      figures[name] = { game: { ms: g.median(game.map((r) => r.ms)), bytes: g.median(game.map((r) => r.bytes)),
                                runs: game.map((r) => Math.round(r.ms)) },
                        minimal: { ms: g.median(page.map((r) => r.ms)), bytes: g.median(page.map((r) => r.bytes)),
                                   runs: page.map((r) => Math.round(r.ms)) } };
      if (name === "fast link") {
        const enc = game[0].encodings;
        for (const f of ["game.wasm", "game.data", "game.js"]) assert.strictEqual(enc[f], "br", `${f} is sent compressed`);
      }
      console.log(`${name}: first game frame ${Math.round(figures[name].game.ms)} ms (runs ${figures[name].game.runs}), ` +
                  `${Math.round(figures[name].game.bytes / 1024)} KiB on the wire; one-frame page ` +
                  `${Math.round(figures[name].minimal.ms)} ms (runs ${figures[name].minimal.runs}), ` +
                  `${Math.round(figures[name].minimal.bytes / 1024)} KiB`);
    }
  } finally {
    minimal.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
  fs.writeFileSync(path.join(SHOTS, "first-load-figures.json"), JSON.stringify(figures, null, 1));
  // What the three files weigh as built, against what the first load carried.
  const built = ["game.js", "game.wasm", "game.data"].reduce((n, f) => n + fs.statSync(path.join(SITE, f)).size, 0);
  assert.ok(figures["fast link"].game.bytes < built / 2, `compressed on the wire: ${figures["fast link"].game.bytes} of ${built}`);
});

test("a video offer plays the stand-in advert on the web: skipped it pays nothing, watched to its end it pays", async () => {
  const context = await g.phone(browser);
  const page = await g.openGame(context, url);
  await g.playStory(page);
  await g.reloadWithSave(page, { total_money: 0 });
  await g.tapWhenReady(page, "btn_main2");
  await g.tapWhenReady(page, "ui_computer/btn_press1");
  await g.tapWhenReady(page, "ui_shop/img_frame/ui_layer/viewport/ui_content/btn_work");
  await g.tapWhenReady(page, "ui_shop/ui_info0/img_frame/btn_info1");
  assert.strictEqual(await g.shown(page, "ui_ts_money"), true, "not enough money: the prompt offers a video");
  assert.strictEqual(await g.text(page, "ui_ts_money/btn_video/txt"), "存款+5000");

  await page.waitForTimeout(2500);  // the stand-in's first video loads a moment after the start
  await g.tapWhenReady(page, "ui_ts_money/btn_video");
  await g.tapAdvert(page, "btn_skip");
  await page.waitForTimeout(300);
  assert.strictEqual(await g.pref(page, "total_money"), 0, "a skip pays nothing");
  assert.strictEqual(await g.shown(page, "ui_ts_info"), false, "and blames nothing");

  await g.tapWhenReady(page, "ui_ts_money/btn_video");
  await page.waitForTimeout(500);
  await page.screenshot({ path: path.join(SHOTS, "advert-390x844.png") });
  await g.tapAdvert(page, "btn_close", 20000);
  await page.waitForFunction(() => window.dalangTest.pref("total_money").value === 5000, null, { timeout: 5000 });
  assert.strictEqual(await g.pref(page, "free_gold_count"), 1);
  assert.deepStrictEqual(page.errors, []);
  await context.close();
});

test("the manifest names the app, shows screenshots, and its maskable icon keeps the picture inside the safe circle", async () => {
  const context = await g.phone(browser);
  const page = await context.newPage();
  await page.goto(url);
  const seen = await page.evaluate(async () => {
    const m = await (await fetch(document.querySelector('link[rel="manifest"]').href)).json();
    const decode = async (src) => {
      const img = new Image();
      img.src = src;
      await img.decode();
      return img;
    };
    const shots = [];
    for (const s of m.screenshots) {
      const img = await decode(s.src);
      shots.push({ sizes: s.sizes, real: `${img.naturalWidth}x${img.naturalHeight}`, form: s.form_factor });
    }
    // The maskable icon: what lies outside the circle a phone keeps must be plain background,
    // and the picture must be inside it.
    const icon = m.icons.find((i) => i.purpose === "maskable");
    const img = await decode(icon.src);
    const c = document.createElement("canvas");
    c.width = img.naturalWidth;
    c.height = img.naturalHeight;
    const g2 = c.getContext("2d");
    g2.drawImage(img, 0, 0);
    const d = g2.getImageData(0, 0, c.width, c.height).data;
    const at = (x, y) => [d[(y * c.width + x) * 4], d[(y * c.width + x) * 4 + 1], d[(y * c.width + x) * 4 + 2]];
    const bg = at(2, 2);
    let outsideOff = 0, insideOff = 0;
    const r = c.width * 0.4;
    for (let y = 0; y < c.height; y += 2) {
      for (let x = 0; x < c.width; x += 2) {
        const p = at(x, y);
        const off = Math.abs(p[0] - bg[0]) + Math.abs(p[1] - bg[1]) + Math.abs(p[2] - bg[2]) > 30;
        const inside = Math.hypot(x - c.width / 2, y - c.height / 2) < r;
        if (off && inside) ++insideOff;
        if (off && !inside) ++outsideOff;
      }
    }
    const plain = await decode(m.icons.find((i) => i.purpose !== "maskable" && i.sizes === icon.sizes).src);
    return { id: m.id, shots, outsideOff, insideOff, maskableSrc: icon.src, sameAsPlain: plain.src === img.src,
             deprecated: !!document.querySelector('meta[name="apple-mobile-web-app-capable"]'),
             modern: !!document.querySelector('meta[name="mobile-web-app-capable"]') };
  });
  assert.strictEqual(seen.id, "./");
  assert.ok(seen.shots.length >= 1);
  for (const s of seen.shots) assert.deepStrictEqual([s.real, s.form], [s.sizes, "narrow"]);
  assert.strictEqual(seen.sameAsPlain, false, "the maskable icon is its own picture");
  assert.strictEqual(seen.outsideOff, 0, "nothing of the picture outside the safe circle");
  assert.ok(seen.insideOff > 5000, `the picture is there: ${seen.insideOff}`);
  assert.deepStrictEqual([seen.deprecated, seen.modern], [false, true]);
  // The manifest and the icons are part of the version: the worker's version hashes them.
  const worker = fs.readFileSync(path.join(SITE, "sw.js"), "utf8");
  for (const f of ["manifest.webmanifest", "icon-maskable-512.png", "icon-192.png"]) assert.ok(worker.includes(`"${f}"`), f);
  await context.close();
});
