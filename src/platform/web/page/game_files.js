// Which build of the game this browser runs: the one that throws with WebAssembly's own exception
// instructions where the browser validates them, else the fallback built with JavaScript
// exceptions. Read by the loader and by the service worker, so both fetch the same files.
"use strict";
self.DALANG_GAME = (() => {
  // One function that throws a tag and catches it: try (throw 0) catch 0 end.
  const PROBE = new Uint8Array([
    0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,  // header
    0x01, 0x04, 0x01, 0x60, 0x00, 0x00,              // type 0: no parameters, no results
    0x03, 0x02, 0x01, 0x00,                          // one function of type 0
    0x0d, 0x03, 0x01, 0x00, 0x00,                    // one tag of type 0
    0x0a, 0x0b, 0x01, 0x09, 0x00, 0x06, 0x40, 0x08, 0x00, 0x07, 0x00, 0x0b, 0x0b,
  ]);
  let native = false;
  try {
    native = typeof WebAssembly === "object" && WebAssembly.validate(PROBE);
  } catch (e) { /* no WebAssembly at all: the loader says so */ }
  const base = native ? "game" : "game-compat";
  return { exceptions: native ? "wasm" : "js", code: base + ".js", wasm: base + ".wasm", data: "game.data" };
})();
