#!/usr/bin/env python3
"""Reads the bot's play reports of every level and seed (lines "LEVEL SEED {report json}") and
prints the balance table: per level the win rate, the mean multiplier and the mean parts left;
writes the same as a small PNG chart (bars of parts left, the win rate as a line of dots).

    python3 tools/levels/balance.py RESULTS.txt CHART.png
"""
import json
import struct
import sys
import zlib


def read(path):
    rows = {}
    with open(path) as f:
        for number, line in enumerate(f, 1):
            parts = line.split(" ", 2)
            if len(parts) < 3 or not parts[2].strip():
                continue
            try:
                report = json.loads(parts[2])
            except json.JSONDecodeError:
                sys.exit("balance: %s:%d: not a report line" % (path, number))
            rows.setdefault(int(parts[0]), []).append(report)
    return rows


def table(rows):
    out = []
    for level in sorted(rows):
        r = rows[level]
        n = len(r)
        out.append(dict(level=level, plays=n, wins=sum(x["won"] for x in r),
                        multiplier=sum(x["multiplier"] for x in r) / n,
                        left=sum(x["partsLeft"] for x in r) / n,
                        dots=sum(x["dots"] for x in r) / max(1, sum(x["dotsTotal"] for x in r)),
                        seconds=sum(x["seconds"] for x in r) / n))
    return out


def png(path, width, height, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * width * 3:(y + 1) * width * 3]) for y in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def chart(path, rows):
    width, height, margin = 480, 240, 20
    pixels = bytearray([250, 246, 236] * width * height)
    def fill(x0, y0, x1, y1, color):
        for y in range(max(0, y0), min(height, y1)):
            for x in range(max(0, x0), min(width, x1)):
                pixels[(y * width + x) * 3:(y * width + x) * 3 + 3] = bytes(color)
    top = max(1.0, max(r["left"] for r in rows))
    slot = (width - 2 * margin) // max(1, len(rows))
    fill(margin, height - margin, width - margin, height - margin + 2, (60, 60, 80))  # axis
    for i, r in enumerate(rows):
        x0 = margin + i * slot + slot // 6
        x1 = margin + (i + 1) * slot - slot // 6
        h = int((height - 2 * margin) * r["left"] / top)
        fill(x0, height - margin - h, x1, height - margin, (255, 122, 61))       # parts left
        wy = height - margin - int((height - 2 * margin) * r["wins"] / r["plays"])
        cx = (x0 + x1) // 2
        fill(cx - 4, wy - 4, cx + 4, wy + 4, (74, 144, 255))                      # win rate
    png(path, width, height, pixels)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    rows = table(read(sys.argv[1]))
    if not rows:
        sys.exit("balance: no report lines in " + sys.argv[1])
    print("%-6s %6s %6s %11s %11s %7s %8s" % ("level", "plays", "wins", "multiplier", "parts left", "dots", "seconds"))
    for r in rows:
        print("%-6d %6d %5.0f%% %11.1f %11.1f %6.0f%% %8.1f" % (r["level"], r["plays"], 100.0 * r["wins"] / r["plays"],
                                                             r["multiplier"], r["left"], 100 * r["dots"], r["seconds"]))
    chart(sys.argv[2], rows)
    print("chart: " + sys.argv[2] + " (orange bars: mean parts left; blue dots: win rate)")


if __name__ == "__main__":
    main()
