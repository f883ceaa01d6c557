// A static server for the built site on 127.0.0.1, for the tests and scripts/web.sh. It sends the
// site's precompressed copies (.br, .gz) to a browser that takes them, and "no-cache" so that a
// browser asks again for every file; { legacy: true } serves as a plain host might instead: an
// old Last-Modified date and no Cache-Control, which lets a browser keep files by its own guess.
"use strict";
const http = require("http");
const fs = require("fs");
const path = require("path");

const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".json": "application/json", ".webmanifest": "application/manifest+json",
  ".png": "image/png", ".svg": "image/svg+xml",
};
const ENCODINGS = [["br", ".br"], ["gzip", ".gz"]];
const LONG_AGO = new Date(Date.now() - 365 * 24 * 3600 * 1000).toUTCString();

// The compressed copy the browser accepts, or the file itself.
function pick(file, accepted) {
  for (const [encoding, suffix] of ENCODINGS) {
    if (accepted.includes(encoding) && fs.existsSync(file + suffix)) return { file: file + suffix, encoding };
  }
  return { file, encoding: "" };
}

// Serves root on the port (0: any free one); resolves to the server once it listens. The server
// counts the bytes it sent in server.bytesSent.
function serve(root, port = 0, host = "127.0.0.1", options = {}) {
  const base = path.resolve(root);
  const server = http.createServer((req, res) => {
    let name = decodeURIComponent(new URL(req.url, "http://x").pathname);
    if (name.endsWith("/")) name += "index.html";
    const file = path.resolve(base, "." + name);
    if (!file.startsWith(base + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    const chosen = pick(file, String(req.headers["accept-encoding"] || ""));
    fs.readFile(chosen.file, (err, body) => {
      if (err) {
        res.writeHead(404, { "content-type": "text/plain" }).end("not found: " + name);
        return;
      }
      const headers = { "content-type": TYPES[path.extname(file)] || "application/octet-stream", vary: "Accept-Encoding" };
      if (chosen.encoding) headers["content-encoding"] = chosen.encoding;
      if (options.legacy) headers["last-modified"] = LONG_AGO;
      else headers["cache-control"] = "no-cache";
      res.writeHead(200, headers);
      server.bytesSent += body.length;
      res.end(body);
    });
  });
  server.bytesSent = 0;
  return new Promise((resolve) => server.listen(port, host, () => resolve(server)));
}

module.exports = { serve };

if (require.main === module) {
  const root = process.argv[2] || "build-web/site";
  const port = Number(process.argv[3] || 8080);
  serve(root, port).then((s) => console.log(`dalang: the game is at http://127.0.0.1:${s.address().port}/`));
}
