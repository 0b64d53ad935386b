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


def winding(length, step, amplitude, wavelength, phase=0.0, climb=0.0, lead=10.0):
    """Control points of a track that winds sideways (sine) while running along +z, then runs
    straight on for FINALE units (the end platform lies there)."""
    # The track starts behind the crayon's start (START units back) so the camera sees track.
    points = [[0, 0, -START], [0, 0, 0], [0, 0, lead * 0.5]]
    z = lead
    while z <= length + 1e-6:
        t = (z - lead) / wavelength * 2 * math.pi + phase
        ramp = min(1.0, (z - lead) / 15.0, max(0.0, (length - z) / 20.0))  # the first bend eases in, the last out
        x = amplitude * math.sin(t) * ramp
        y = climb * math.sin((z - lead) / max(length - lead, 1) * math.pi)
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


# What lies on each level's track is laid out from the level's difficulty: (distance along the
# track, prefab, lateral offset[, overrides]). A dot section's dots run 0.35 apart back from its
# distance (12 to 14 dots: 4.2 to 4.9 units). The first level teaches: a gentle track, a few
# pick-ups, one easy blocker, one dot section and the end platform; later levels are longer,
# with denser blockers and lower cutters, dot sections that need steering and fewer spare parts.
import random


def layout(number, winding_length):
    rng = random.Random(1000 + number)  # the same layout at every run of the tool
    t = (number - 1) / 11.0  # difficulty, 0 to 1
    first, last = 17.0, winding_length + 6.0
    items = []
    if number == 1:
        # The teaching level, by hand.
        return [(18, "Collectable_3", 0), (24, "Collectable_3", -1.0), (30, "Blocker", 1.2),
                (34, "Collectable_3", 1.0), (41, "DotSection", 0), (46, "Collectable_3", 0),
                (51, "Collectable_2", -1.0)]
    spacing = 6.0 + 2.5 * t                       # between pick-ups
    big = max(0.15, 0.75 - 0.6 * t)               # share of 3-part pick-ups
    blockers = 1 + round(1 + 7 * t)
    cutters = round(0.5 + 3.5 * t)
    dots = 1 + round(2 * t)
    cutter_height = 3.1 - 0.8 * t                 # lower blades cut more
    # Obstacles and dot sections get slots spread along the track, pick-ups fill the rest.
    features = ["Blocker"] * blockers + ["Cutter"] * cutters
    dot_kinds = ["DotSection", "DotSection_Wave", "DotSection_Slant"]
    features += [dot_kinds[min(2, i + (1 if number >= 4 else 0))] if number >= 3 else "DotSection" for i in range(dots)]
    span = last - first
    # Room for each: a dot section needs its 5 units of dots, a player needs time to steer.
    while len(features) > 1 and span / (len(features) + 1) < 6.5:
        features.remove("Blocker" if "Blocker" in features else "Cutter")
    rng.shuffle(features)
    step = span / (len(features) + 1)
    busy = []
    for i, f in enumerate(features):
        d = first + step * (i + 1) + rng.uniform(-0.1, 0.1) * step
        if f == "Blocker":
            lateral = rng.choice([-1.2, 1.2, -0.9, 0.9]) if rng.random() < 0.8 else 0.0
            items.append((d, f, lateral))
        elif f == "Cutter":
            items.append((d, f, 0, [{"type": "ObstacleBehaviour", "fields": {"_height": round(cutter_height, 2)}}]))
        else:
            items.append((d, f, 0))
        busy.append(d)
    # Pick-ups by a budget of parts: the crayon grinds about 0.24 parts a unit of track and starts
    # with 5; later levels leave less to spare at the platform.
    platform_start = winding_length + FINALE - PLATFORM_BACK
    reserve = 10 - 6 * t + EXTRA_PARTS.get(str(number), 0)
    needed = (platform_start - START) * 0.1 / 0.42 + blockers * 1.2 + cutters * 2.5 + reserve - 5
    sizes = []
    while sum(sizes) < needed:
        sizes.append(3 if rng.random() < big else (2 if rng.random() < 0.6 else 1))
    free = [x / 2.0 for x in range(int(first * 2), int(last * 2)) if all(abs(x / 2.0 - b) > 1.8 for b in busy)]
    if free and sizes:
        stride = len(free) / len(sizes)
        for k, size in enumerate(sizes):
            spot = free[min(len(free) - 1, int((k + 0.5) * stride))]
            lateral = rng.choice([-1.4, -0.7, 0.0, 0.7, 1.4]) * (0.4 + 0.6 * t)
            items.append((spot, "Collectable_%d" % size, round(lateral, 2)))
    return sorted(items, key=lambda it: it[0])


# Parts added to (or taken from) a level's budget after playtesting: see scripts/balance.sh.
EXTRA_PARTS_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "extra_parts.json")
EXTRA_PARTS = json.load(open(EXTRA_PARTS_FILE)) if os.path.exists(EXTRA_PARTS_FILE) else {}

THEMES = [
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

TRACKS = [
    # winding length, step, amplitude, wavelength, phase, climb
    (40, 10, 2.0, 70, 0.0, 0.0),
    (44, 9, 3.5, 48, math.pi, 0.0),
    (48, 8, 4.0, 40, 0.0, 1.5),
    (52, 8, 5.0, 44, math.pi / 2, 0.0),
    (56, 8, 3.0, 30, 0.0, 2.5),
    (60, 7, 5.5, 38, math.pi, 0.0),
    (64, 7, 4.5, 32, 0.5, 3.0),
    (68, 7, 6.0, 42, 2.0, 0.0),
    (72, 6, 4.0, 26, 0.0, 2.0),
    (76, 6, 6.5, 36, math.pi, 3.5),
    (84, 6, 5.0, 28, 1.0, 0.0),
    (92, 6, 6.0, 30, 0.3, 4.0),
]

LEVELS = []
for i, (length, step, amplitude, wavelength, phase, climb) in enumerate(TRACKS):
    sky, ground, track = THEMES[i]
    LEVELS.append(dict(name=str(i + 1), points=winding(length, step, amplitude, wavelength, phase=phase, climb=climb),
                       sky=sky, ground=ground, track=track, items=layout(i + 1, length)))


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
