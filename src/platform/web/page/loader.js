// Downloads the game's three files (the build this browser runs, game_files.js) with a progress bar from the bytes received, retries a failed
// or stalled download once by itself, then offers 重试; the game starts from the bytes in hand.
"use strict";

const DalangLoader = (() => {
  const SIZES = self.DALANG_FILES || {};  // name -> bytes, written by the build
  const GAME = self.DALANG_GAME;           // this browser's build (game_files.js)
  const NAMES = [GAME.code, GAME.wasm, GAME.data];
  const STALL_MS = 15000;                 // no byte for this long: the download has stalled
  const bar = document.querySelector("#bar div");
  const progress = document.getElementById("progress");
  const loading = document.getElementById("loading");
  const got = new Map();      // name -> the whole file, kept across attempts
  const received = new Map(); // name -> bytes so far in this attempt
  let retriedBySelf = false;
  let compiling = null;       // the code compiled as it streamed in (where the browser can)

  function showProgress() {
    let total = 0, have = 0;
    for (const n of NAMES) {
      const size = SIZES[n] || 0;
      total += size;
      have += got.has(n) ? size : Math.min(size, received.get(n) || 0);
    }
    const part = total ? have / total : 0;
    bar.style.width = (part * 100).toFixed(1) + "%";
    progress.textContent = "加载中... " + Math.floor(part * 100) + "%";
    window.dalangTest.loaded = { have, total };
  }

  // One file, read as it arrives; rejects with the file's name on an error, a 404 or a stall.
  async function fetchOne(name) {
    const abort = new AbortController();
    let last = Date.now();
    const watch = setInterval(() => { if (Date.now() - last > STALL_MS) abort.abort(); }, 1000);
    try {
      const response = await fetch(name, { signal: abort.signal });
      if (!response.ok) throw new Error(name + ": HTTP " + response.status);
      let body = response.body;
      if (name === GAME.wasm && WebAssembly.compileStreaming && body.tee) {
        // The browser compiles the code while it arrives, as it would from a plain fetch.
        const [counted, compiled] = body.tee();
        body = counted;
        const wasm = new Response(compiled, { headers: { "Content-Type": "application/wasm" } });
        compiling = WebAssembly.compileStreaming(wasm);
        compiling.catch(() => {});  // a broken download is reported by the counted half
      }
      const reader = body.getReader();
      const parts = [];
      let length = 0;
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        parts.push(value);
        length += value.length;
        last = Date.now();
        received.set(name, length);
        showProgress();
      }
      if (SIZES[name] && length !== SIZES[name]) throw new Error(name + ": " + length + " of " + SIZES[name] + " bytes");
      const whole = new Uint8Array(length);
      let at = 0;
      for (const p of parts) {
        whole.set(p, at);
        at += p.length;
      }
      got.set(name, whole);
    } catch (e) {
      received.delete(name);
      throw new Error(abort.signal.aborted ? name + ": no data for " + STALL_MS / 1000 + " s" : (e.message || String(e)));
    } finally {
      clearInterval(watch);
    }
  }

  // Instantiates the module compiled while it streamed in, else compiles the bytes now.
  function instantiate(imports, done) {
    const bytes = got.get(GAME.wasm);
    const fromBytes = () => WebAssembly.instantiate(bytes, imports).then((r) => done(r.instance, r.module));
    (compiling || Promise.reject(new Error("not streamed")))
      .then((module) => WebAssembly.instantiate(module, imports).then((instance) => done(instance, module)))
      .catch(fromBytes)
      .catch((e) => DalangWeb.broke("the game's code cannot start: " + (e && e.message || e)));
    return {};
  }

  function run() {
    const data = got.get(GAME.data).buffer;
    Module.instantiateWasm = instantiate;
    Module.getPreloadedPackage = () => data;
    const script = document.createElement("script");
    script.src = URL.createObjectURL(new Blob([got.get(GAME.code)], { type: "text/javascript" }));
    document.body.appendChild(script);
  }

  async function attempt() {
    received.clear();
    showProgress();
    try {
      await Promise.all(NAMES.filter((n) => !got.has(n)).map(fetchOne));
    } catch (e) {
      console.warn("dalang: download failed: " + e.message);
      if (!retriedBySelf) {
        retriedBySelf = true;
        setTimeout(attempt, 1000);
      } else {
        DalangWeb.offerRetry("游戏没能下载完整，可能是网络断了一下。\n请点“重试”再下载一次。", () => {
          loading.hidden = false;
          attempt();
        });
        loading.hidden = true;
      }
      return;
    }
    run();
  }

  // What the browser lacks, in words a player can act on.
  function missing() {
    if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
      return "这个浏览器太旧了，运行不了大朗的日子。\n请换用新版的 Chrome、Edge、Firefox 或 Safari 再打开。";
    }
    if (!window.indexedDB) {
      return "这个浏览器不让网页保存数据，游戏进度存不下来。\n" +
             "如果开着无痕（隐私）模式，请换成普通窗口；也可以在设置里允许网站保存数据。";
    }
    return "";
  }

  const lack = missing();
  if (lack) {
    loading.hidden = true;
    DalangWeb.fatal(lack);
  } else {
    attempt();
  }

  return { hide: () => { loading.hidden = true; } };
})();
