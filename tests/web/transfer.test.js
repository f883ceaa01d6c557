// Moving a game between the page and the window: 导出存档 on the page downloads the portable
// file and shows its code, the window's --import-save takes the file and its --export-save
// gives the same file back, and 导入存档 on another phone shows the file's day and savings,
// replaces the game on yes after backing up the old one, and refuses what is not a save.
"use strict";
const { test } = require("node:test");
const assert = require("node:assert");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { execFileSync } = require("child_process");
const g = require("./game_page");

const { SHOTS } = g;
const WINDOW = process.env.DALANG_BIN || path.resolve(__dirname, "../../build/dalang");

let url, browser;
g.serveSiteAndBrowser((site) => ({ url, browser } = site));

// The key lines of a portable file, as an object.
function keysOf(file) {
  const out = {};
  for (const line of file.split("\n")) {
    const m = line.match(/^([A-Za-z0-9_]+)=(-?\d+)$/);
    if (m) out[m[1]] = Number(m[2]);
  }
  return out;
}

test("a game exported on the page plays on in the window, and the window's export imports back on another phone", {
  skip: fs.existsSync(WINDOW) ? false : `no window build at ${WINDOW} (cmake --build build)`,
}, async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "dalang-transfer-"));
  try {
    // A game on the first phone: the story, a night.
    const first = await g.phone(browser);
    const page = await g.openGame(first, url);
    await g.playStory(page);
    await g.sleepNight(page);
    await g.tapWhenReady(page, "btn_main3");
    const downloading = page.waitForEvent("download");
    await g.tapWhenReady(page, "ui_set/img_frame/btn_export");
    const download = await downloading;
    assert.strictEqual(download.suggestedFilename(), "大朗的日子-第1天.dalang");
    const exported = path.join(dir, "page.dalang");
    await download.saveAs(exported);
    const file = fs.readFileSync(exported, "utf8");
    assert.match(file, /^dalang-save 1\n/);
    assert.ok(file.length < 8192, `one small file: ${file.length} bytes`);
    await page.waitForSelector("#transfer:not([hidden])");
    const code = await page.inputValue("#transfer-code");
    assert.strictEqual(Buffer.from(code.replace(/^DALANG1-/, ""), "base64url").toString("utf8"), file,
                       "the code is the file");
    await page.screenshot({ path: path.join(SHOTS, "export-390x844.png") });
    assert.match(await page.textContent("#transfer-text"), /已经下载/, "the tap that opened it copied nothing");
    const game = { money: await g.pref(page, "total_money"), day: await g.pref(page, "game_day_num"),
                   loan: await g.pref(page, "total_loan_num") };
    assert.deepStrictEqual({ money: keysOf(file).total_money, day: keysOf(file).game_day_num, loan: keysOf(file).total_loan_num },
                           game);
    await first.close();

    // The window takes it, and gives back the same file.
    const save = path.join(dir, "window");
    execFileSync(WINDOW, ["--save", save, "--import-save", exported]);
    const back = path.join(dir, "window.dalang");
    execFileSync(WINDOW, ["--save", save, "--export-save", back]);
    assert.strictEqual(fs.readFileSync(back, "utf8"), file, "the same game, key for key and day for day");

    // Another phone with a game of its own imports it.
    const second = await g.phone(browser);
    const other = await g.openGame(second, url);
    await g.playStory(other);
    await g.tapWhenReady(other, "btn_main1");
    await g.tapWhenReady(other, "ui_live/btn_press0");
    await g.tapWhenReady(other, "ui_rubbish/ui_content0/#0");
    await g.tapWhenReady(other, "ui_rubbish/ui_info0/btn_info0");
    await g.tapWhenReady(other, "ui_rubbish/bn_close");
    await g.tapWhenReady(other, "ui_live/btn_press10");
    const own = await g.pref(other, "power_num");
    // Something that is not a save is refused, saying so.
    await g.tapWhenReady(other, "btn_main3");
    await g.tapWhenReady(other, "ui_set/img_frame/btn_import");
    await other.fill("#transfer-code", "你好，这是我的存档");
    await other.tap("#transfer-paste");
    assert.match(await g.text(other, "ui_ts_info/txt_info"), /^导入失败：/);
    await g.tapWhenReady(other, "ui_ts_info/btn_ts0");
    // The file: its day and savings, asked about; no keeps this game, yes replaces it.
    await g.tapWhenReady(other, "ui_set/img_frame/btn_import");
    await other.setInputFiles("#transfer-file", back);
    await other.waitForFunction(() => window.dalangTest.text("ui_confirm").shown === true);
    const money = (await g.hook(other, "text", "ui_confirm/img_frame/txt_info")).text;
    assert.ok(money.startsWith(`导入的存档：第${game.day}天，存款`), money);
    await other.screenshot({ path: path.join(SHOTS, "import-question-390x844.png") });
    await g.tapWhenReady(other, "ui_confirm/img_frame/btn_no");
    assert.strictEqual(await g.pref(other, "power_num"), own);
    await g.tapWhenReady(other, "btn_main3");
    await g.tapWhenReady(other, "ui_set/img_frame/btn_import");
    await other.fill("#transfer-code", code);
    await other.tap("#transfer-paste");
    await g.tapWhenReady(other, "ui_confirm/img_frame/btn_yes");
    await other.waitForEvent("load");
    await g.waitReady(other);
    assert.deepStrictEqual({ money: await g.pref(other, "total_money"), day: await g.pref(other, "game_day_num"),
                             loan: await g.pref(other, "total_loan_num") }, game);
    assert.strictEqual(await g.shown(other, "ui_cg"), false);
    const kept = await g.storedSave(other, "dalang-backup");
    assert.strictEqual(kept.power_num, own, "the replaced game is in the backup");
    assert.deepStrictEqual(other.errors, []);
    await second.close();
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
