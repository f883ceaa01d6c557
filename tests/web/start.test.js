// The page's start: the build a browser gets (WebAssembly's own exceptions where it validates
// them, the fallback with JavaScript exceptions where it does not), both playing the same game;
// the first game frame shown whole, its pictures decoded before it; a frame drawn in one call.
"use strict";
const { test } = require("node:test");
const assert = require("node:assert");
const fs = require("fs");
const path = require("path");
const g = require("./game_page");

const { SITE } = g;

let url, browser;
g.serveSiteAndBrowser((site) => ({ url, browser } = site));

// The section ids of a WebAssembly module, in order.
function sectionIds(file) {
  const b = fs.readFileSync(file);
  const ids = [];
  for (let i = 8; i < b.length;) {
    ids.push(b[i++]);
    let size = 0, shift = 0, byte;
    do {
      byte = b[i++];
      size += (byte & 0x7f) * 2 ** shift;
      shift += 7;
    } while (byte & 0x80);
    i += size;
  }
  return ids;
}

test("the two builds throw differently: the first with WebAssembly's exceptions, the fallback through JavaScript", () => {
  const TAGS = 13;  // the section declaring the exceptions a module throws
  assert.ok(sectionIds(path.join(SITE, "game.wasm")).includes(TAGS), "game.wasm declares its exception");
  assert.ok(!sectionIds(path.join(SITE, "game-compat.wasm")).includes(TAGS), "game-compat.wasm declares none");
  // The fallback catches by calling through JavaScript wrappers (invoke_...); the first needs none.
  assert.doesNotMatch(fs.readFileSync(path.join(SITE, "game.js"), "utf8"), /invoke_[a-z]+/);
  assert.match(fs.readFileSync(path.join(SITE, "game-compat.js"), "utf8"), /invoke_[a-z]+/);
});

test("a browser gets the build it can run, and either one plays, refuses a broken save code and sleeps a night", async () => {
  const cases = [
    { name: "WebAssembly exceptions", exceptions: "wasm", code: "game.wasm", other: "game-compat.wasm" },
    { name: "no WebAssembly exceptions", exceptions: "js", code: "game-compat.wasm", other: "game.wasm",
      // A browser that does not know the exception instructions validates no module that uses them.
      init: () => {
        const validate = WebAssembly.validate;
        WebAssembly.validate = (bytes) => {
          const b = new Uint8Array(bytes.buffer || bytes);
          for (let i = 8; i + 1 < b.length; ++i) if (b[i] === 0x06 && b[i + 1] === 0x40) return false;  // try
          return validate(bytes);
        };
      } },
  ];
  for (const c of cases) {
    const context = await g.phone(browser, g.PHONES.tall, { serviceWorkers: "block" });
    if (c.init) await context.addInitScript(c.init);
    const fetched = [];
    context.on("request", (r) => fetched.push(r.url().split("/").pop()));
    const page = await g.openGame(context, url);
    assert.strictEqual((await g.hook(page, "state")).exceptions, c.exceptions, c.name);
    assert.ok(fetched.includes(c.code), `${c.name}: ${c.code} fetched`);
    assert.ok(!fetched.includes(c.other), `${c.name}: ${c.other} not fetched`);
    await g.playStory(page);
    // The save code's reader throws on what is not a save; the game catches it and says so.
    await g.tapWhenReady(page, "btn_main3");
    await g.tapWhenReady(page, "ui_set/img_frame/btn_import");
    await page.fill("#transfer-code", "不是存档");
    await page.tap("#transfer-paste");
    assert.match(await g.text(page, "ui_ts_info/txt_info"), /^导入失败：/, c.name);
    await g.tapWhenReady(page, "ui_ts_info/btn_ts0");
    await g.tapWhenReady(page, "ui_set/img_frame/btn_set0");
    await g.sleepNight(page);
    assert.strictEqual(await g.pref(page, "game_day_num"), 1, c.name);
    // Every frame went to the page in one call: one batch per tree drawn, no advert shown.
    const s = await g.hook(page, "state");
    assert.ok(s.framesDrawn > 20, `${c.name}: ${s.framesDrawn} frames`);
    assert.strictEqual(s.batches, s.framesDrawn, c.name);
    assert.deepStrictEqual(page.errors, [], c.name);
    await context.close();
  }
});

// Keeps the canvas as the first game frame leaves it, before anything can draw over it.
function keepFirstFrame() {
  window.addEventListener("dalang-first-frame", () => {
    const c = document.getElementById("game");
    window.firstFrame = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
  });
}

// How many pixels of the canvas now differ from the first frame, and how many colours it had.
function compareWithFirstFrame() {
  const c = document.getElementById("game");
  const now = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
  const first = window.firstFrame;
  if (first.length !== now.length) return { off: -1, colours: 0 };
  let off = 0;
  const colours = new Set();
  for (let i = 0; i < now.length; i += 4) {
    if (first[i] !== now[i] || first[i + 1] !== now[i + 1] || first[i + 2] !== now[i + 2]) ++off;
    if (i % (4 * 997) === 0) colours.add((first[i] << 16) | (first[i + 1] << 8) | first[i + 2]);
  }
  return { off, colours: colours.size };
}

test("the first game frame is shown whole: it is the screen as it stays, for a new game and a returning player", async () => {
  for (const size of [g.PHONES.tall, g.PHONES.small]) {
    const context = await g.phone(browser, size, { serviceWorkers: "block" });
    await context.addInitScript(keepFirstFrame);
    const page = await g.openGame(context, url);
    for (const who of ["new game", "returning player"]) {
      await page.waitForFunction(() => !!window.firstFrame, null, { timeout: 15000 });
      await g.still(page);
      await page.waitForTimeout(1500);  // every picture the browser was decoding has come in
      const { off, colours } = await page.evaluate(compareWithFirstFrame);
      assert.strictEqual(off, 0, `${who} at ${size.width}x${size.height}: ${off} pixels of the first frame changed`);
      // Something was drawn: not the empty page.
      assert.ok(colours > 20, `${who}: the first frame has ${colours} colours`);
      if (who === "new game") {
        assert.strictEqual(await g.shown(page, "ui_cg"), true);
        await g.playStory(page);
        await g.reloadWithSave(page, {});
        assert.strictEqual(await g.shown(page, "ui_cg"), false);
      }
    }
    assert.deepStrictEqual(page.errors, []);
    await context.close();
  }
});
