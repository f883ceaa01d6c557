#!/usr/bin/env python3
# Checks that a PNG is a picture of the game: the size asked for, opaque, many colours, and
# neither one flat colour nor a mostly black frame. Reads 8-bit RGB and RGBA PNGs with the
# standard library alone.
import collections, struct, sys, zlib


def pixels(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, head = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    w, h, depth, colour, _, _, interlace = head
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError("only 8-bit RGB or RGBA, not interlaced")
    n = 3 if colour == 2 else 4
    raw, stride, rows, prev = zlib.decompress(idat), w * n, [], bytearray(w * n)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - n] if i >= n else 0
            b, c = prev[i], prev[i - n] if i >= n else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return w, h, [tuple(r[x * n:x * n + 3]) + ((r[x * n + 3],) if n == 4 else (255,)) for r in rows for x in range(w)]


def main():
    path, want_w, want_h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    w, h, px = pixels(path)
    counts = collections.Counter(px)
    colours = len(counts)
    dark = sum(k for p, k in counts.items() if max(p[:3]) < 40) / len(px)
    clear = sum(k for p, k in counts.items() if p[3] < 255) / len(px)
    top = counts.most_common(1)[0][1] / len(px)
    print(f"{path}: {w}x{h}, {colours} colours, {dark:.0%} near black, commonest colour {top:.0%}, "
          f"{clear:.0%} not opaque")
    ok = (w, h) == (want_w, want_h) and colours >= 500 and dark < 0.25 and top < 0.5 and clear == 0
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
