#!/usr/bin/env python3
"""The balance tables from the bot's play reports.

Per level, each level on a fresh save (lines "LEVEL SEED {report json}"):
    python3 tools/levels/balance.py levels RESULTS.txt CHART.png
As a player meets the levels, in continuous runs from a fresh save (lines "BOT SEED {report json}",
in the order played; a run ends at its first win of the last level):
    python3 tools/levels/balance.py continuous RESULTS.txt CHART.png LEVELS
The pick-up budgets of the levels follow the curve (tools/levels/extra_parts.json, read by
make_levels.py): from continuous results, each level's budget is moved toward the parts left that
the curve wants of the good bot there (TARGET_LEFT, falling from the first level to the last):
    python3 tools/levels/balance.py calibrate RESULTS.txt LEVELS

The continuous table gives per bot and level the attempts, wins, mean parts left at the end (a
lost attempt leaves none), the share of dots taken, the mean multiplier and the mean seconds of
an attempt; then the targets, and the trend: the rank (Spearman) correlation between the level
number and the level's difficulty figure

    difficulty = 10 x losses per attempt - mean parts left at the end

(a loss weighs as much as ten parts: a level that is lost more, or left with fewer parts to spare,
is harder), taken from the good bot's runs, which meet every level.
"""
import json
import re
import struct
import sys
import zlib

TARGET_GOOD = 0.9          # the good bot wins at least this share of attempts on every level
TARGET_NOVICE = 0.9        # the novice bot, on the first levels
NOVICE_LEVELS = 3
TARGET_TREND = 0.8         # rank correlation of difficulty with the level number
FIRST_SECONDS = (15, 30)   # seconds of an attempt on the first levels
LATER_SECONDS = 47         # and at most about 45 later on
EXTRA_PARTS = "tools/levels/extra_parts.json"


def target_left(level, levels):
    """The parts the good bot should have left at the end of a level: plenty at first, a few on
    the last levels, falling evenly."""
    return 14.0 - 10.0 * (level - 1) / max(1, levels - 1)


def reports(path):
    with open(path) as f:
        for number, line in enumerate(f, 1):
            parts = line.split(" ", 2)
            if len(parts) < 3 or not parts[2].strip():
                continue
            try:
                yield parts[0], parts[1], json.loads(parts[2])
            except json.JSONDecodeError:
                sys.exit("balance: %s:%d: not a report line" % (path, number))


def level_number(report):
    m = re.search(r"Level_(\d+)$", report.get("level", ""))
    return int(m.group(1)) if m else 0


def summarise(rows):
    out = []
    for level in sorted(rows):
        r = rows[level]
        n = len(r)
        wins = sum(x["won"] for x in r)
        left = sum(x["partsLeft"] if x["won"] else 0 for x in r) / n
        out.append(dict(level=level, attempts=n, wins=wins, left=left,
                        multiplier=sum(x["multiplier"] for x in r) / n,
                        dots=sum(x["dots"] for x in r) / max(1, sum(x["dotsTotal"] for x in r)),
                        seconds=sum(x["seconds"] for x in r) / n,
                        difficulty=10.0 * (n - wins) / n - left))
    return out


def ranks(values):
    order = sorted(range(len(values)), key=lambda i: values[i])
    r = [0.0] * len(values)
    i = 0
    while i < len(order):
        j = i
        while j + 1 < len(order) and values[order[j + 1]] == values[order[i]]:
            j += 1
        for k in range(i, j + 1):
            r[order[k]] = (i + j) / 2.0 + 1  # ties share their mean rank
        i = j + 1
    return r


def spearman(xs, ys):
    if len(xs) < 2:
        return 0.0
    rx, ry = ranks(xs), ranks(ys)
    mx, my = sum(rx) / len(rx), sum(ry) / len(ry)
    cov = sum((a - mx) * (b - my) for a, b in zip(rx, ry))
    vx = sum((a - mx) ** 2 for a in rx) ** 0.5
    vy = sum((b - my) ** 2 for b in ry) ** 0.5
    return cov / (vx * vy) if vx and vy else 0.0


