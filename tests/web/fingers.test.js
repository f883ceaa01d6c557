// Fingers, not mice, at 360 x 640: every button a player can press on every panel and dialog
// takes a finger's press in a 44 x 44 CSS-pixel square about its middle (shared only with a
// nearer button), a press on a button still goes to it, and a phone held sideways is asked to
// turn upright.
"use strict";
const { test } = require("node:test");
const assert = require("node:assert");
const path = require("path");
const g = require("./game_page");

const { SHOTS } = g;
const FINGER = 44;

let url, browser;
g.serveSiteAndBrowser((site) => ({ url, browser } = site));

// For each button a player can press now: the points of the 44 x 44 square about its press
// point that a finger there does not press it by, unless a nearer button takes them.
function shortReaches(page) {
  return page.evaluate((finger) => {
    const t = window.dalangTest;
    const list = t.buttons().filter((b) => b.pressable);
    const dist = (b, x, y) => Math.hypot(Math.max(b.x - x, 0, x - (b.x + b.w)), Math.max(b.y - y, 0, y - (b.y + b.h)));
    const same = (a, b) => a.path === b.path && Math.abs(a.x - b.x) < 0.5 && Math.abs(a.y - b.y) < 0.5;
    const out = [];
    for (const b of list) {
      const exact = t.press(b.px, b.py);
      if (!same(exact, b)) {
        out.push({ path: b.path, why: `its own press point goes to ${exact.path || "nothing"}` });
        continue;
      }
      const lost = [];
      for (let i = 0; i < 9; ++i) {
        for (let j = 0; j < 9; ++j) {
          const x = b.px - finger / 2 + 0.5 + (i * (finger - 1)) / 8, y = b.py - finger / 2 + 0.5 + (j * (finger - 1)) / 8;
          if (x < 0 || y < 0 || x >= innerWidth || y >= innerHeight) continue;
          const got = t.press(x, y);
          if (same(got, b)) continue;
          const other = got.path ? list.find((o) => same(o, got)) : null;
          if (other && dist(other, x, y) <= dist(b, x, y) + 0.01) continue;
          lost.push(`${Math.round(x)},${Math.round(y)}->${got.path || "nothing"}`);
        }
      }
      if (lost.length) out.push({ path: b.path, size: `${Math.round(b.w)}x${Math.round(b.h)}`, lost: lost.length, some: lost.slice(0, 3) });
    }
    return { buttons: list.length, short: out };
  }, FINGER);
}

// The screens a player reaches from a fresh start: main, each menu and what its entries open,
// the settings and its record, the sleep dialog, a night's result, the money prompt.
async function screens(page) {
  const list = [["main", []], ["sleep", ["btn_main0"]], ["settings", ["btn_main3"]], ["record", ["btn_main3", "ui_set/img_frame/btn_history"]]];
  const main = (await g.hook(page, "buttons")).filter((b) => b.pressable && !b.path.startsWith("btn_main")).map((b) => b.path);
  for (const p of new Set(main)) list.push([p, [p]]);
  for (const menu of ["btn_main1", "btn_main2"]) {
    list.push([menu, [menu]]);
    await g.tapWhenReady(page, menu);
    await g.still(page);
    const entries = (await g.hook(page, "buttons")).filter((b) => b.pressable && /\/btn_press\d+$/.test(b.path)).map((b) => b.path);
    for (const e of new Set(entries)) list.push([e, [menu, e]]);
    await page.evaluate(() => DalangWeb.settled());
    await page.reload();
    await g.waitReady(page);
  }
  return list;
}

