// The page around the game: the canvas, the save in IndexedDB, one tab at a time, the pointer,
// WebAudio, and a small hook through which tests read the screen.
"use strict";

const DalangWeb = (() => {
  const canvas = document.getElementById("game");
  const ctx = canvas.getContext("2d", { alpha: false });
  const message = document.getElementById("message");
  ctx.fillStyle = "#FFF4E0";  // the game's background until its first frame
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  const FONT = '"Noto Sans CJK SC", "Source Han Sans SC", "PingFang SC", "Hiragino Sans GB", ' +
               '"Microsoft YaHei", "WenQuanYi Micro Hei", "Droid Sans Fallback", sans-serif';
  const LOCK = "dalang-save";
  const log = { errors: [], lines: [] };
  let firstFrameMs = -1;
  let running = false;

  function show(text) {
    message.textContent = text;
    message.hidden = false;
  }

  // --- the save: every key in one object store, read whole before the game starts

  const saved = new Map();  // what the game has written, as the database will hold it
  let db = null;
  let failed = null;        // a batch whose transaction failed, written again with the next one
  let failure = "";         // why, told to the game at its next write

  function openSave() {
    return new Promise((resolve, reject) => {
      const req = indexedDB.open("dalang", 1);
      req.onupgradeneeded = () => req.result.createObjectStore("prefs");
      req.onsuccess = () => resolve(req.result);
      req.onerror = () => reject(req.error);
      req.onblocked = () => reject(new Error("the save is held by an older page"));
    });
  }

  function readAll(database) {
    return new Promise((resolve, reject) => {
      const tx = database.transaction("prefs", "readonly");
      const store = tx.objectStore("prefs");
      const keys = store.getAllKeys();
      const values = store.getAll();
      tx.oncomplete = () => {
        keys.result.forEach((k, i) => saved.set(String(k), values.result[i]));
        resolve();
      };
      tx.onerror = () => reject(tx.error);
    });
  }

  function parseBatch(text) {
    const out = new Map();
    for (const line of text.split("\n")) {
      const eq = line.lastIndexOf("=");
      if (eq > 0) out.set(line.slice(0, eq), Number(line.slice(eq + 1)));
    }
    return out;
  }

  // One step's batch in one transaction; a kill leaves the save before or after it.
  function saveWrite(text) {
    const batch = parseBatch(text);
    for (const [k, v] of batch) saved.set(k, v);
    if (failed) {
      for (const [k, v] of failed) if (!batch.has(k)) batch.set(k, v);
      failed = null;
    }
    const told = failure;
    failure = "";
    let tx;
    try {
      tx = db.transaction("prefs", "readwrite", { durability: "strict" });
      const store = tx.objectStore("prefs");
      for (const [k, v] of batch) store.put(v, k);
    } catch (e) {
      // Nothing of a batch that could not be queued whole may land.
      try { if (tx) tx.abort(); } catch (err) { /* already over */ }
      failed = batch;
      return told || String(e.name || e) + ": " + String(e.message || "");
    }
    const lost = () => {
      failed = failed || new Map();
      for (const [k, v] of batch) if (!failed.has(k)) failed.set(k, v);
      const e = tx.error;
      failure = e ? e.name + ": " + e.message : "the transaction was aborted";
    };
    tx.onerror = lost;
    tx.onabort = lost;
    return told;
  }

  function saveText() {
    let out = "";
    for (const [k, v] of saved) out += k + "=" + v + "\n";
    return out;
  }

  // --- one tab at a time: the first holds the lock; a second one says so and never writes

  const OTHER_TAB = "大朗的日子已经在另一个标签页里打开了。\n为了不弄坏存档，这里不会保存任何东西。\n" +
                    "请回到那个标签页；关掉它以后，这里会自动接着玩。";

  function holdLock() {
    return new Promise((resolve) => {
      if (!navigator.locks) {
        resolve(true);  // no lock service (an old browser): nothing to share the save with safely
        return;
      }
      navigator.locks.request(LOCK, { ifAvailable: true }, (lock) => {
        if (!lock) {
          resolve(false);
          return undefined;
        }
        resolve(true);
        return new Promise(() => {});  // held until the page goes away
      });
    });
  }

  function waitForOtherTab() {
    show(OTHER_TAB);
    // When the other tab closes, the lock comes here: start afresh with its last save.
    navigator.locks.request(LOCK, () => location.reload());
  }

  const ready = (async () => {
    if (!(await holdLock())) {
      waitForOtherTab();
      return new Promise(() => {});  // never starts
    }
    db = await openSave();
    await readAll(db);
  })();

  // --- drawing

  const sprites = new Map();
  let fontPx = 0;
  const metrics = new Map();

  function begin(w, h, r, g, b) {
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
    }
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.filter = "none";
    ctx.globalAlpha = 1;
    ctx.fillStyle = `rgb(${r},${g},${b})`;
    ctx.fillRect(0, 0, w, h);
    fontPx = 0;
  }

  function clip(x, y, w, h) {
    ctx.save();
    ctx.beginPath();
    ctx.rect(x, y, w, h);
    ctx.clip();
    fontPx = 0;
  }

  function unclip() {
    ctx.restore();
    fontPx = 0;
  }

  function line(xy, width, r, g, b, a) {
    ctx.strokeStyle = `rgba(${r},${g},${b},${a / 255})`;
    ctx.lineWidth = width;
    ctx.lineJoin = "round";
    ctx.beginPath();
    ctx.moveTo(xy[0], xy[1]);
    for (let i = 2; i + 1 < xy.length; i += 2) ctx.lineTo(xy[i], xy[i + 1]);
    ctx.stroke();
  }

  function fill(x, y, w, h, r, g, b, a) {
    ctx.fillStyle = `rgba(${r},${g},${b},${a / 255})`;
    ctx.fillRect(x, y, w, h);
  }

  function picture(name) {
    let s = sprites.get(name);
    if (s) return s;
    const file = "/data/sprites/" + name + ".svg";
    s = { image: null, loaded: false, missing: false };
    sprites.set(name, s);
    if (!FS.analyzePath(file).exists) {
      s.missing = true;
      return s;
    }
    const url = URL.createObjectURL(new Blob([FS.readFile(file)], { type: "image/svg+xml" }));
    s.image = new Image();
    s.image.onload = () => {
      s.loaded = true;
      Module._dalang_redraw();
    };
    s.image.onerror = () => {
      s.missing = true;
      Module._dalang_redraw();
    };
    s.image.src = url;
    return s;
  }

  // A picture that cannot be had shows as a plain rounded box, as on the desktop.
  function box(x, y, w, h) {
    const r = Math.min(w, h) * 0.15;
    ctx.beginPath();
    ctx.roundRect ? ctx.roundRect(x, y, w, h, r) : ctx.rect(x, y, w, h);
    ctx.fillStyle = "rgb(232,201,160)";
    ctx.fill();
    ctx.lineWidth = Math.max(1, Math.min(w, h) * 0.04);
    ctx.strokeStyle = "rgb(176,132,88)";
    ctx.stroke();
  }

  function sprite(name, x, y, w, h, part, dark, grey) {
    const s = picture(name);
    if (s.missing) {
      box(x, y, w * part, h);
      return false;
    }
    if (!s.loaded) return true;  // drawn again once the browser has it
    const filters = [];
    if (grey) filters.push("grayscale(1)");
    if (dark) filters.push("brightness(0.69)");
    ctx.filter = filters.length ? filters.join(" ") : "none";
    const img = s.image;
    if (part >= 1) {
      ctx.drawImage(img, x, y, w, h);
    } else {
      ctx.drawImage(img, 0, 0, img.naturalWidth * part, img.naturalHeight, x, y, Math.round(w * part), h);
    }
    ctx.filter = "none";
    return true;
  }

  function font(px) {
    if (px === fontPx) return;
    ctx.font = px + "px " + FONT;
    fontPx = px;
  }

  function metricsOf(px) {
    let m = metrics.get(px);
    if (!m) {
      font(px);
      const t = ctx.measureText("国Ag");
      const ascent = Math.ceil(t.fontBoundingBoxAscent || px * 0.88);
      const descent = Math.ceil(t.fontBoundingBoxDescent || px * 0.24);
      m = { ascent, height: ascent + descent };
      metrics.set(px, m);
    }
    return m;
  }

  function text(s, x, y, r, g, b, a) {
    const m = metricsOf(fontPx);
    ctx.fillStyle = `rgba(${r},${g},${b},${a / 255})`;
    ctx.textBaseline = "alphabetic";
    ctx.fillText(s, x, y + m.ascent);
  }

  function measure(s) {
    return Math.ceil(ctx.measureText(s).width);
  }

  // --- sound: the game's own samples, played by WebAudio once the player has touched the page

  const AudioCtx = window.AudioContext || window.webkitAudioContext;
  const audio = AudioCtx ? new AudioCtx() : null;
  const buffers = new Map();
  const voices = new Map();  // name -> playing sources

  function soundLoad(name, samples, rate) {
    if (!audio) return;
    const buffer = audio.createBuffer(1, samples.length, rate);
    const data = buffer.getChannelData(0);
    for (let i = 0; i < samples.length; ++i) data[i] = samples[i] / 32768;
    buffers.set(name, buffer);
  }

  function soundPlay(name, loop) {
    const buffer = buffers.get(name);
    if (!audio || !buffer) return;
    const playing = voices.get(name) || [];
    if (loop && playing.length) return;  // music goes on
    const src = audio.createBufferSource();
    src.buffer = buffer;
    src.loop = loop;
    src.connect(audio.destination);
    src.onended = () => {
      const list = voices.get(name) || [];
      voices.set(name, list.filter((v) => v !== src));
    };
    playing.push(src);
    voices.set(name, playing);
    src.start();
  }

  function soundStop(name) {
    for (const src of voices.get(name) || []) {
      try { src.stop(); } catch (e) { /* already ended */ }
    }
    voices.delete(name);
  }

  function wakeSound() {
    if (audio && audio.state === "suspended") audio.resume();
  }

  // --- the page's size and the pointer, in device pixels

  function fit() {
    const dpr = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(canvas.clientWidth * dpr));
    const h = Math.max(1, Math.round(canvas.clientHeight * dpr));
    if (running) Module._dalang_resize(w, h);
  }

  function at(e) {
    const r = canvas.getBoundingClientRect();
    const dpr = window.devicePixelRatio || 1;
    return [(e.clientX - r.left) * dpr, (e.clientY - r.top) * dpr];
  }

  function listen() {
    const send = (phase) => (e) => {
      if (!e.isPrimary) return;
      e.preventDefault();
      if (phase === 0) {
        wakeSound();
        try { canvas.setPointerCapture(e.pointerId); } catch (err) { /* not capturable */ }
      }
      const [x, y] = at(e);
      Module._dalang_pointer(phase, x, y);
    };
    canvas.addEventListener("pointerdown", send(0));
    canvas.addEventListener("pointermove", send(1));
    canvas.addEventListener("pointerup", send(2));
    canvas.addEventListener("pointercancel", send(3));
    canvas.addEventListener("contextmenu", (e) => e.preventDefault());
    canvas.addEventListener("wheel", (e) => {
      e.preventDefault();
      const [x, y] = at(e);
      Module._dalang_wheel(x, y, -e.deltaY / 100);
    }, { passive: false });
    window.addEventListener("resize", fit);
    // Leaving the page stores what the last step left.
    document.addEventListener("visibilitychange", () => {
      if (document.visibilityState === "hidden") Module._dalang_flush();
    });
    window.addEventListener("pagehide", () => Module._dalang_flush());
  }

  function started() {
    running = true;
    window.dalangTest.running = true;
    listen();
    fit();
  }

  function firstGameFrame() {
    if (firstFrameMs < 0) firstFrameMs = performance.now();
  }

  function fatal(why) {
    log.errors.push(why);
    show("游戏无法启动：\n" + why);
  }

  function logLine(error, line) {
    (error ? log.errors : log.lines).push(line);
    if (log.lines.length > 500) log.lines.shift();
    (error ? console.error : console.log)("dalang: " + line);
  }

  if ("serviceWorker" in navigator && location.protocol !== "file:") {
    window.addEventListener("load", () => navigator.serviceWorker.register("sw.js").catch(() => {}));
  }

  return {
    ready, started, fatal, firstGameFrame, log: logLine, saveText, saveWrite,
    begin, clip, unclip, fill, line, sprite, font, measure, text,
    lineSkip: () => metricsOf(fontPx).height, lineHeight: () => metricsOf(fontPx).height,
    soundLoad, soundPlay, soundStop,
    state: () => ({ firstFrameMs, errors: log.errors.slice(), audio: audio ? audio.state : "none",
                    sounds: [...buffers.keys()] }),
  };
})();