# ---- the chart: a small PNG written by hand (no imaging library needed) ----

DIGITS = {  # 3x5 pixel digits for the axis
    "0": "111101101101111", "1": "010110010010111", "2": "111001111100111", "3": "111001111001111",
    "4": "101101111001001", "5": "111100111001111", "6": "111100111101111", "7": "111001001001001",
    "8": "111101111101111", "9": "111101111001111",
}


LETTERS = {  # the capitals the legend uses, five pixels high, as wide as they need
    "A": [".#.", "#.#", "###", "#.#", "#.#"], "B": ["##.", "#.#", "##.", "#.#", "##."],
    "C": [".##", "#..", "#..", "#..", ".##"], "D": ["##.", "#.#", "#.#", "#.#", "##."],
    "E": ["###", "#..", "##.", "#..", "###"], "F": ["###", "#..", "##.", "#..", "#.."],
    "G": [".##", "#..", "#.#", "#.#", ".##"], "I": ["###", ".#.", ".#.", ".#.", "###"],
    "L": ["#..", "#..", "#..", "#..", "###"], "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#"],
    "O": [".#.", "#.#", "#.#", "#.#", ".#."], "P": ["##.", "#.#", "##.", "#..", "#.."],
    "R": ["##.", "#.#", "##.", "#.#", "#.#"], "S": [".##", "#..", ".#.", "..#", "##."],
    "T": ["###", ".#.", ".#.", ".#.", ".#."], "V": ["#.#", "#.#", "#.#", "#.#", ".#."],
    "W": ["#...#", "#...#", "#.#.#", "##.##", "#...#"], ":": [".", "#", ".", "#", "."],
    " ": ["..", "..", "..", "..", ".."],
}


