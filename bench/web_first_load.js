// First load of the page in headless Chromium at 390x844 (dpr 2), side by side with the smallest
// emscripten page (bench/web_minimal.c) in the same run: ms to the first game frame, ms to the
// last drawing of the screen (when the first screen is complete: a frame whose pictures come
// later is drawn again), bytes on the wire and memory once it shows; at full speed and with 4x
// CPU throttling (--slow adds 1.6 Mbit/s with 150 ms); each site a fresh context, no service
// worker, runs interleaved, medians printed. --returning times the second load of a player who
// has seen the opening story (the same browser, its caches warm) instead of a first visit.
// Usage: node bench/web_first_load.js SITE [SITE ...] [--runs N] [--slow] [--returning]
// (after bash scripts/web.sh --build)
"use strict";
const fs = require("fs");
const path = require("path");
const web = path.resolve(__dirname, "../tests/web");
const { chromium } = require(require.resolve("playwright-core", { paths: [web] }));
const { serve } = require(path.join(web, "serve"));
const g = require(path.join(web, "game_page"));

const args = process.argv.slice(2);
const runsAt = args.indexOf("--runs");
const runs = runsAt >= 0 ? Number(args.splice(runsAt, 2)[1]) : 5;
const slowAt = args.indexOf("--slow");
const slow = slowAt >= 0 && args.splice(slowAt, 1).length > 0;
const returningAt = args.indexOf("--returning");
const returning = returningAt >= 0 && args.splice(returningAt, 1).length > 0;
const build = path.resolve(__dirname, "../build-web");
const sites = args.length ? args : [path.join(build, "site")];
const minimalSite = path.join(build, "bench-minimal");
const CONDITIONS = { "1x CPU": {}, "4x CPU": { cpu: 4 } };
if (slow) CONDITIONS["1.6 Mbit/s, 150 ms"] = { network: { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 } };
const SETTLE_MS = 2000;  // the screen must stay unchanged this long after its last drawing

// Every drawing call on a canvas notes its time: the last one is when the screen became complete.
function noteDrawing() {
  window.lastDrawMs = 0;
  const P = CanvasRenderingContext2D.prototype;
  for (const name of ["drawImage", "fillText", "fillRect", "stroke", "fill"]) {
    const f = P[name];
    P[name] = function (...a) {
      window.lastDrawMs = performance.now();
      return f.apply(this, a);
    };
  }
}

async function once(browser, url, c, minimal) {
  const context = await g.phone(browser, g.PHONES.tall, { serviceWorkers: "block" });
  await context.addInitScript(noteDrawing);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send("Network.enable");
  if (c.network) await cdp.send("Network.emulateNetworkConditions", c.network);
  if (c.cpu) await cdp.send("Emulation.setCPUThrottlingRate", { rate: c.cpu });
  let bytes = 0;
  cdp.on("Network.loadingFinished", (e) => { bytes += e.encodedDataLength; });
  await page.goto(url);
  if (returning) {
    // A player who has played before: the save says the opening story was seen, and the page
    // loads again in the same browser (its caches warm).
    const first = minimal ? () => window.frameMs > 0 : () => typeof DalangWeb !== "undefined" && DalangWeb.state().firstFrameMs > 0;
    await page.waitForFunction(first, null, { timeout: 120000, polling: 50 });
    if (!minimal) {
      await page.evaluate(() => DalangWeb.settled());
      await page.evaluate(() => new Promise((resolve) => {
        const req = indexedDB.open("dalang", 1);
        req.onsuccess = () => {
          const tx = req.result.transaction("prefs", "readwrite");
          tx.objectStore("prefs").put(1, "first_game");
          tx.oncomplete = () => { req.result.close(); resolve(); };
        };
      }));
    }
    await page.reload();
  }
  const shown = minimal ? () => window.frameMs > 0 : () => typeof DalangWeb !== "undefined" && DalangWeb.state().firstFrameMs > 0;
  await page.waitForFunction(shown, null, { timeout: 120000, polling: 50 });
  const first = await page.evaluate((m) => (m ? window.frameMs : DalangWeb.state().firstFrameMs), minimal);
  const heap = (await cdp.send("Runtime.getHeapUsage")).usedSize;
  const wasm = await page.evaluate(() => (typeof Module !== "undefined" && Module.HEAP8 ? Module.HEAP8.length : 0));
  // Wait until nothing has been drawn for a while.
  for (;;) {
    const quiet = await page.evaluate(() => performance.now() - window.lastDrawMs);
    if (quiet >= SETTLE_MS) break;
    await page.waitForTimeout(SETTLE_MS - quiet + 10);
  }
  const complete = await page.evaluate(() => window.lastDrawMs);
  await context.close();
  return { first, complete, bytes, heap, wasm };
}

const med = (list, key) => g.median(list.map((x) => x[key]));
const mib = (n) => (n / 1048576).toFixed(1);

(async () => {
  for (const s of [minimalSite, ...sites]) {
    if (!fs.existsSync(path.join(s, "index.html"))) throw new Error(`no page at ${s}: run bash scripts/web.sh --build`);
  }
  const servers = [await serve(minimalSite), ...(await Promise.all(sites.map((s) => serve(s))))];
  const names = ["minimal emscripten page", ...sites];
  const browser = await chromium.launch({ executablePath: g.chromiumOnPath(), args: g.FLAGS });
  try {
    for (const [cname, c] of Object.entries(CONDITIONS)) {
      const got = names.map(() => []);
      for (let r = 0; r < runs; ++r) {
        for (let i = 0; i < servers.length; ++i) {
          got[i].push(await once(browser, `http://127.0.0.1:${servers[i].address().port}/`, c, i === 0));
        }
      }
      const ref = med(got[0], "complete");
      for (let i = 0; i < names.length; ++i) {
        const list = got[i];
        console.log(`${cname} | ${names[i]} | first frame ${Math.round(med(list, "first"))} ms | complete ` +
                    `${Math.round(med(list, "complete"))} ms (${list.map((x) => Math.round(x.complete)).join(" ")}) ` +
                    `= ${(med(list, "complete") / ref).toFixed(2)}x the minimal page | ${Math.round(med(list, "bytes") / 1024)} KiB ` +
                    `on the wire | JS heap ${mib(med(list, "heap"))} MiB, wasm memory ${mib(med(list, "wasm"))} MiB`);
      }
    }
  } finally {
    await browser.close();
    for (const s of servers) s.close();
  }
})();
