#!/usr/bin/env python3
"""Writes the shipped level templates (assets/Levels/Level_<n>.json) and their sky materials
from the compact descriptions below.

A level is a track (control points of a spline, mostly running along +z), a look (sky, ground
and track colours) and the things placed along the track by distance and lateral offset: the
crayon's prefabs (assets/Prefabs: pick-ups, blockers, cutters, dot sections) and the end
platform on the straight run at the track's end. Run it after changing a description:
python3 tools/levels/make_levels.py
"""
import json
import math
import os

START = 12.0  # the crayon starts this far along the track
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")


FINALE = 46.0  # the straight run at the end that carries the end platform
PLATFORM_BACK = 34.0  # the platform starts this far before the track's end


def winding(length, step, amplitude, wavelength, phase=0.0, climb=0.0, lead=10.0, hills=()):
    """Control points of a track that winds sideways (sine) while running along +z, then runs
    straight on for FINALE units (the end platform lies there). `climb` lifts the whole winding
    part in one long arch; each hill (centre z, height, half length) is a climb and descent of
    its own."""
    # The track starts behind the crayon's start (START units back) so the camera sees track.
    points = [[0, 0, -START], [0, 0, 0], [0, 0, lead * 0.5]]
    z = lead
    while z <= length + 1e-6:
        t = (z - lead) / wavelength * 2 * math.pi + phase
        ramp = min(1.0, (z - lead) / 15.0, max(0.0, (length - z) / 20.0))  # the first bend eases in, the last out
        x = amplitude * math.sin(t) * ramp
        y = climb * math.sin((z - lead) / max(length - lead, 1) * math.pi)
        for centre, height, half in hills:
            if abs(z - centre) < half:
                y += height * 0.5 * (1 + math.cos(math.pi * (z - centre) / half))
        points.append([round(x, 3), round(y, 3), round(z, 3)])
        z += step
    last = points[-1]
    for ahead in (8.0, 16.0, 26.0, 36.0, FINALE):
        points.append([last[0], last[1], round(last[2] + ahead, 3)])
    return points


def polyline_length(points):
    return sum(math.dist(a, b) for a, b in zip(points, points[1:]))


def placed(prefab, distance, lateral=0.0):
    """A prefab put on the track by its own SplinePositioner."""
    fields = {"_spline": "Track", "_distance": round(distance, 3)}
    if lateral:
        fields["_motionOffset"] = [lateral, 0]
    return {"template": "Prefabs/" + prefab, "overrides": [{"type": "SplinePositioner", "fields": fields}]}


# The levels rise from one difficulty figure t, 0 at the first level to 1 at the last, that grows
# continuously: tracks get longer and wind harder, single blockers come denser, cutters hang
# lower, dot sections need more steering and fewer parts are left to spare at the platform.
# From level 13 on, patterns of their own join in, each first shown on its own level:
#   gap row        a row of blockers across the track with one gap to steer through
#   alternating    blockers one after another in alternating lanes (most of them rise and sink)
#   cutter pair    two blades close together: lift, go, lift again
#   zig-zag dots   a dot section that swings from side to side three times
#   narrow climb   a hill with blockers along both edges: a narrow lane up and over
# Each layout is drawn from its own random stream, the same at every run of the tool.
import random

COUNT = 30
PATTERN_LEVELS = {"gap row": 13, "alternating": 15, "cutter pair": 17, "zig-zag dots": 19, "narrow climb": 21}


def difficulty(number):
    return (number - 1) / (COUNT - 1)


def track_shape(number):
    """(winding length, step, amplitude, wavelength, phase, climb) of a level's track."""
    t = difficulty(number)
    rng = random.Random(500 + number)
    length = round(38 + 54 * t)
    amplitude = 2.0 + 4.0 * t + rng.uniform(-0.5, 0.5) * t
    wavelength = max(26.0, 70 - 44 * t + rng.uniform(-4, 4))
    # A bend no tighter than the track is wide, so the band never folds over itself: the sine's
    # tightest radius, wavelength^2 / (4 pi^2 amplitude), stays above 3.6 units.
    amplitude = min(amplitude, wavelength ** 2 / (4 * math.pi ** 2 * 3.6))
    step = max(6, round(10 - 4 * t))
    phase = rng.choice([0.0, math.pi / 2, math.pi, 0.5, 1.0, 2.0])
    climb = 0.0 if number < 3 or rng.random() < 0.4 else round(1.0 + 3.0 * t * rng.random(), 2)
    return length, step, round(amplitude, 2), round(wavelength, 1), phase, climb