var Module = {
  canvas: document.getElementById("game"),
  noExitRuntime: true,
  preRun: [() => {
    Module.addRunDependency("save");
    DalangWeb.ready.then(() => Module.removeRunDependency("save"),
                         (e) => DalangWeb.fatal("存档打不开（" + (e && e.message || e) + "）"));
  }],
  print: (s) => console.log(s),
  printErr: (s) => console.warn(s),
  onAbort: (what) => DalangWeb.fatal(String(what)),
};

// What tests read: positions are in CSS pixels of the page.
window.dalangTest = {
  query(what, arg = "") {
    if (!this.running) return { error: "the game has not started" };
    return JSON.parse(Module.ccall("dalang_query", "string", ["string", "string"], [what, arg]));
  },
  text(path) { return this.query("text", path); },
  pref(key) { return this.query("pref", key); },
  button(path) {
    const dpr = window.devicePixelRatio || 1;
    const b = this.query("button", path);
    return b.error ? b : { ...b, px: b.px / dpr, py: b.py / dpr };
  },
  buttons() {
    const dpr = window.devicePixelRatio || 1;
    const list = this.query("buttons");
    if (!Array.isArray(list)) return list;
    return list.map((b) => ({ ...b, x: b.x / dpr, y: b.y / dpr, w: b.w / dpr, h: b.h / dpr,
                              px: b.px / dpr, py: b.py / dpr }));
  },
  state() { return { ...DalangWeb.state(), ...this.query("state") }; },
};
