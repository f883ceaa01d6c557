// The game in headless Chromium at phone sizes, played by taps at the screen positions the
// page's test hook reports: loading and drawing, the opening story, an activity that pays, a
// night, a reload over the same save, a second tab, the offline start; the days' record, the text
// size and a scrolled list.
"use strict";
const { test } = require("node:test");
const assert = require("node:assert");
const path = require("path");

const g = require("./game_page");
const { SHOTS } = g;
const { PHONES, waitReady, hook, text, shown, pref, still, tap, tapWhenReady, nextFrame,
        storedSave, median } = g;

let url, browser;
g.serveSiteAndBrowser((site) => ({ url, browser } = site));

const phone = (size = PHONES.tall) => g.phone(browser, size);
// A page of the game once its first game frame is drawn; page errors fail the test.
const openGame = (context) => g.openGame(context, url);

async function playStory(page) {
  const lines = [];
  for (let i = 0; i < 30 && (await shown(page, "ui_cg")); ++i) {
    const line = await text(page, "ui_cg/img_talk0/txt_info");
    if (line && lines[lines.length - 1] !== line) lines.push(line);
    await tap(page, "ui_cg/btn_press");
  }
  return lines;
}

// Goes to bed and taps through the night's results until they are gone; returns what they said.
async function sleepNight(page) {
  await tapWhenReady(page, "btn_main0");
  await tapWhenReady(page, "ui_sleep/btn_sleep1");
  assert.strictEqual(await shown(page, "ui_result"), true);
  const said = [];
  for (let i = 0; i < 40 && (await shown(page, "ui_result")); ++i) {
    await tapWhenReady(page, "ui_result/btn_result");
    said.push(await text(page, "ui_result/txt_info"));
  }
  assert.strictEqual(await shown(page, "ui_result"), false);
  return said;
}

// Puts keys into the stored save, as an earlier game would have left them, reloads over it, and
// finds them in the game.
async function reloadWithSave(page, values) {
  await g.reloadWithSave(page, values);
  for (const [k, v] of Object.entries(values)) assert.strictEqual(await pref(page, k), v, `the save's ${k}`);
}

// The days' rows in the stored save, by generation: { gen, rows: { "<gen>.<day>": {s, m} } }.
function storedHistory(save) {
  const rows = {};
  for (const [k, v] of Object.entries(save)) {
    const m = k.match(/^~history\.(\d+)\.(\d+)\.([sm])$/);
    if (!m) continue;
    const row = (rows[`${m[1]}.${m[2]}`] = rows[`${m[1]}.${m[2]}`] || {});
    row[m[3]] = v;
  }
  return { gen: save["~history.gen"] || 0, rows };
}

// How many canvas pixels inside a page box are near a colour: a drawn line shows as many.
function pixelsOf(page, box, rgb) {
  return page.evaluate(([b, c]) => {
    const canvas = document.getElementById("game");
    const dpr = window.devicePixelRatio || 1;
    const d = canvas.getContext("2d").getImageData(b.x * dpr, b.y * dpr, b.w * dpr, b.h * dpr).data;
    let n = 0;
    for (let i = 0; i < d.length; i += 4) {
      if (Math.abs(d[i] - c[0]) + Math.abs(d[i + 1] - c[1]) + Math.abs(d[i + 2] - c[2]) < 40) ++n;
    }
    return n;
  }, [box, rgb]);
}