# The room each pattern takes along the track (units), and what it costs a crayon that steers
# and lifts well (parts, for the budget of pick-ups).
SPAN = {"Blocker": 6.0, "Cutter": 6.5, "DotSection": 6.0, "DotSection_Wave": 6.0, "DotSection_Slant": 6.0,
        "gap row": 7.0, "alternating": 13.0, "cutter pair": 9.0, "zig-zag dots": 7.0, "narrow climb": 13.0}
COST = {"Blocker": 1.2, "Cutter": 2.5, "gap row": 1.0, "alternating": 2.0, "cutter pair": 3.5, "narrow climb": 1.5}


def cutter(distance, height):
    return (distance, "Cutter", 0, [{"type": "ObstacleBehaviour", "fields": {"_height": round(height, 2)}}])


def place(kind, d, t, rng, items, hills):
    """Puts one feature on the track at distance d; returns the distances it keeps busy."""
    cutter_height = 3.1 - 0.9 * t  # lower blades cut more
    if kind == "Blocker":
        lateral = rng.choice([-1.2, 1.2, -0.9, 0.9]) if rng.random() < 0.8 else 0.0
        items.append((d, "Blocker", lateral))
        return [d]
    if kind == "Cutter":
        items.append(cutter(d, cutter_height))
        return [d]
    if kind.startswith("DotSection"):
        items.append((d, kind, 0))
        return [d - 2.5, d]
    if kind == "gap row":
        gap = rng.choice([-1.5, 0.0, 1.5])
        for lateral in (-1.5, 0.0, 1.5):
            if lateral != gap:
                items.append((d, "Blocker", lateral))
        return [d]
    if kind == "alternating":
        side = rng.choice([-1.0, 1.0])
        count = 3 + (1 if t > 0.7 else 0)
        gap = 3.6 - 0.4 * t
        for k in range(count):
            items.append((d - 5 + k * gap, "Blocker", side * (1.0 if k % 2 == 0 else -1.0)))
        return [d - 5 + k * gap for k in range(count)]
    if kind == "cutter pair":
        items.append(cutter(d - 2.2, cutter_height))
        items.append(cutter(d + 2.2, cutter_height))
        return [d - 2.2, d + 2.2]
    if kind == "zig-zag dots":
        a = round(1.0 + 0.4 * t, 2)
        curve = [[0, -a, 0, 0], [0.33, a, 0, 0], [0.67, -a, 0, 0], [1, a, 0, 0]]
        items.append((d, "DotSection", 0, [{"type": "ConnectDotsController", "fields": {"_dotPlacementCurve": curve}}]))
        return [d - 2.5, d]
    if kind == "narrow climb":
        hills.append((d, round(0.8 + 0.7 * t, 2), 13.0))
        for k in range(3):
            for side in (-1.75, 1.75):
                items.append((d - 4 + k * 4, "Blocker", side))
        return [d - 4, d, d + 4]
    raise ValueError(kind)


