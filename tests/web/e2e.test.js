// The game in headless Chromium at phone sizes, played by taps at the screen positions the
// page's test hook reports: loading and drawing, the opening story, an activity that pays, a
// night, a reload over the same save, a second tab, the offline start.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert");
const fs = require("fs");
const path = require("path");
const { execFileSync } = require("child_process");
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

let server, url, browser;

before(async () => {
  assert.ok(fs.existsSync(path.join(SITE, "index.html")), `no site at ${SITE}: run bash scripts/web.sh --build`);
  fs.mkdirSync(SHOTS, { recursive: true });
  server = await serve(SITE);
  url = `http://127.0.0.1:${server.address().port}/`;
  browser = await chromium.launch({ executablePath: chromiumOnPath(), args: FLAGS });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

function phone(size = PHONES.tall) {
  return browser.newContext({ viewport: size, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
}

// A page of the game once its first game frame is drawn; page errors fail the test.
async function openGame(context) {
  const page = await context.newPage();
  page.errors = [];
  page.on("pageerror", (e) => page.errors.push(e.message));
  await page.goto(url);
  await waitReady(page);
  return page;
}

async function waitReady(page) {
  await page.waitForFunction(() => window.dalangTest && window.dalangTest.state().gameFrame === true, null,
                             { timeout: 30000 });
}

const hook = (page, what, arg) => page.evaluate(([w, a]) => window.dalangTest[w](a), [what, arg]);
const text = async (page, p) => (await hook(page, "text", p)).text;
const shown = async (page, p) => (await hook(page, "text", p)).shown;
const pref = async (page, key) => (await hook(page, "pref", key)).value;

// Waits, as a player's eye does, until nothing on the screen moves (a panel rising, a clip).
async function still(page) {
  await page.waitForFunction(() => window.dalangTest.state().animating === false, null, { timeout: 15000 });
}

// A finger on the button's press point, as a player taps it; refused when a player could not.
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

// Waits until the button can be pressed (an animation is still running), then taps it.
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

// What IndexedDB holds, read by the page itself.
function storedSave(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const req = indexedDB.open("dalang", 1);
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
  }));
}

async function playStory(page) {
  const lines = [];
  for (let i = 0; i < 30 && (await shown(page, "ui_cg")); ++i) {
    const line = await text(page, "ui_cg/img_talk0/txt_info");
    if (line && lines[lines.length - 1] !== line) lines.push(line);
    await tap(page, "ui_cg/btn_press");
  }
  return lines;
}

async function shot(page, name) {
  await nextFrame(page);
  await page.screenshot({ path: path.join(SHOTS, name) });
}

function median(v) {
  const s = [...v].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

test("the page loads, draws the opening letterboxed in the game's colour, and times its first frame", async () => {
  const times = [];
  for (let run = 0; run < 5; ++run) {
    const context = await phone();
    const page = await openGame(context);
    times.push((await hook(page, "state")).firstFrameMs);
    if (run === 0) {
      const look = await page.evaluate(() => {
        const c = document.getElementById("game");
        const g = c.getContext("2d");
        const corner = Array.from(g.getImageData(2, 2, 1, 1).data.slice(0, 3));
        const colours = new Set();
        const d = g.getImageData(0, 0, c.width, c.height).data;
        for (let i = 0; i < d.length; i += 4 * 997) colours.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
        return { corner, colours: colours.size, w: c.width, h: c.height };
      });
      assert.deepStrictEqual(look.corner, [0xff, 0xf4, 0xe0], "the letterbox is the game's background colour");
      assert.ok(look.colours > 40, `the canvas shows a picture (${look.colours} colours)`);
      assert.deepStrictEqual([look.w, look.h], [780, 1688], "the canvas has the phone's device pixels");
      assert.strictEqual(await text(page, "ui_cg/img_talk0/txt_info"),
                         "你叫大朗，是一名上有老板下有员工的中层，家里上有老下有小的顶梁柱，你在公司苦苦加班不敢懈怠...");
      assert.deepStrictEqual(page.errors, []);
    }
    await context.close();
  }
  console.log(`first game frame after page load, ms: ${times.map((t) => Math.round(t)).join(" ")}; ` +
              `median ${Math.round(median(times))}`);
  assert.ok(median(times) < 10000);
});

test("a game on one phone: story by taps, an activity pays, a night settles, a reload keeps it", async () => {
  for (const [name, size] of Object.entries(PHONES)) {
    const context = await phone(size);
    const page = await openGame(context);
    await shot(page, `${name}-${size.width}x${size.height}-opening.png`);

    // The opening story, tap by tap, with the click sound made and the music asked for.
    const lines = await playStory(page);
    assert.ok(lines.length >= 5, `the story showed ${lines.length} lines`);
    assert.strictEqual(lines[lines.length - 1], "看了下仅剩的10000元存款，你得想尽办法过活，要不然全家喝西北风...");
    assert.strictEqual(await shown(page, "ui_cg"), false);
    assert.strictEqual(await pref(page, "first_game"), 1);
    assert.strictEqual(await text(page, "txt_money"), "存款: 1万元");
    const state = await hook(page, "state");
    assert.ok(state.sounds.includes("as_btn"), `sounds made: ${state.sounds}`);
    assert.ok(state.sounds.includes("as_game") || state.sounds.includes("as_opening"));
    assert.strictEqual(state.audio, "running");
    await shot(page, `${name}-${size.width}x${size.height}-main.png`);

    // Picking garbage pays: money found at once, or garbage that sells.
    await tap(page, "btn_main1");
    await tap(page, "ui_live/btn_press0");
    let found = 0, garbage = 0;
    for (let i = 0; i < 8 && garbage === 0; ++i) {
      await tapWhenReady(page, "ui_rubbish/ui_content0/#0");
      const picked = await text(page, "ui_rubbish/ui_info0/img_frame/txt_info");
      const cash = picked.match(/^你捡到了(\d+)元钱/);
      if (cash) found += Number(cash[1]);
      else if (/^你捡到了\d+个/.test(picked)) ++garbage;
      else assert.ok(/^体力-\d+$|^结果什么也没捡到$/.test(picked), `picking said: ${picked}`);  // chased, or empty
      await tapWhenReady(page, "ui_rubbish/ui_info0/btn_info0");
    }
    let earned = found;
    if (garbage) {
      await tapWhenReady(page, "ui_rubbish/ui_content0/#1");
      await shot(page, `${name}-${size.width}x${size.height}-rubbish.png`);
      await tapWhenReady(page, "ui_rubbish/ui_info1/btn_info10");
      const sale = await text(page, "ui_ts_info/txt_info");
      const paid = Number((sale.match(/获得收入(\d+)元/) || [])[1]);
      assert.ok(paid > 0, `the sale says: ${sale}`);
      earned += paid;
      await tapWhenReady(page, "ui_ts_info/btn_ts0");
    }
    assert.ok(earned > 0);
    assert.strictEqual(await pref(page, "total_money"), 10000 + earned);
    await tapWhenReady(page, "ui_rubbish/bn_close");
    await tapWhenReady(page, "ui_live/btn_press10");
    // The top bar counts up to the new savings once the result's clip is over.
    await page.waitForFunction((want) => window.dalangTest.text("txt_money").text === want, `存款: 1万${earned}元`,
                               { timeout: 15000 });
    // Each step is in IndexedDB as soon as its transaction is done.
    await page.waitForTimeout(300);
    assert.strictEqual((await storedSave(page)).total_money, 10000 + earned);

    // Sleeping settles the night: the day count rises, the night's costs are paid.
    await tapWhenReady(page, "btn_main0");
    await tapWhenReady(page, "ui_sleep/btn_sleep1");
    assert.strictEqual(await shown(page, "ui_result"), true);
    assert.strictEqual(await pref(page, "game_day_num"), 1);
    const night = [];
    for (let i = 0; i < 40 && (await shown(page, "ui_result")); ++i) {
      await tapWhenReady(page, "ui_result/btn_result");
      night.push(await text(page, "ui_result/txt_info"));
    }
    assert.strictEqual(await shown(page, "ui_result"), false);
    const money = await pref(page, "total_money");
    assert.ok(money < 10000 + earned, `the night cost something: ${money}`);
    const said = night.join(" | ");
    assert.ok(said.includes("扣除了今天家庭生活费") && said.includes("的房贷要还"), `the night said: ${said}`);
    assert.ok(said.endsWith(`你现在的存款为${money}元`), `the night said: ${said}`);
    await shot(page, `${name}-${size.width}x${size.height}-after-night.png`);

    // A reload starts from the stored save: no story again, the same money and day.
    const before = { money: await pref(page, "total_money"), day: await pref(page, "game_day_num"),
                     text: await text(page, "txt_money") };
    await page.reload();
    await waitReady(page);
    assert.strictEqual(await shown(page, "ui_cg"), false);
    assert.deepStrictEqual({ money: await pref(page, "total_money"), day: await pref(page, "game_day_num"),
                             text: await text(page, "txt_money") }, before);
    assert.deepStrictEqual(page.errors, []);
    await context.close();
  }
});

test("on a wide screen the game is letterboxed at the sides and a mouse plays it", async () => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await openGame(context);
  const corner = await page.evaluate(() => {
    const g = document.getElementById("game").getContext("2d");
    return [Array.from(g.getImageData(5, 360, 1, 1).data.slice(0, 3)), Array.from(g.getImageData(1275, 360, 1, 1).data.slice(0, 3))];
  });
  assert.deepStrictEqual(corner, [[0xff, 0xf4, 0xe0], [0xff, 0xf4, 0xe0]]);
  const b = await hook(page, "button", "ui_cg/btn_press");
  assert.ok(b.px > 1280 / 2 - 5 && b.px < 1280 / 2 + 5, `the canvas is centred: ${b.px}`);
  const line = await text(page, "ui_cg/img_talk0/txt_info");
  await page.mouse.click(b.px, b.py);
  assert.strictEqual(await text(page, "ui_cg/img_talk1/txt_info"), "大朗，你的工作完成的不错啊！");
  assert.strictEqual(await text(page, "ui_cg/img_talk1/txt_name"), "老板:");
  assert.ok(line.startsWith("你叫大朗"));
  await shot(page, "wide-1280x720.png");
  await context.close();
});

test("a second tab says the game is open elsewhere, writes nothing, and takes over once the first closes", async () => {
  const context = await phone();
  const first = await openGame(context);
  await playStory(first);
  const second = await context.newPage();
  await second.goto(url);
  await second.waitForSelector("#message:not([hidden])", { timeout: 15000 });
  assert.match(await second.textContent("#message"), /另一个标签页/);
  await shot(second, "second-tab.png");
  assert.notStrictEqual((await second.evaluate(() => window.dalangTest.state())).gameFrame, true);

  // The first tab goes on and keeps writing; the second never started a game.
  await tap(first, "btn_main1");
  await tap(first, "ui_live/btn_press0");
  await tap(first, "ui_rubbish/ui_content0/#0");
  await tap(first, "ui_rubbish/ui_info0/btn_info0");
  await first.waitForTimeout(300);
  const stored = await storedSave(first);
  assert.strictEqual(stored.power_num, await pref(first, "power_num"));
  assert.ok(stored.power_num < 100, `picking used power: ${stored.power_num}`);

  // Closing the first tab hands the save to the second, which plays on from it.
  await first.close({ runBeforeUnload: true });
  await second.waitForFunction(() => window.dalangTest.state().gameFrame === true, null, { timeout: 30000 });
  assert.strictEqual(await second.locator("#message").isHidden(), true);
  assert.strictEqual(await pref(second, "power_num"), stored.power_num);
  assert.deepStrictEqual(await storedSave(second), stored);
  await context.close();
});

test("a write the browser refuses is told once, kept in memory, and stored with the next step", async () => {
  const context = await phone();
  const page = await openGame(context);
  await playStory(page);
  await page.waitForTimeout(300);
  const before = await storedSave(page);
  await page.evaluate(() => {
    window.realPut = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function () { throw new DOMException("no room left", "QuotaExceededError"); };
  });
  await tapWhenReady(page, "btn_main1");
  await tapWhenReady(page, "ui_live/btn_press0");
  await tapWhenReady(page, "ui_rubbish/ui_content0/#0");
  const power = await pref(page, "power_num");
  assert.ok(power < 100, `picking used power: ${power}`);
  assert.match(await text(page, "ui_ts_info2/txt_info"), /进度没能保存：磁盘已满/);
  await page.waitForTimeout(300);
  assert.deepStrictEqual(await storedSave(page), before, "nothing of the refused step landed");

  await page.evaluate(() => { IDBObjectStore.prototype.put = window.realPut; });
  await tapWhenReady(page, "ui_ts_info2/btn_ts_ex0");
  await page.waitForTimeout(300);
  assert.strictEqual((await storedSave(page)).power_num, power);
  await page.reload();
  await waitReady(page);
  assert.strictEqual(await pref(page, "power_num"), power);
  await context.close();
});

test("the site is installable and starts offline from its service worker", async () => {
  const context = await phone();
  const page = await openGame(context);
  const manifest = await page.evaluate(async () => {
    const link = document.querySelector('link[rel="manifest"]');
    const m = await (await fetch(link.href)).json();
    const icons = [];
    for (const icon of m.icons) {
      const img = new Image();
      img.src = icon.src;
      await img.decode();
      icons.push({ sizes: icon.sizes, w: img.naturalWidth, h: img.naturalHeight });
    }
    return { name: m.name, display: m.display, orientation: m.orientation, icons };
  });
  assert.strictEqual(manifest.name, "大朗的日子");
  assert.strictEqual(manifest.display, "standalone");
  assert.strictEqual(manifest.orientation, "portrait");
  for (const size of [192, 512]) {
    assert.ok(manifest.icons.some((i) => i.sizes === `${size}x${size}` && i.w === size && i.h === size),
              `a ${size} px icon: ${JSON.stringify(manifest.icons)}`);
  }
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.reload();  // the worker now controls the page and has cached the site
  await waitReady(page);
  assert.ok(await page.evaluate(() => !!navigator.serviceWorker.controller));
  await context.setOffline(true);
  await page.reload();
  await waitReady(page);
  assert.strictEqual(await shown(page, "ui_cg"), true);
  assert.deepStrictEqual(page.errors, []);
  await context.close();
});
