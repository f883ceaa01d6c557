// The page around the game: the canvas, the save in IndexedDB, one tab at a time, the pointer,
// WebAudio, the frames it asks for, updates, and a small hook through which tests read the screen.
"use strict";

const DalangWeb = (() => {
  const canvas = document.getElementById("game");
  const ctx = canvas.getContext("2d", { alpha: false });
  const message = document.getElementById("message");
  const messageText = document.getElementById("message-text");
  const retry = document.getElementById("retry");
  ctx.fillStyle = "#FFF4E0";  // the game's background until its first frame
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  const FONT = '"Noto Sans CJK SC", "Source Han Sans SC", "PingFang SC", "Hiragino Sans GB", ' +
               '"Microsoft YaHei", "WenQuanYi Micro Hei", "Droid Sans Fallback", sans-serif';
  const LOCK = "dalang-save";
  const log = { errors: [], lines: [] };
  let firstFrameMs = -1;
  let running = false;

  function hideLoading() {
    document.getElementById("loading").hidden = true;
  }

  function show(text) {
    messageText.textContent = text;
    retry.hidden = true;
    message.hidden = false;
  }

  // A message with 重试 under it; the button runs again once.
  function offerRetry(text, again) {
    show(text);
    retry.hidden = false;
    retry.onclick = () => {
      message.hidden = true;
      again();
    };
  }

  // --- the save: every key in one object store, read whole before the game starts

  const saved = new Map();  // what the game has written, as the database will hold it
  let db = null;
  let failed = null;        // a batch whose transaction failed, written again with the next one
  let failure = "";         // why, told to the game at its next write
  let pending = 0;          // transactions queued and not yet over
  const whenSettled = [];
  let reopened = 0;         // times the database was closed under the game and opened again
  let persistAsked = false;

  function openSave() {
    return new Promise((resolve, reject) => {
      const req = indexedDB.open("dalang", 1);
      req.onupgradeneeded = () => req.result.createObjectStore("prefs");
      req.onsuccess = () => {
        watchClose(req.result);
        resolve(req.result);
      };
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

  // The database closed under the game (site data cleared): it is opened again and the whole
  // save the game holds is written back, so no step is lost. Another page upgrading it (a newer
  // version of the game) takes it over: this page stops and says so.
  function watchClose(database) {
    database.onclose = () => {
      if (db !== database) return;
      db = null;
      reopen();
    };
    database.onversionchange = () => {
      database.close();
      if (db !== database) return;
      db = null;
      offerRetry("大朗的日子在另一个页面里换了新版本，进度已经保存。\n请点“重试”载入新版本。", () => location.reload());
    };
  }

  // Tried a few times: the browser may still be deleting the old database.
  function reopen(tries = 0) {
    openSave().then((database) => {
      db = database;
      ++reopened;
      failed = new Map(saved);  // every key the game wrote, the waiting steps among them
      writeBatch(new Map());
    }, (e) => {
      if (tries < 20) {
        setTimeout(() => reopen(tries + 1), 250);
        return;
      }
      failure = "UnknownError: " + String(e && e.message || e);
      logLine(true, "the save could not be opened again: " + failure);
    });
  }

  function settle() {
    if (pending) return;
    for (const f of whenSettled.splice(0)) f();
  }

  // Resolves once every queued step is in the database.
  function settled() {
    return new Promise((resolve) => {
      whenSettled.push(resolve);
      settle();
    });
  }

  // After the first night the browser is asked to keep the save even when space runs short.
  function askToKeep(batch) {
    if (persistAsked || !(saved.get("game_day_num") >= 1)) return;
    if (!navigator.storage || !navigator.storage.persist) return;
    persistAsked = true;
    navigator.storage.persisted().then((kept) => kept || navigator.storage.persist()).catch(() => {});
  }

  // One step's batch in one transaction; a kill leaves the save before or after it.
  function saveWrite(text) {
    const batch = parseBatch(text);
    for (const [k, v] of batch) saved.set(k, v);
    askToKeep(batch);
    return writeBatch(batch);
  }

  function writeBatch(batch) {
    if (failed) {
      for (const [k, v] of failed) if (!batch.has(k)) batch.set(k, v);
      failed = null;
    }
    if (!db) {
      // Being opened again: kept, and written once it is open.
      failed = batch;
      const why = failure;
      failure = "";
      return why;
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
    ++pending;
    const lost = () => {
      failed = failed || new Map();
      for (const [k, v] of batch) if (!failed.has(k)) failed.set(k, v);
      const e = tx.error;
      // A database closed under the game is opened again and written whole: no need to tell.
      if (db) failure = e ? e.name + ": " + e.message : "the transaction was aborted";
    };
    const over = () => {
      --pending;
      settle();
    };
    tx.onerror = lost;
    tx.onabort = () => {
      lost();
      over();
    };
    tx.oncomplete = over;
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
    try {
      db = await openSave();
      await readAll(db);
    } catch (e) {
      logLine(true, "the save cannot be opened: " + String(e && e.message || e));
      fatal("这个浏览器现在不让网页保存数据，游戏进度存不下来。\n" +
            "如果开着无痕（隐私）模式，请换成普通窗口；也可以在设置里允许网站保存数据。");
      return new Promise(() => {});  // never starts
    }
    askToKeep();
  })();

  // --- drawing

  const sprites = new Map();
  let drawnOnce = false;
  let fontPx = 0;
  const metrics = new Map();

  function begin(w, h, r, g, b) {
    if (!drawnOnce) {
      drawnOnce = true;
      hideLoading();
    }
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
    // Drawn again only when a frame waits for the picture or went out without it; one asked for
    // ahead (under a cover) waits for the frame that shows it.
    s.image.onload = () => {
      s.loaded = true;
      URL.revokeObjectURL(url);
      arrived(s);
    };
    s.image.onerror = () => {
      s.missing = true;
      URL.revokeObjectURL(url);
      logLine(true, "sprite " + name + ": " + file + " cannot be read as a picture; a plain box is shown");
      arrived(s);
    };
    s.image.src = url;
    return s;
  }

  // The held frame is drawn again once the last picture it waits for is in.
  function arrived(s) {
    waiting.delete(s);
    if (s.skipped || (held && waiting.size === 0)) redraw();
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

  function sprite(s, x, y, w, h, part, dark, grey) {
    if (s.missing) {
      box(x, y, w * part, h);
      return;
    }
    if (!s.loaded) {
      s.skipped = true;  // only after a frame held too long: drawn once it comes
      return;
    }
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
  }

  // One tree's drawing as the game sends it: command numbers with their arguments, and the words
  // they name (platform/web/canvas_renderer.hpp, DrawOp). A frame that shows a picture the
  // browser has not decoded yet is held, the last one staying on the canvas, and drawn whole
  // once the pictures are in; so no frame is shown with a picture missing.
  const OP = { BEGIN: 1, CLIP: 2, UNCLIP: 3, FILL: 4, SPRITE: 5, TEXT: 6, FONT: 7, LINE: 8 };
  const ARGS = { [OP.BEGIN]: 5, [OP.CLIP]: 4, [OP.UNCLIP]: 0, [OP.FILL]: 8, [OP.SPRITE]: 9, [OP.TEXT]: 8, [OP.FONT]: 1 };
  const HOLD_MS = 1000;  // a picture that takes longer does not stop the game being shown
  const decoder = new TextDecoder();
  let held = false, heldSince = 0, batches = 0, heldFrames = 0;
  const waiting = new Set();  // the pictures a held frame waits for
  let gameFrameAsked = false;

  const size = (ops, i) => (ops[i] === OP.LINE ? 7 + 2 * ops[i + 1] : 1 + ARGS[ops[i]]);

  const nameAt = (ops, words, i) => decoder.decode(words.subarray(ops[i + 1], ops[i + 1] + ops[i + 2]));

  // Whether a decoded picture has no see-through pixel, judged from a small copy.
  const probe = document.createElement("canvas");
  probe.width = probe.height = 32;
  function opaque(s) {
    if (s.opaque === undefined) {
      const g = probe.getContext("2d", { willReadFrequently: true });
      g.clearRect(0, 0, 32, 32);
      g.drawImage(s.image, 0, 0, 32, 32);
      const d = g.getImageData(0, 0, 32, 32).data;
      s.opaque = true;
      for (let i = 3; i < d.length; i += 4) if (d[i] < 255) s.opaque = false;
    }
    return s.opaque;
  }

  // The command of the last opaque colour or picture over the whole screen: nothing drawn before
  // it can be seen, so those pictures are neither waited for nor drawn. 0 when there is none,
  // -1 while a picture that may be it is still being decoded.
  function coverOf(ops, words) {
    let all = null, depth = 0;
    const whole = [];
    for (let i = 0; i < ops.length; i += size(ops, i)) {
      const op = ops[i];
      if (op === OP.CLIP) {
        if (!all) all = ops.subarray(i + 1, i + 5);
        ++depth;
      } else if (op === OP.UNCLIP) {
        --depth;
      } else if (depth === 1 && (op === OP.FILL || op === OP.SPRITE)) {
        const r = op === OP.FILL ? i + 1 : i + 3;
        const full = ops[r] <= all[0] + 0.5 && ops[r + 1] <= all[1] + 0.5 && ops[r] + ops[r + 2] >= all[0] + all[2] - 0.5 &&
                     ops[r + 1] + ops[r + 3] >= all[1] + all[3] - 0.5;
        if (full && (op === OP.FILL ? ops[i + 8] === 255 : ops[i + 7] >= 1)) whole.push(i);
      }
    }
    for (let k = whole.length - 1; k >= 0; --k) {
      const i = whole[k];
      if (ops[i] === OP.FILL) return i;
      const s = picture(nameAt(ops, words, i));
      if (s.missing) continue;
      if (!s.loaded) {
        waiting.add(s);
        return -1;
      }
      if (opaque(s)) return i;
    }
    return 0;
  }

  // Whether every picture drawn from the command at from on is decoded; asks for all of them.
  function picturesReady(ops, words, from) {
    for (let i = 0; i < ops.length; i += size(ops, i)) {
      if (ops[i] !== OP.SPRITE || i < from) continue;
      const s = picture(nameAt(ops, words, i));
      if (!s.loaded && !s.missing) waiting.add(s);
    }
    return waiting.size === 0;
  }

  function draw(ops, words) {
    ++batches;
    if (ops[0] !== OP.BEGIN && held) return;  // a layer over a held frame waits with it
    if (ops[0] === OP.BEGIN) waiting.clear();
    const cover = coverOf(ops, words);
    if (ops[0] === OP.BEGIN) {
      const now = performance.now();
      const ready = cover >= 0 && picturesReady(ops, words, cover);
      if (!ready && (!held || now - heldSince < HOLD_MS)) {
        if (!held) heldSince = now;
        held = true;
        ++heldFrames;
        return;
      }
      held = false;
    }
    const word = (i) => decoder.decode(words.subarray(ops[i], ops[i] + ops[i + 1]));
    const hidden = (op) => op === OP.FILL || op === OP.SPRITE || op === OP.TEXT || op === OP.LINE;
    for (let i = 0; i < ops.length; i += size(ops, i)) {
      const a = i + 1;
      if (i < cover && hidden(ops[i])) continue;  // under the cover
      switch (ops[i]) {
        case OP.BEGIN: begin(ops[a], ops[a + 1], ops[a + 2], ops[a + 3], ops[a + 4]); break;
        case OP.CLIP: clip(ops[a], ops[a + 1], ops[a + 2], ops[a + 3]); break;
        case OP.UNCLIP: unclip(); break;
        case OP.FILL: fill(ops[a], ops[a + 1], ops[a + 2], ops[a + 3], ops[a + 4], ops[a + 5], ops[a + 6], ops[a + 7]); break;
        case OP.SPRITE:
          sprite(picture(word(a)), ops[a + 2], ops[a + 3], ops[a + 4], ops[a + 5], ops[a + 6], ops[a + 7], ops[a + 8]);
          break;
        case OP.TEXT: text(word(a), ops[a + 2], ops[a + 3], ops[a + 4], ops[a + 5], ops[a + 6], ops[a + 7]); break;
        case OP.FONT: font(ops[a]); break;
        case OP.LINE: line(ops.subarray(a + 6, a + 6 + 2 * ops[a]), ops[a + 1], ops[a + 2], ops[a + 3], ops[a + 4], ops[a + 5]); break;
        default: throw new Error("unknown drawing command " + ops[i]);
      }
    }
    if (cover > 0) soonAsk(ops, words, cover);
    if (gameFrameAsked) firstGameFrameShown();
  }

  // The pictures a cover hides are likely shown next (the main screen under the opening story):
  // they are asked for once the frame is out, so that screen need not wait for them.
  function soonAsk(ops, words, cover) {
    const names = [];
    for (let i = 0; i < cover; i += size(ops, i)) if (ops[i] === OP.SPRITE) names.push(nameAt(ops, words, i));
    const later = window.requestIdleCallback || ((f) => setTimeout(f, 50));
    later(() => names.forEach(picture));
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

  // The audio context is made at the first sound or touch, not before the first frame: the
  // browser's first one takes tens of milliseconds to open its output.
  const AudioCtx = window.AudioContext || window.webkitAudioContext;
  let audio = null;
  const buffers = new Map();
  const voices = new Map();  // name -> playing sources

  function audioOut() {
    if (!audio && AudioCtx) audio = new AudioCtx();
    return audio;
  }

  function soundLoad(name, samples, rate) {
    if (!AudioCtx) return;
    const buffer = typeof AudioBuffer === "function"
      ? new AudioBuffer({ numberOfChannels: 1, length: samples.length, sampleRate: rate })
      : audioOut().createBuffer(1, samples.length, rate);
    const data = buffer.getChannelData(0);
    for (let i = 0; i < samples.length; ++i) data[i] = samples[i] / 32768;
    buffers.set(name, buffer);
  }

  function soundPlay(name, loop) {
    const buffer = buffers.get(name);
    if (!buffer || !audioOut()) return;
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
    audioOut();
    if (audio && audio.state === "suspended" && document.visibilityState !== "hidden") audio.resume();
  }

  // A hidden page is silent; its sound comes back with it if it was playing.
  let soundWasOn = false;
  function quietWhenHidden() {
    if (!audio) return;
    if (document.visibilityState === "hidden") {
      soundWasOn = audio.state === "running";
      audio.suspend();
    } else if (soundWasOn) {
      audio.resume();
    }
  }

  // --- frames: an animation frame only while something moves; a still screen looks at the
  // clock a few times a second from a timer and draws nothing

  let frameAsked = 0, timer = 0, framesAsked = 0, turns = 0;

  function wake() {
    if (!running || frameAsked) return;
    if (timer) {
      clearTimeout(timer);
      timer = 0;
    }
    frameAsked = requestAnimationFrame(frame);
    ++framesAsked;
  }

  function frame() {
    frameAsked = 0;
    ++turns;
    const wait = Module._dalang_tick(performance.now());
    if (wait < 0) return;  // the game stopped
    if (wait === 0) {
      frameAsked = requestAnimationFrame(frame);
      ++framesAsked;
    } else {
      timer = setTimeout(() => {
        timer = 0;
        frame();
      }, wait);
    }
  }

  function redraw() {
    if (!running) return;
    Module._dalang_redraw();
    wake();
  }

  // --- the page's size and the pointer, in device pixels

  function fit() {
    const dpr = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(canvas.clientWidth * dpr));
    const h = Math.max(1, Math.round(canvas.clientHeight * dpr));
    if (running) {
      Module._dalang_resize(w, h, dpr);
      wake();
    }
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
      wake();
    };
    canvas.addEventListener("pointerdown", send(0));
    canvas.addEventListener("pointermove", send(1));
    canvas.addEventListener("pointerup", send(2));
    canvas.addEventListener("pointercancel", send(3));
    canvas.addEventListener("contextmenu", (e) => e.preventDefault());
    // A tap on the canvas makes no click of its own afterwards: it would land on a dialog of the
    // page that the tap itself opened.
    canvas.addEventListener("touchend", (e) => e.preventDefault(), { passive: false });
    canvas.addEventListener("wheel", (e) => {
      e.preventDefault();
      const [x, y] = at(e);
      Module._dalang_wheel(x, y, -e.deltaY / 100);
      wake();
    }, { passive: false });
    window.addEventListener("resize", fit);
    // Leaving the page stores what the last step left.
    document.addEventListener("visibilitychange", () => {
      if (document.visibilityState === "hidden") Module._dalang_flush();
      quietWhenHidden();
    });
    window.addEventListener("pagehide", () => Module._dalang_flush());
  }

  function started() {
    running = true;
    window.dalangTest.running = true;
    listen();
    fit();
    wake();
  }

  // The game's first frame past loading was drawn: it counts once it is on the canvas whole.
  function firstGameFrame() {
    gameFrameAsked = true;
    if (!held) firstGameFrameShown();
  }

  function firstGameFrameShown() {
    if (firstFrameMs >= 0) return;
    firstFrameMs = performance.now();
    window.dispatchEvent(new Event("dalang-first-frame"));
    setTimeout(registerWorker, 0);
  }

  // The game cannot go on: a message in Chinese for the player, with 重试 (a fresh load).
  function fatal(text) {
    log.errors.push(text);
    hideLoading();
    offerRetry(text, () => location.reload());
  }

  // What stopped the game itself (a data error, a crash): the detail goes to the console.
  function broke(detail) {
    logLine(true, detail);
    fatal("游戏出了问题，没法接着运行。\n你的进度已经保存在这台设备上，请点“重试”重新打开。");
  }

  // Info lines reach the console only from a debug build; errors always do.
  function logLine(error, line, debug) {
    (error ? log.errors : log.lines).push(line);
    if (log.lines.length > 500) log.lines.shift();
    if (error) console.error("dalang: " + line);
    else if (debug) console.log("dalang: " + line);
  }

  // --- moving a game: the exported file downloaded (or shared) and shown as a code; an import
  // from a picked file or a pasted code, checked by the game; a replace keeps a backup first

  const transfer = document.getElementById("transfer");
  const part = (id) => document.getElementById("transfer-" + id);


  function openTransfer(title, text, parts) {
    part("title").textContent = title;
    part("text").textContent = text;
    for (const p of ["code", "pick", "paste", "copy", "share"]) part(p).hidden = !parts.includes(p);
    transfer.hidden = false;
    part("close").onclick = () => { transfer.hidden = true; };
  }

  function deliverSave(file, name, code) {
    const blob = new Blob([file], { type: "text/plain" });
    const asFile = typeof File === "function" ? new File([blob], name, { type: "text/plain" }) : null;
    const canShare = !!(asFile && navigator.canShare && navigator.canShare({ files: [asFile] }));
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    openTransfer("导出存档", "存档文件“" + name + "”已经下载。\n也可以复制下面的存档码，发给另一台手机或电脑，在那边点“导入存档”粘贴。",
                 canShare ? ["code", "copy", "share"] : ["code", "copy"]);
    part("code").value = code;
    part("code").readOnly = true;
    part("copy").onclick = async () => {
      try {
        await navigator.clipboard.writeText(code);
        part("text").textContent = "存档码已复制。";
      } catch (e) {
        part("code").select();
        part("text").textContent = "请长按上面的存档码，选“复制”。";
      }
    };
    part("share").onclick = () => navigator.share({ files: [asFile], title: name }).catch(() => {});
  }

  function giveToGame(text) {
    transfer.hidden = true;
    Module.ccall("dalang_import", null, ["string"], [text]);
    wake();
  }

  function pickSave() {
    openTransfer("导入存档", "选一个导出的存档文件，或者把存档码粘贴到下面。", ["code", "pick", "paste"]);
    part("code").value = "";
    part("code").readOnly = false;
    part("code").placeholder = "DALANG1-…";
    part("pick").onclick = () => part("file").click();
    part("file").onchange = async () => {
      const f = part("file").files[0];
      part("file").value = "";
      if (f) giveToGame(f.size > 256 * 1024 ? "" : await f.text());  // a save is a few kB
    };
    part("paste").onclick = () => giveToGame(part("code").value);
  }

  function storeAll(database, entries) {
    return new Promise((resolve, reject) => {
      const tx = database.transaction("prefs", "readwrite", { durability: "strict" });
      const store = tx.objectStore("prefs");
      store.clear();
      for (const [k, v] of entries) store.put(v, k);
      tx.oncomplete = resolve;
      tx.onerror = () => reject(tx.error);
      tx.onabort = () => reject(tx.error);
    });
  }

  // The whole save replaced by the checked one, the current one copied to "dalang-backup" first.
  async function replaceSave(batch) {
    if (running) Module._dalang_flush();
    await settled();
    const backup = await new Promise((resolve, reject) => {
      const req = indexedDB.open("dalang-backup", 1);
      req.onupgradeneeded = () => req.result.createObjectStore("prefs");
      req.onsuccess = () => resolve(req.result);
      req.onerror = () => reject(req.error);
    });
    try {
      await storeAll(backup, [...saved]);
    } finally {
      backup.close();
    }
    await storeAll(db, [...parseBatch(batch)]);
    location.reload();
  }

  // --- updates: the worker of a new build installs beside the running one and waits; the
  // player is told, and a tap stores what waits and reloads into the new version.

  const update = document.getElementById("update");
  let updateShown = false;

  function offerUpdate(registration) {
    if (!registration.waiting || !navigator.serviceWorker.controller) return;
    updateShown = true;
    update.hidden = false;
    update.onclick = async () => {
      update.disabled = true;
      if (running) Module._dalang_flush();
      await settled();
      navigator.serviceWorker.addEventListener("controllerchange", () => location.reload());
      registration.waiting.postMessage("take over");
    };
  }

  // Registered once the game shows, so the worker's downloads do not delay the first frame.
  function registerWorker() {
    if (!("serviceWorker" in navigator) || location.protocol === "file:") return;
    navigator.serviceWorker.register("sw.js", { updateViaCache: "none" }).then((registration) => {
      offerUpdate(registration);
      registration.addEventListener("updatefound", () => {
        const worker = registration.installing;
        worker.addEventListener("statechange", () => {
          if (worker.state === "installed") offerUpdate(registration);
        });
      });
      // A page left open for long looks for a new version now and then.
      setInterval(() => registration.update().catch(() => {}), 60 * 60 * 1000);
    }).catch((e) => logLine(false, "no service worker: " + e.message));
  }

  return {
    ready, started, fatal, broke, offerRetry, wake, deliverSave, pickSave, replaceSave, firstGameFrame, log: logLine, saveText, saveWrite, settled,
    draw, font, measure, holding: () => held,
    lineSkip: () => metricsOf(fontPx).height, lineHeight: () => metricsOf(fontPx).height,
    soundLoad, soundPlay, soundStop,
    state: () => ({ firstFrameMs, errors: log.errors.slice(), audio: audio ? audio.state : "none",
                    sounds: [...buffers.keys()], framesAsked, turns, batches, heldFrames, reopened, persistAsked, updateShown,
                    version: self.DALANG_VERSION, exceptions: self.DALANG_GAME.exceptions }),
  };
})();

var Module = {
  canvas: document.getElementById("game"),
  noExitRuntime: true,
  preRun: [() => {
    Module.addRunDependency("save");
    DalangWeb.ready.then(() => Module.removeRunDependency("save"));
  }],
  print: (s) => DalangWeb.log(false, s),
  printErr: (s) => DalangWeb.log(false, s),
  onAbort: (what) => DalangWeb.broke(String(what)),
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
  // The button a finger at this page point (CSS pixels) would press, with its box.
  press(x, y) {
    const dpr = window.devicePixelRatio || 1;
    const b = this.query("press", `${x * dpr},${y * dpr}`);
    return b.path ? { ...b, x: b.x / dpr, y: b.y / dpr, w: b.w / dpr, h: b.h / dpr } : b;
  },
  // The game's frame counts once the page shows it: a frame waits there for its pictures.
  state() {
    const page = DalangWeb.state(), game = this.query("state");
    return { ...page, ...game, gameFrame: game.gameFrame === true && page.firstFrameMs >= 0 };
  },
};