def layout(number, winding_length):
    """What lies on the track (distance, prefab, lateral[, overrides]) and the hills of the
    narrow climbs (distance along the track, height, half length)."""
    rng = random.Random(1000 + number)
    t = difficulty(number)
    first, last = 17.0, winding_length + 6.0
    items, hills = [], []
    if number == 1:
        # The teaching level, by hand.
        return [(18, "Collectable_3", 0), (21, "Collectable_3", -0.5), (24, "Collectable_3", -1.0),
                (30, "Blocker", 1.2), (34, "Collectable_3", 1.0), (41, "DotSection", 0), (46, "Collectable_3", 0),
                (49, "Collectable_3", -0.5), (51, "Collectable_2", -1.0)], hills
    dot_kinds = ["DotSection", "DotSection_Wave", "DotSection_Slant"]
    singles = ["Blocker"] * (1 + round(6 * t)) + ["Cutter"] * round(0.3 + 2.8 * t)
    singles += [dot_kinds[min(2, (i + number // 3) % 3 if number >= 4 else 0)] for i in range(1 + round(2 * t))]
    # The patterns unlocked so far: a new one is shown on its own level, later a mix of them.
    unlocked = [p for p, at in PATTERN_LEVELS.items() if number >= at]
    patterns = []
    if unlocked:
        debut = [p for p, at in PATTERN_LEVELS.items() if at == number]
        patterns = debut + [rng.choice(unlocked) for _ in range(round((number - 12) / 6))]
    span = last - first
    def needed(fs):
        return sum(SPAN[f] for f in fs) + 2.0 * (len(fs) + 1)
    # Fewer singles when the track is full: blockers go first, then cutters.
    while singles and needed(singles + patterns) > span:
        singles.remove("Blocker" if "Blocker" in singles else ("Cutter" if "Cutter" in singles else singles[0]))
    features = singles + patterns
    rng.shuffle(features)
    # A player gets a moment on the track before the first blade.
    for k, f in enumerate(features):
        if f not in ("Cutter", "cutter pair"):
            features[0], features[k] = features[k], features[0]
            break
    # The features in order along the track, with the free room shared out between them.
    free = span - sum(SPAN[f] for f in features)
    gap = free / (len(features) + 1)
    d = first
    busy = []
    cost = 0.0
    for f in features:
        d += gap * rng.uniform(0.85, 1.15)
        centre = d + SPAN[f] * 0.5
        busy += place(f, centre, t, rng, items, hills)
        cost += COST.get(f, 0.0)
        d += SPAN[f]
    # Pick-ups by a budget of parts: the crayon grinds a part every few units of track and
    # starts with 5; later levels leave less to spare at the platform.
    platform_start = winding_length + FINALE - PLATFORM_BACK
    reserve = 10 - 6 * t + EXTRA_PARTS.get(str(number), 0)
    need = (platform_start - START) * 0.1 / 0.42 + cost + reserve - 5
    big = max(0.15, 0.75 - 0.6 * t)
    sizes = []
    while sum(sizes) < need:
        sizes.append(3 if rng.random() < big else (2 if rng.random() < 0.6 else 1))
    spots = [x / 2.0 for x in range(int(first * 2), int(last * 2)) if all(abs(x / 2.0 - b) > 1.8 for b in busy)]
    if spots and sizes:
        stride = len(spots) / len(sizes)
        for k, size in enumerate(sizes):
            spot = spots[min(len(spots) - 1, int((k + 0.5) * stride))]
            lateral = rng.choice([-1.4, -0.7, 0.0, 0.7, 1.4]) * (0.4 + 0.6 * t)
            items.append((spot, "Collectable_%d" % size, round(lateral, 2)))
    return sorted(items, key=lambda it: it[0]), hills


# Parts added to (or taken from) a level's budget after playtesting: see scripts/balance.sh.
EXTRA_PARTS_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "extra_parts.json")
EXTRA_PARTS = json.load(open(EXTRA_PARTS_FILE)) if os.path.exists(EXTRA_PARTS_FILE) else {}

BASE_THEMES = [
    # sky (top, bottom), ground (base, tiles), track colours (band, stripes)
    (("#4FA6F5", "#DDF1FF"), ("#74CC7E", "#6CC277"), ("#FFEFC9", "#FBE3AE")),
    (("#F58FB6", "#FFE9D6"), ("#F2B45A", "#EBAA4E"), ("#FFF3DF", "#FBE6C3")),
    (("#7D7CF2", "#E3E2FF"), ("#5BC3C0", "#53B8B5"), ("#F6F0FF", "#E9DDFA")),
    (("#39B7E8", "#E0F7FF"), ("#9ED35A", "#95C951"), ("#FFF6D8", "#F9E9B8")),
    (("#FF9A6B", "#FFF0DC"), ("#E86F8A", "#DF6581"), ("#FFF1F1", "#FADDE2")),
    (("#5D8CF0", "#D8E6FF"), ("#F5CE4E", "#EDC443"), ("#FFFBEA", "#F8EDC6")),
    (("#A27BF2", "#F1E6FF"), ("#63CDA0", "#59C396"), ("#F0FFF7", "#D9F5E6")),
    (("#2FB5B0", "#DFFAF5"), ("#F29A55", "#EA904B"), ("#FFF4E8", "#FBE2CB")),
    (("#F46F8E", "#FFE3EA"), ("#7FB8F0", "#74AEE8"), ("#F2F8FF", "#DCEBFA")),
    (("#4D79D9", "#D9E4FA"), ("#C5D65A", "#BACC4F"), ("#FEFFE9", "#F1F3C4")),
    (("#FFB347", "#FFF2D9"), ("#B57BE6", "#AB70DD"), ("#FAF2FF", "#EDDCF8")),
    (("#3F5FCF", "#CAD6FA"), ("#EF6B6B", "#E66161"), ("#FFF0EC", "#F9D9D2")),
]
# Past the twelfth level the skies come round again over other grounds and tracks, so no two
# neighbouring levels look alike.
THEMES = BASE_THEMES + [(BASE_THEMES[(k * 5) % 12][0], BASE_THEMES[(k * 5 + 3) % 12][1], BASE_THEMES[(k * 5 + 7) % 12][2])
                        for k in range(COUNT - len(BASE_THEMES))]


def distance_to_z(points, distance):
    """The z where the track has run `distance` along itself."""
    run = 0.0
    for a, b in zip(points, points[1:]):
        step = math.dist(a, b)
        if run + step >= distance:
            return a[2] + (b[2] - a[2]) * (distance - run) / max(step, 1e-6)
        run += step
    return points[-1][2]


LEVELS = []
for number in range(1, COUNT + 1):
    length, step, amplitude, wavelength, phase, climb = track_shape(number)
    items, hills = layout(number, length)
    flat = winding(length, step, amplitude, wavelength, phase=phase, climb=climb)
    # A hill is laid where its features lie: from distance along the track to z.
    hills = [(distance_to_z(flat, d), h, w) for d, h, w in hills]
    sky, ground, track = THEMES[number - 1]
    LEVELS.append(dict(name=str(number), points=winding(length, step, amplitude, wavelength, phase=phase, climb=climb, hills=hills),
                       sky=sky, ground=ground, track=track, items=items))


def level(d):
    name = d["name"]
    sky = "Materials/Sky_" + name
    track = {
        "name": "Track",
        "components": [
            {"type": "Spline", "fields": {"_points": d["points"]}},
            {"type": "SplineRefHolder"},
            {"type": "TrackRenderer", "fields": {
                "_trackColor": d["track"][0], "_stripeColor": d["track"][1],
                "_groundColor": d["ground"][0], "_groundTileColor": d["ground"][1]}},
        ],
    }
    player = {
        "name": "Player",
        "components": [
            {"type": "SplineFollower", "fields": {"_spline": "Track", "_distance": START}},
            {"type": "MovementController", "fields": {"_transform": "Player/Crayon", "_playerCam": "CM vcam"}},
        ],
        "children": [
            # The follow camera keeps this level's distance until the crayon stands taller.
            {"template": "Prefabs/Crayon", "name": "Crayon", "overrides": [
                {"type": "CrayonStackController", "fields": {"_playerCamMinDistance": 11, "_playerCamCurrentDistance": 11}}]},
            {"name": "LookAt", "transform": {"localPosition": [0, 0.5, 5]}},
        ],
    }
    items = d["items"]
    def put(item):
        node = placed(item[1], item[0], item[2])
        if len(item) > 3:
            node["overrides"] += item[3]
        return node
    pickups = {"name": "Pickups", "children": [put(it) for it in items if it[1].startswith("Collectable")]}
    obstacles = {"name": "Obstacles", "children": [put(it) for it in items if it[1] in ("Blocker", "Cutter")]}
    dots = {"name": "Dots", "children": [put(it) for it in items if it[1].startswith("DotSection")]}
    platform = dict(placed("EndPlatform", polyline_length(d["points"]) - PLATFORM_BACK), name="EndPlatform")
    vcam = {
        "name": "CM vcam",
        "components": [{"type": "VirtualCamera", "fields": {
            "followOffset": [0, 7.5, -8.0], "binding": 1, "damping": [0.25, 0.35, 0.25],
            "lookAtDamping": 0.15, "follow": "Player", "lookAt": "Player/LookAt"}}],
    }
    return {
        "name": "Level_" + name,
        "components": [{"type": "LevelBehaviour", "fields": {"_skybox": sky, "_vCam": "CM vcam"}}],
        "children": [track, player, vcam, pickups, obstacles, dots, platform],
    }


def main():
    os.makedirs(os.path.join(ROOT, "Levels"), exist_ok=True)
    os.makedirs(os.path.join(ROOT, "Materials"), exist_ok=True)
    for d in LEVELS:
        with open(os.path.join(ROOT, "Levels", "Level_%s.json" % d["name"]), "w") as f:
            json.dump(level(d), f, indent=1)
            f.write("\n")
        with open(os.path.join(ROOT, "Materials", "Sky_%s.json" % d["name"]), "w") as f:
            json.dump({"type": "Material", "fields": {"name": "Sky_" + d["name"], "shader": "Sky",
                                                      "topColor": d["sky"][0], "bottomColor": d["sky"][1]}}, f, indent=1)
            f.write("\n")
    with open(os.path.join(ROOT, "Materials", "CrayonStandIn.json"), "w") as f:
        json.dump({"type": "Material", "fields": {"name": "CrayonStandIn", "shader": "Lit", "color": "#FF7A3D"}}, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
