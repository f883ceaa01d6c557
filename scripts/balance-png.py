#!/usr/bin/env python3
# Draws the balance report's main chart (savings over the days, median and quartile band per
# strategy) as a PNG with the standard library alone, for pages that cannot show SVG.
import json, struct, sys, zlib

rep = json.load(open(sys.argv[1], encoding="utf-8"))
W, H, L, B = 900, 420, 60, 30
img = [[(255, 255, 255)] * W for _ in range(H)]
cols = [(31, 119, 180), (255, 127, 14), (44, 160, 44), (214, 39, 40), (148, 103, 189),
        (140, 86, 75), (227, 119, 194), (127, 127, 127)]
strats = rep["strategies"]
maxd = max(d["day"] for s in strats.values() for d in s["savings_by_day"])
maxm = max(d["q3"] for s in strats.values() for d in s["savings_by_day"]) or 1
X = lambda d: int(L + (W - L - 20) * d / maxd)
Y = lambda m: int(H - B - (H - B - 20) * m / maxm)

def blend(x, y, c, a):
    if 0 <= x < W and 0 <= y < H:
        o = img[y][x]
        img[y][x] = tuple(int(o[i] * (1 - a) + c[i] * a) for i in range(3))

def line(x0, y0, x1, y1, c):
    n = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(n + 1):
        x, y = x0 + (x1 - x0) * i // n, y0 + (y1 - y0) * i // n
        for dy in (0, 1):
            blend(x, y + dy, c, 1.0)

for k in range(5):  # grid every quarter of the largest upper quartile
    y = Y(maxm * k / 4)
    for x in range(L, W - 20):
        blend(x, y, (200, 200, 200), 1.0)
for i, s in enumerate(strats.values()):
    c = cols[i % len(cols)]
    days = s["savings_by_day"]
    for a, b in zip(days, days[1:]):
        for x in range(X(a["day"]), X(b["day"]) + 1):
            for y in range(Y(a["q3"]), Y(a["q1"]) + 1):
                blend(x, y, c, 0.08)
    for a, b in zip(days, days[1:]):
        line(X(a["day"]), Y(a["median"]), X(b["day"]), Y(b["median"]), c)
    for x in range(L + 10, L + 40):  # legend swatches, in the order of the HTML page
        for y in range(12 + 14 * i, 20 + 14 * i):
            blend(x, y, c, 1.0)

raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in img)
chunk = lambda t, d: struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)) + \
      chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
open(sys.argv[2], "wb").write(png)