test("every button on every panel and dialog takes a finger in a 44 x 44 CSS px square at 360 x 640", async () => {
  const context = await g.phone(browser, g.PHONES.small);
  const page = await g.openGame(context, url);
  await g.playStory(page);
  const failures = [];
  let checked = 0;
  const check = async (name) => {
    await g.still(page);
    const r = await shortReaches(page);
    checked += r.buttons;
    for (const s of r.short) failures.push(`${name}: ${JSON.stringify(s)}`);
  };
  for (const [name, taps] of await screens(page)) {
    await g.reloadWithSave(page, { power_num: 100 });
    for (const p of taps) await g.tapWhenReady(page, p);
    await check(name);
  }
  // The money prompt, over the shop.
  await g.reloadWithSave(page, { total_money: 0 });
  for (const p of ["btn_main2", "ui_computer/btn_press1", "ui_shop/img_frame/ui_layer/viewport/ui_content/btn_work",
                   "ui_shop/ui_info0/img_frame/btn_info1"]) {
    await g.tapWhenReady(page, p);
    if (p.endsWith("btn_work")) await check("shop item");
  }
  await check("money prompt");
  // A night's result, last: a night that has begun goes on after a reload.
  await g.reloadWithSave(page, { total_money: 10000 });
  await g.tapWhenReady(page, "btn_main0");
  await g.tapWhenReady(page, "ui_sleep/btn_sleep1");
  await check("night result");
  console.log(`buttons checked: ${checked}; short of a finger: ${failures.length}`);
  assert.deepStrictEqual(failures, []);
  assert.ok(checked > 60, `buttons checked: ${checked}`);
  await context.close();
});

test("a tap beside a small button presses it, a tap on its neighbour still presses the neighbour", async () => {
  const context = await g.phone(browser, g.PHONES.small);
  const page = await g.openGame(context, url);
  await g.playStory(page);
  await g.tapWhenReady(page, "btn_main3");
  await g.still(page);
  // The text-size buttons stand side by side; each keeps its own drawing, and a finger just below
  // one presses that one.
  const small = await g.hook(page, "button", "ui_set/img_frame/btn_text0");
  const large = await g.hook(page, "button", "ui_set/img_frame/btn_text1");
  const list = await g.hook(page, "buttons");
  const box = list.find((b) => b.path === "ui_set/img_frame/btn_text1");
  assert.ok(box.h < FINGER, `the drawing stays small: ${box.h} px high`);
  // For the eye: each pressable button's drawing (red) and its finger square (blue).
  await page.evaluate(([buttons, finger]) => {
    for (const b of buttons.filter((x) => x.pressable)) {
      for (const [x, y, w, h, colour] of [[b.x, b.y, b.w, b.h, "red"],
                                          [b.px - finger / 2, b.py - finger / 2, finger, finger, "blue"]]) {
        const d = document.createElement("div");
        d.className = "touch-look";
        d.style.cssText = `position:fixed;left:${x}px;top:${y}px;width:${w}px;height:${h}px;` +
                          `outline:1px solid ${colour};pointer-events:none`;
        document.body.appendChild(d);
      }
    }
  }, [list, FINGER]);
  await page.screenshot({ path: path.join(SHOTS, "touch-areas-settings-360x640.png") });
  await page.evaluate(() => document.querySelectorAll(".touch-look").forEach((d) => d.remove()));
  await page.touchscreen.tap(large.px, box.y + box.h + 4);
  await page.waitForFunction(() => window.dalangTest.pref("text_size").value === 1);
  await page.touchscreen.tap(small.px, small.py);
  await page.waitForFunction(() => window.dalangTest.pref("text_size").value === 0);
  await context.close();
});

test("a phone held sideways is asked to turn upright; a computer's wide window is not", async () => {
  const cases = [
    { name: "phone landscape", context: () => g.phone(browser, { width: 844, height: 390 }), asked: true },
    { name: "phone upright", context: () => g.phone(browser, g.PHONES.small), asked: false },
    { name: "desktop wide", context: () => browser.newContext({ viewport: { width: 1280, height: 720 } }), asked: false },
  ];
  for (const c of cases) {
    const context = await c.context();
    const page = await g.openGame(context, url);
    const asked = await page.locator("#portrait").isVisible();
    assert.strictEqual(asked, c.asked, c.name);
    if (asked) {
      assert.match(await page.textContent("#portrait"), /请竖屏/);
      await page.screenshot({ path: path.join(SHOTS, "landscape-844x390.png") });
    }
    await context.close();
  }
});