class Canvas:
    def __init__(self, width, height, background):
        self.width, self.height = width, height
        self.pixels = bytearray(bytes(background) * width * height)

    def fill(self, x0, y0, x1, y1, color):
        for y in range(max(0, y0), min(self.height, y1)):
            row = y * self.width
            for x in range(max(0, x0), min(self.width, x1)):
                self.pixels[(row + x) * 3:(row + x) * 3 + 3] = bytes(color)

    def line(self, x0, y0, x1, y1, color, thick=2):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for s in range(steps + 1):
            x = x0 + (x1 - x0) * s // steps
            y = y0 + (y1 - y0) * s // steps
            self.fill(x - thick // 2, y - thick // 2, x + thick - thick // 2, y + thick - thick // 2, color)

    def text(self, x, y, text, color, scale=2):
        """Digits and the legend's capitals, five pixels high; returns where the text ends."""
        for ch in text:
            if ch in DIGITS:
                rows = [DIGITS[ch][r * 3:r * 3 + 3].replace("0", ".").replace("1", "#") for r in range(5)]
            else:
                rows = LETTERS.get(ch, LETTERS[" "])
            for gy, row in enumerate(rows):
                for gx, bit in enumerate(row):
                    if bit == "#":
                        px, py = x + gx * scale, y + gy * scale
                        self.fill(px, py, px + scale, py + scale, color)
            x += (len(rows[0]) + 1) * scale
        return x

    def save(self, path):
        w, h = self.width, self.height
        raw = b"".join(b"\x00" + bytes(self.pixels[y * w * 3:(y + 1) * w * 3]) for y in range(h))
        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                    + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


ORANGE, BLUE, PURPLE, INK, GRID = (255, 122, 61), (52, 120, 246), (170, 70, 200), (60, 60, 80), (225, 218, 200)


def chart(path, levels, series):
    """Bars: the first series' mean parts left per level; dots joined by lines: each series' win
    rate (blue: the first, purple: the second); the axis numbers every fifth level. A legend
    above the plot names each bot's curves."""
    width, height = 640, 290
    left, right, top, bottom = 30, 12, 44, 30
    c = Canvas(width, height, (250, 246, 236))
    plot_h = height - top - bottom
    x = left
    entries = []
    if series:
        entries = [(ORANGE, "bar", series[0][0] + " bot: parts left"), (BLUE, "line", series[0][0] + " bot: win rate")]
    if len(series) > 1:
        entries.append((PURPLE, "line", series[1][0] + " bot: win rate"))
    for color, mark, label in entries:
        if mark == "bar":
            c.fill(x, 10, x + 10, 24, color)
        else:
            c.line(x, 17, x + 18, 17, color)
            c.fill(x + 6, 14, x + 13, 21, color)
        x = c.text(x + 24, 12, label.upper(), INK) + 22
    slot = (width - left - right) / max(1, levels)
    for k in range(5):  # win-rate grid lines at 0, 25, 50, 75 and 100 %
        y = top + plot_h * k // 4
        c.fill(left, y, width - right, y + 1, GRID)
    c.fill(left, height - bottom, width - right, height - bottom + 2, INK)
    first = series[0][1] if series else {}
    most = max([1.0] + [r["left"] for r in first.values()])
    for level in range(1, levels + 1):
        x0 = int(left + (level - 1) * slot + slot * 0.2)
        x1 = int(left + level * slot - slot * 0.2)
        if level in first:
            h = int(plot_h * first[level]["left"] / most)
            c.fill(x0, height - bottom - h, x1, height - bottom, ORANGE)
        if level == 1 or level % 5 == 0:
            label = str(level)
            c.text((x0 + x1) // 2 - len(label) * 4 + 1, height - bottom + 8, label, INK)
    for color, rows in [(BLUE, series[0][1] if series else {}), (PURPLE, series[1][1] if len(series) > 1 else {})]:
        last = None
        for level in sorted(rows):
            r = rows[level]
            x = int(left + (level - 0.5) * slot)
            y = int(top + plot_h * (1 - r["wins"] / r["attempts"]))
            if last and last[0] == level - 1:
                c.line(last[1], last[2], x, y, color)
            c.fill(x - 3, y - 3, x + 4, y + 4, color)
            last = (level, x, y)
    c.save(path)


def per_level(results, picture):
    rows = {}
    for level, _seed, report in reports(results):
        rows.setdefault(int(level), []).append(report)
    table = summarise(rows)
    if not table:
        sys.exit("balance: no report lines in " + results)
    print("each level on a fresh save, the good bot:")
    print("%-6s %8s %6s %11s %11s %7s %8s" % ("level", "attempts", "wins", "multiplier", "parts left", "dots", "seconds"))
    for r in table:
        print("%-6d %8d %5.0f%% %11.1f %11.1f %6.0f%% %8.1f" % (r["level"], r["attempts"], 100.0 * r["wins"] / r["attempts"],
                                                              r["multiplier"], r["left"], 100 * r["dots"], r["seconds"]))
    chart(picture, max(rows), [("good", {r["level"]: r for r in table})])
    print("chart: " + picture + " (orange bars: mean parts left; blue: win rate)")
    return 0


def continuous_rows(results, levels):
    runs = {}
    for bot, seed, report in reports(results):
        runs.setdefault((bot, seed), []).append(report)
    by_bot = {}
    for (bot, _seed), played in sorted(runs.items()):
        rows = by_bot.setdefault(bot, {})
        for report in played:
            n = level_number(report)
            rows.setdefault(n, []).append(report)
            if n == levels and report["won"]:
                break  # the run has been through every level; what follows is the list again
    if not by_bot:
        sys.exit("balance: no report lines in " + results)
    return runs, by_bot


def calibrate(results, levels):
    _runs, by_bot = continuous_rows(results, levels)
    good = {r["level"]: r for r in summarise(by_bot.get("good", {}))}
    try:
        extra = json.load(open(EXTRA_PARTS))
    except FileNotFoundError:
        extra = {}
    for level in range(2, levels + 1):  # the first level is laid out by hand
        if level not in good:
            continue
        error = good[level]["left"] - target_left(level, levels)
        extra[str(level)] = round(extra.get(str(level), 0.0) - 0.7 * error, 1)
        print("level %2d: %5.1f parts left, wanted %5.1f: budget %+.1f" % (level, good[level]["left"],
                                                                         target_left(level, levels), extra[str(level)]))
    with open(EXTRA_PARTS, "w") as f:
        json.dump(dict(sorted(extra.items(), key=lambda kv: int(kv[0]))), f, indent=1)
        f.write("\n")
    return 0


def continuous(results, picture, levels):
    runs, by_bot = continuous_rows(results, levels)
    tables = {bot: summarise(rows) for bot, rows in by_bot.items()}
    failures = []
    for bot in sorted(tables, key=lambda b: (b != "good", b)):
        seeds = len({s for b, s in runs if b == bot})
        print("continuous play from a fresh save, the %s bot (%d runs):" % (bot, seeds))
        print("%-6s %8s %5s %11s %7s %11s %8s %11s" % ("level", "attempts", "wins", "parts left", "dots", "multiplier",
                                                     "seconds", "difficulty"))
        for r in tables[bot]:
            print("%-6d %8d %5d %11.1f %6.0f%% %11.2f %8.1f %11.2f" % (r["level"], r["attempts"], r["wins"], r["left"],
                                                                    100 * r["dots"], r["multiplier"], r["seconds"],
                                                                    r["difficulty"]))
    good = {r["level"]: r for r in tables.get("good", [])}
    novice = {r["level"]: r for r in tables.get("novice", [])}
    print("targets:")
    def target(ok, text):
        print("  %s %s" % ("met   " if ok else "MISSED", text))
        if not ok:
            failures.append(text)
    missing = [n for n in range(1, levels + 1) if n not in good]
    target(not missing, "the good bot reaches every level" + (" (not %s)" % missing if missing else ""))
    weak = [n for n, r in sorted(good.items()) if r["wins"] < TARGET_GOOD * r["attempts"]]
    target(not weak, "the good bot wins >= %d%% of attempts on every level%s" % (100 * TARGET_GOOD, " (not %s)" % weak if weak else ""))
    weak = [n for n in range(1, NOVICE_LEVELS + 1) if n not in novice or novice[n]["wins"] < TARGET_NOVICE * novice[n]["attempts"]]
    target(not weak, "the novice bot wins >= %d%% of attempts on levels 1-%d%s" % (100 * TARGET_NOVICE, NOVICE_LEVELS,
                                                                                  " (not %s)" % weak if weak else ""))
    off = [n for n, r in sorted(good.items()) if n <= NOVICE_LEVELS and not FIRST_SECONDS[0] <= r["seconds"] <= FIRST_SECONDS[1]]
    target(not off, "levels 1-%d take %d-%d s%s" % (NOVICE_LEVELS, FIRST_SECONDS[0], FIRST_SECONDS[1], " (not %s)" % off if off else ""))
    off = [n for n, r in sorted(good.items()) if n > NOVICE_LEVELS and r["seconds"] > LATER_SECONDS]
    target(not off, "later levels take at most about 45 s" + (" (not %s)" % off if off else ""))
    trend = spearman([float(n) for n in sorted(good)], [good[n]["difficulty"] for n in sorted(good)])
    target(trend >= TARGET_TREND, "difficulty rises with the level: rank correlation %.2f (>= %.1f)" % (trend, TARGET_TREND))
    if len(novice) > 2:
        print("  (the novice bot's own trend over the %d levels it met: %.2f)" %
              (len(novice), spearman([float(n) for n in sorted(novice)], [novice[n]["difficulty"] for n in sorted(novice)])))
    chart(picture, levels, [("good", good), ("novice", novice)])
    print("chart: " + picture + " (orange bars: the good bot's mean parts left; blue: its win rate; purple: the novice's)")
    return 1 if failures else 0


def main():
    args = sys.argv[1:]
    if len(args) == 3 and args[0] == "levels":
        return per_level(args[1], args[2])
    if len(args) == 3 and args[0] == "calibrate" and args[2].isdigit():
        return calibrate(args[1], int(args[2]))
    if len(args) == 4 and args[0] == "continuous" and args[3].isdigit():
        return continuous(args[1], args[2], int(args[3]))
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main())
