// The keyboard and assistive technology on the page: keys go to the game's keyboard, the shown
// screen is mirrored as headings, texts, buttons and lists beside the canvas (hidden from sight,
// not from screen readers), and what appears is announced in a live region.
"use strict";

window.DalangA11y = (() => {
  const KEYS = { Tab: 0, ArrowUp: 2, ArrowDown: 3, ArrowLeft: 4, ArrowRight: 5, Enter: 6, " ": 7, Escape: 8 };
  const DIGIT = 9;
  const mirror = document.getElementById("a11y-screen");
  const live = document.getElementById("a11y-live");
  const canvas = document.getElementById("game");
  let keyboardUsed = false;
  let timer = 0;
  let shownJson = "";

  function ready() {
    return window.dalangTest && window.dalangTest.running && typeof Module !== "undefined" && Module._dalang_key;
  }

  // The game's key for a browser key, or -1.
  function codeOf(e) {
    if (e.key === "Tab") return e.shiftKey ? 1 : 0;
    if (e.key in KEYS) return KEYS[e.key];
    if (e.key >= "1" && e.key <= "9" && e.key.length === 1) return DIGIT;
    return -1;
  }

  function onKey(down) {
    return (e) => {
      if (!ready() || e.ctrlKey || e.altKey || e.metaKey) return;
      const code = codeOf(e);
      if (code < 0) return;
      const onPageButton = e.target instanceof HTMLElement && e.target.closest("button") &&
                           !mirror.contains(e.target);
      if (onPageButton && (code === KEYS.Enter || code === KEYS[" "])) return;  // the page's own buttons
      e.preventDefault();
      if (down) keyboardUsed = true;
      Module._dalang_key(code, down ? 1 : 0, e.repeat ? 1 : 0, code === DIGIT ? Number(e.key) : 0);
      DalangWeb.wake();
    };
  }

  function query(what, arg = "") {
    return JSON.parse(Module.ccall("dalang_query", "string", ["string", "string"], [what, arg]));
  }

  function element(entry) {
    if (entry.kind === "heading") {
      const h = document.createElement("h2");
      h.textContent = entry.label;
      return h;
    }
    if (entry.kind === "text") {
      const p = document.createElement("p");
      p.textContent = entry.label;
      return p;
    }
    const b = document.createElement("button");
    b.type = "button";
    b.textContent = entry.label;
    b.dataset.path = entry.path;
    b.tabIndex = entry.focused ? 0 : -1;
    if (!entry.enabled) b.setAttribute("aria-disabled", "true");
    return b;
  }

  // The mirror rebuilt from the game's words for the screen, the focus kept on its button.
  function rebuild() {
    const entries = query("screen");
    if (!Array.isArray(entries)) return;
    const json = JSON.stringify(entries);
    if (json === shownJson) return;
    shownJson = json;
    const hadFocus = mirror.contains(document.activeElement);
    const out = document.createDocumentFragment();
    let list = null;
    let focused = null;
    for (const entry of entries) {
      if (entry.kind === "list") {
        list = document.createElement("ul");
        out.appendChild(list);
        continue;
      }
      if (entry.kind === "end") {
        list = null;
        continue;
      }
      const el = element(entry);
      if (entry.focused) focused = el;
      if (list) {
        const li = document.createElement("li");
        li.appendChild(el);
        list.appendChild(li);
      } else {
        out.appendChild(el);
      }
    }
    mirror.replaceChildren(out);
    if (focused && (hadFocus || keyboardUsed)) focused.focus({ preventScroll: true });
  }

  function announce() {
    const said = query("announce");
    if (!said.text) return;
    // A new node each time, so the same words twice are read twice.
    const p = document.createElement("p");
    p.textContent = said.text;
    live.replaceChildren(p);
  }

  // The screen settles a moment after its last change: a count or a clip is read once, at its end.
  function screenChanged() {
    clearTimeout(timer);
    timer = setTimeout(() => {
      if (!ready()) return;
      rebuild();
      announce();
    }, 150);
  }

  function ring(x, y, w, h, scale) {
    if (DalangWeb.holding()) return;  // drawn with the frame it belongs to
    const ctx = canvas.getContext("2d");
    const width = Math.max(2, 5 * scale), gap = Math.max(1, 4 * scale);
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.lineWidth = width;
    ctx.strokeStyle = "rgb(30,111,217)";
    ctx.strokeRect(x - gap - width / 2, y - gap - width / 2, w + 2 * gap + width, h + 2 * gap + width);
    ctx.lineWidth = Math.max(1, width / 3);
    ctx.strokeStyle = "#FFFFFF";
    ctx.strokeRect(x - gap + width / 6, y - gap + width / 6, w + 2 * gap - width / 3, h + 2 * gap - width / 3);
    ctx.restore();
  }

  mirror.addEventListener("click", (e) => {
    const b = e.target.closest("button[data-path]");
    if (!b || !ready()) return;
    e.preventDefault();
    const answer = JSON.parse(Module.ccall("dalang_press", "string", ["string"], [b.dataset.path]));
    DalangWeb.wake();
    if (answer.refusal) live.textContent = "现在不能按：" + b.textContent;
  });
  // A screen reader moving over the mirror moves the game's focus with it.
  mirror.addEventListener("focusin", (e) => {
    const b = e.target.closest("button[data-path]");
    if (b && ready()) {
      Module.ccall("dalang_focus", "number", ["string"], [b.dataset.path]);
      DalangWeb.wake();
    }
  });
  document.addEventListener("keydown", onKey(true));
  document.addEventListener("keyup", onKey(false));
  canvas.addEventListener("pointerdown", () => { keyboardUsed = false; });

  return { ring, screenChanged };
})();
