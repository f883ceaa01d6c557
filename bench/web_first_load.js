// First load of the page in headless Chromium, side by side with a page that draws one canvas
// frame, in the same run: ms to the first game frame and bytes on the wire, on a fast link, on
// 1.6 Mbit/s with 150 ms, and with 4x CPU throttling; each site a fresh context, no service
// worker, runs interleaved, medians printed.
// Usage: node bench/web_first_load.js SITE [SITE ...] [--runs N]   (after bash scripts/web.sh --build)
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const web = path.resolve(__dirname, "../tests/web");
const { chromium } = require(require.resolve("playwright-core", { paths: [web] }));
const { serve } = require(path.join(web, "serve"));
const g = require(path.join(web, "game_page"));

const args = process.argv.slice(2);
const runsAt = args.indexOf("--runs");
const runs = runsAt >= 0 ? Number(args.splice(runsAt, 2)[1]) : 5;
const sites = args.length ? args : [path.resolve(__dirname, "../build-web/site")];
const CONDITIONS = {
  "fast link": {},
  "1.6 Mbit/s, 150 ms": { network: { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 } },
  "4x CPU": { cpu: 4 },
};

async function once(browser, url, c, minimal) {
  const context = await g.phone(browser, g.PHONES.small, { serviceWorkers: "block" });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send("Network.enable");
  if (c.network) await cdp.send("Network.emulateNetworkConditions", c.network);
  if (c.cpu) await cdp.send("Emulation.setCPUThrottlingRate", { rate: c.cpu });
  let bytes = 0;
  cdp.on("Network.loadingFinished", (e) => { bytes += e.encodedDataLength; });
  await page.goto(url);
  let ms;
  if (minimal) {
    await page.waitForFunction(() => window.frameMs > 0, null, { timeout: 60000 });
    ms = await page.evaluate(() => window.frameMs);
  } else {
    await page.waitForFunction(() => typeof DalangWeb !== "undefined" && DalangWeb.state().firstFrameMs > 0, null, { timeout: 120000, polling: 50 });
    ms = await page.evaluate(() => DalangWeb.state().firstFrameMs);
  }
  await context.close();
  return { ms, bytes };
}

(async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "dalang-minimal-"));
  fs.writeFileSync(path.join(dir, "index.html"), '<!doctype html><meta charset="utf-8"><canvas id="c" width="720" height="1280"></canvas>' +
    "<script>requestAnimationFrame(() => { const g = document.getElementById('c').getContext('2d');" +
    "g.fillStyle = '#FFF4E0'; g.fillRect(0, 0, 720, 1280); g.fillText('大朗', 10, 20); window.frameMs = performance.now(); });</script>");
  const servers = [await serve(dir), ...(await Promise.all(sites.map((s) => serve(s))))];
  const names = ["one-frame page", ...sites];
  const browser = await chromium.launch({ executablePath: g.chromiumOnPath(), args: g.FLAGS });
  try {
    for (const [cname, c] of Object.entries(CONDITIONS)) {
      const got = names.map(() => []);
      for (let r = 0; r < runs; ++r) {
        for (let i = 0; i < servers.length; ++i) {
          got[i].push(await once(browser, `http://127.0.0.1:${servers[i].address().port}/`, c, i === 0));
        }
      }
      for (let i = 0; i < names.length; ++i) {
        const ms = got[i].map((x) => x.ms), kib = got[i].map((x) => x.bytes / 1024);
        console.log(`${cname} | ${names[i]} | first frame median ${Math.round(g.median(ms))} ms ` +
                    `(${ms.map(Math.round).join(" ")}) | ${Math.round(g.median(kib))} KiB on the wire`);
      }
    }
  } finally {
    await browser.close();
    for (const s of servers) s.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
})();
