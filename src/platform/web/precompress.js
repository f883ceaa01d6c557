// Writes a .br and a .gz copy beside each file of the site a browser fetches compressed, for a
// server that sends them as they stand (Content-Encoding) instead of compressing on each request.
"use strict";
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");

const site = process.argv[2];
const KINDS = [".html", ".js", ".wasm", ".data", ".webmanifest", ".svg", ".json"];
for (const name of fs.readdirSync(site)) {
  if (!KINDS.includes(path.extname(name))) continue;
  const file = path.join(site, name);
  const body = fs.readFileSync(file);
  fs.writeFileSync(file + ".br", zlib.brotliCompressSync(body, {
    params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: body.length } }));
  fs.writeFileSync(file + ".gz", zlib.gzipSync(body, { level: 9 }));
}