async function shot(page, name) {
  await nextFrame(page);
  await page.screenshot({ path: path.join(SHOTS, name) });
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
    const night = await sleepNight(page);
    assert.strictEqual(await pref(page, "game_day_num"), 1);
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

const SAVINGS_GREEN = [0x2e, 0x8b, 0x57], MORTGAGE_RED = [0xd9, 0x43, 0x2f];

// The settings' record: its last-day line and how much of each line colour is on the screen.
async function readRecord(page) {
  await tapWhenReady(page, "btn_main3");
  await tapWhenReady(page, "ui_set/img_frame/btn_history");
  await still(page);
  await nextFrame(page);
  const all = { x: 0, y: 0, w: page.viewportSize().width, h: page.viewportSize().height };
  const read = async () => ({
    latest: (await shown(page, "ui_history/img_frame/txt_latest")) ? await text(page, "ui_history/img_frame/txt_latest") : "",
    empty: await shown(page, "ui_history/img_frame/img_plot/txt_empty"),
    green: await pixelsOf(page, all, SAVINGS_GREEN), red: await pixelsOf(page, all, MORTGAGE_RED) });
  // Read once the pictures around the chart have all come in: two looks a moment apart agree.
  let record = await read();
  for (let i = 0; i < 20; ++i) {
    await page.waitForTimeout(150);
    const again = await read();
    if (JSON.stringify(again) === JSON.stringify(record)) break;
    record = again;
  }
  return record;
}

async function closeRecord(page) {
  await tapWhenReady(page, "ui_history/img_frame/btn_close");
  await tapWhenReady(page, "ui_set/img_frame/btn_set0");
}

test("two nights are in the record and in IndexedDB, a reload keeps them, a new game starts it afresh", async () => {
  const context = await phone(PHONES.tall);
  const page = await openGame(context);
  await playStory(page);
  await sleepNight(page);
  // A day's row holds the figures the night found, before its costs.
  const money = await pref(page, "total_money"), loan = await pref(page, "total_loan_num");
  await sleepNight(page);
  assert.strictEqual(await pref(page, "game_day_num"), 2);

  const record = await readRecord(page);
  await shot(page, "history-390x844.png");
  assert.strictEqual(record.empty, false);
  assert.match(record.latest, /^第2天结束时：存款\d.*元，房贷\d.*万.*元$/);
  assert.ok(record.green > 400 && record.red > 400, `both lines are drawn: ${JSON.stringify(record)}`);
  await page.waitForTimeout(300);
  const stored = storedHistory(await storedSave(page));
  assert.deepStrictEqual(Object.keys(stored.rows).sort(), [`${stored.gen}.1`, `${stored.gen}.2`]);
  assert.deepStrictEqual(stored.rows[`${stored.gen}.2`], { s: money, m: loan });
  assert.strictEqual((await hook(page, "pref", `~history.${stored.gen}.2.s`)).saved, false,
                     "the record is not among the game's keys");

  await page.reload();
  await waitReady(page);
  const again = await readRecord(page);
  assert.deepStrictEqual(again, record, "the reload shows the same record");
  await closeRecord(page);

  // Savings of 1 yuan run out in the next night; the ending's restart begins a new game.
  await reloadWithSave(page, { total_money: 1 });
  await tapWhenReady(page, "btn_main0");
  await tapWhenReady(page, "ui_sleep/btn_sleep1");
  for (let i = 0; i < 40 && (await shown(page, "ui_result")); ++i) await tapWhenReady(page, "ui_result/btn_result");
  await tapWhenReady(page, "ui_end/img_end");
  await tapWhenReady(page, "ui_end/btn_close");
  await playStory(page);
  assert.strictEqual(await pref(page, "total_money"), 10000);
  const fresh = await readRecord(page);
  assert.strictEqual(fresh.empty, true);
  assert.strictEqual(fresh.latest, "");
  assert.ok(fresh.green < record.green / 4, `no savings line: ${fresh.green} green pixels, ${record.green} before`);
  await page.waitForTimeout(300);
  const cleared = storedHistory(await storedSave(page));
  assert.strictEqual(cleared.gen, stored.gen + 1);
  assert.deepStrictEqual(Object.keys(cleared.rows).filter((k) => k.startsWith(`${cleared.gen}.`)), []);
  await page.reload();
  await waitReady(page);
  assert.strictEqual((await readRecord(page)).empty, true, "the old record stays gone after a reload");
  assert.deepStrictEqual(page.errors, []);
  await context.close();
});

// The font size each text was last drawn at, read from the canvas's own calls.
async function drawnPx(page, s) {
  await page.evaluate(() => {
    if (window.drawnFonts) return;
    window.drawnFonts = new Map();
    const real = CanvasRenderingContext2D.prototype.fillText;
    CanvasRenderingContext2D.prototype.fillText = function (t, ...rest) {
      window.drawnFonts.set(String(t), { font: this.font, width: this.measureText(t).width });
      return real.call(this, t, ...rest);
    };
  });
  await page.evaluate(() => { window.drawnFonts.clear(); Module._dalang_redraw(); });
  await nextFrame(page);
  return page.evaluate((t) => {
    const f = window.drawnFonts.get(t);
    return f ? { px: parseFloat(f.font), width: f.width } : null;
  }, s);
}

test("the large text size draws the texts larger and survives a reload", async () => {
  const context = await phone(PHONES.tall);
  const page = await openGame(context);
  await playStory(page);
  const standard = await drawnPx(page, "存款: 1万元");
  assert.ok(standard && standard.px > 0, `the savings line is drawn: ${JSON.stringify(standard)}`);
  await tapWhenReady(page, "btn_main3");
  await tapWhenReady(page, "ui_set/img_frame/btn_text1");
  assert.strictEqual(await pref(page, "text_size"), 1);
  await tapWhenReady(page, "ui_set/img_frame/btn_set0");
  await still(page);
  const large = await drawnPx(page, "存款: 1万元");
  await shot(page, "text-large-390x844.png");
  assert.ok(large.px > standard.px * 1.1 && large.width > standard.width * 1.1,
            `larger: ${JSON.stringify(standard)} -> ${JSON.stringify(large)}`);

  await page.reload();
  await waitReady(page);
  assert.strictEqual(await pref(page, "text_size"), 1);
  assert.deepStrictEqual(await drawnPx(page, "存款: 1万元"), large, "the reload draws at the large size");
  console.log(`the savings line: ${standard.px} px, ${Math.round(standard.width)} wide; large ${large.px} px, ` +
              `${Math.round(large.width)} wide (device pixels)`);
  assert.deepStrictEqual(page.errors, []);
  await context.close();
});

// The second-hand list with fourteen things to sell: more rows than its window shows.
const MANY_HELD = Object.fromEntries([0, 1, 2, 3, 4, 5, 6].flatMap((i) => [[`fish_num${i}`, 1], [`catch_num${i}`, 1]]));
const ROWS = "ui_shop/img_frame/ui_layer/viewport/ui_content/btn_work";

async function sellingRows(page) {
  const list = await hook(page, "buttons");
  return list.filter((b) => b.path === ROWS).map((b) => ({ top: b.y, py: b.py }));
}

async function openSelling(page) {
  await reloadWithSave(page, { first_game: 1, ...MANY_HELD });
  await tapWhenReady(page, "btn_main2");
  await tapWhenReady(page, "ui_computer/btn_press2");
  await still(page);
  const rows = await sellingRows(page);
  assert.strictEqual(rows.length, 14, "a row per thing held");
  assert.ok(rows[13].top > page.viewportSize().height, `the last row starts below the screen: ${rows[13].top}`);
  return rows;
}

test("the selling list scrolls under the mouse wheel and under a finger", async () => {
  const cases = [
    { name: "wheel on a desktop page", context: () => browser.newContext({ viewport: { width: 1280, height: 720 }, hasTouch: true }),
      scroll: async (page, at) => { await page.mouse.move(at.x, at.y); await page.mouse.wheel(0, 300); } },
    { name: "finger on a phone", context: () => phone(PHONES.tall),
      scroll: async (page, at) => {
        const cdp = await page.context().newCDPSession(page);
        const touch = (type, y) => cdp.send("Input.dispatchTouchEvent",
                                            { type, touchPoints: type === "touchEnd" ? [] : [{ x: at.x, y }] });
        await touch("touchStart", at.y);
        for (let i = 1; i <= 10; ++i) await touch("touchMove", at.y - 12 * i);
        await touch("touchEnd");
      } },
  ];
  for (const c of cases) {
    const context = await c.context();
    const page = await openGame(context);
    const before = await openSelling(page);
    const at = await hook(page, "button", ROWS);
    await c.scroll(page, { x: at.px, y: at.py });
    await still(page);
    await nextFrame(page);
    const after = await sellingRows(page);
    // Every row moves up by the same amount; a row inside the window in both keeps its press
    // point on itself (one cut by the window's edge is pressed at its visible middle).
    const moved = before.map((r, i) => r.top - after[i].top);
    assert.ok(moved[0] > 50, `${c.name}: the rows moved up: ${moved}`);
    assert.ok(moved.every((d) => Math.abs(d - moved[0]) < 0.5), `${c.name}: together: ${moved}`);
    const inside = before.map((r, i) => i).filter((i) => Math.abs(before[i].py - before[i].top - (after[i].py - after[i].top)) < 0.5 &&
                                                     after[i].top > before[0].top);
    assert.ok(inside.length >= 2, `${c.name}: rows in view before and after: ${inside}; moved ${moved[0]}`);
    for (const i of inside) assert.ok(Math.abs(before[i].py - after[i].py - moved[0]) < 0.5, `${c.name}: row ${i}`);
    console.log(`${c.name}: the selling rows moved ${Math.round(moved[0])} px; rows ${inside} pressed where they went`);
    await shot(page, `selling-scrolled-${c.name.split(" ").pop()}.png`);
    assert.deepStrictEqual(page.errors, []);
    await context.close();
  }
});

// ---- The keyboard and the screen reader's mirror.

const ring = async (page) => (await hook(page, "query", "ring")).label;

// A key as a player presses it, then the screen left to settle.
async function key(page, name) {
  await page.keyboard.press(name);
  await nextFrame(page);
}

// Tab round the screen until the ring is on the button that says this.
async function tabTo(page, label) {
  for (let i = 0; i < 40; ++i) {
    await key(page, "Tab");
    if ((await ring(page)) === label) return;
  }
  assert.fail(`no button says ${label} on this screen (the ring says ${await ring(page)})`);
}

async function enterOn(page, label) {
  await still(page);
  await tabTo(page, label);
  await key(page, "Enter");
  await still(page);
}

// Space through a panel (the opening, a conversation, the night) until it is gone.
async function spaceThrough(page, panel) {
  for (let i = 0; i < 200 && (await shown(page, panel)); ++i) {
    await key(page, "Space");
    await page.waitForTimeout(60);
  }
  assert.strictEqual(await shown(page, panel), false, `${panel} is still open`);
}

test("a new game played with the keyboard only: the opening, fishing, a task, the shop and two nights", async () => {
  const context = await phone();
  // The game's draws from a fixed seed, so the katydids come as they did when this was written.
  await context.addInitScript(() => {
    let s = 20270103;
    Math.random = () => (s = (s * 48271) % 2147483647) / 2147483647;
  });
  const page = await openGame(context);
  await spaceThrough(page, "ui_cg");
  assert.strictEqual(await pref(page, "first_game"), 1);

  await enterOn(page, "生活");
  await enterOn(page, "钓鱼");
  await key(page, "1");
  assert.strictEqual(await ring(page), "购买");
  await key(page, "Enter");
  await key(page, "Enter");
  await key(page, "1");
  await still(page);
  assert.match(await ring(page), /^(收下|确定)$/, "a catch opens on its OK, not the video");
  await key(page, "Enter");
  await shot(page, "keys-ring-dialog.png");
  await key(page, "Escape");
  await still(page);
  assert.strictEqual(await shown(page, "ui_fish"), false);

  // Katydids until the son's task can be finished; the catch is the game's own draw.
  await enterOn(page, "捕虫");
  await key(page, "1");
  await key(page, "Enter");
  await key(page, "Enter");
  await shot(page, "keys-ring-list.png");
  for (let i = 0; i < 10 && !(await shown(page, "img_task/btn_ok")); ++i) {
    await key(page, "1");
    await still(page);
    await key(page, "Enter");
  }
  await key(page, "Escape");
  await still(page);
  await key(page, "Escape");
  await still(page);
  await tabTo(page, "完成");
  await key(page, "Space");
  await spaceThrough(page, "ui_talk");
  assert.strictEqual(await pref(page, "task_index"), 1);

  await enterOn(page, "电脑");
  await enterOn(page, "购物");
  const money = await pref(page, "total_money");
  await key(page, "2");
  await key(page, "Enter");
  await key(page, "Enter");
  assert.ok((await pref(page, "total_money")) < money, "nothing was bought");
  await key(page, "Escape");
  await still(page);
  await key(page, "Escape");
  await still(page);

  for (let night = 0; night < 2; ++night) {
    const day = Math.max(0, await pref(page, "game_day_num"));  // not stored before the first night
    await enterOn(page, "睡觉");
    assert.strictEqual(await ring(page), "睡觉");
    await key(page, "Enter");
    if (night === 0) {
      await still(page);
      await shot(page, "keys-ring-night.png");
    }
    await spaceThrough(page, "ui_result");
    assert.strictEqual(await pref(page, "game_day_num"), day + 1);
  }
  assert.deepStrictEqual(page.errors, []);
  await context.close();
});

test("the opening and a night played through the accessibility tree, the night's charges announced", async () => {
  const context = await phone();
  const page = await openGame(context);
  // Everything the live region says, as a screen reader would read it out.
  await page.evaluate(() => {
    window.heard = [];
    const live = document.getElementById("a11y-live");
    new MutationObserver(() => window.heard.push(live.textContent)).observe(live, { childList: true, subtree: true });
  });
  const screen = page.getByRole("main", { name: "大朗的日子" });
  // A screen reader's activation of a button: a click event on the element itself.
  const activate = async (name) => {
    const b = screen.getByRole("button", { name, exact: true });
    await b.waitFor({ timeout: 15000 });
    await b.dispatchEvent("click");
    await page.waitForTimeout(250);
  };
  await screen.getByRole("button", { name: "点击继续" }).waitFor({ timeout: 15000 });
  const tree = await screen.ariaSnapshot();
  assert.match(tree, /button "点击继续"/, tree);
  for (let i = 0; i < 30 && (await shown(page, "ui_cg")); ++i) await activate("点击继续");
  assert.strictEqual(await shown(page, "ui_cg"), false);

  const main = await screen.ariaSnapshot();
  for (const b of ["生活", "电脑", "睡觉", "设置"]) assert.match(main, new RegExp(`button "${b}"`), main);
  assert.match(main, /存款/, "the money is read as text");
  const day = Math.max(0, await pref(page, "game_day_num"));
  await activate("睡觉");
  const question = await screen.ariaSnapshot();
  assert.match(question, /heading "睡觉"/, question);
  assert.doesNotMatch(question, /button "生活"/, "the main screen under the question is not read");
  await activate("睡觉");
  for (let i = 0; i < 60 && (await shown(page, "ui_result")); ++i) {
    const b = screen.getByRole("button", { name: "继续", exact: true });
    if (await b.count()) await b.dispatchEvent("click");
    await page.waitForTimeout(250);
  }
  assert.strictEqual(await shown(page, "ui_result"), false);
  assert.strictEqual(await pref(page, "game_day_num"), day + 1);
  const heard = (await page.evaluate(() => window.heard)).join("\n");
  assert.match(heard, /房贷/, `the mortgage taken at night was announced:\n${heard}`);
  assert.match(heard, /生活费/, `the living costs were announced:\n${heard}`);
  assert.deepStrictEqual(page.errors, []);
  await context.close();
});
