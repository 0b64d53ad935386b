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


# What lies on each level's track: (distance along the track, prefab, lateral offset). A dot
# section's dots run 0.35 apart back from its distance (12 to 14 dots: 4.2 to 4.9 units).
ITEMS = {
    "1": [
        (20, "Collectable_3", 0), (26, "Blocker", 1.2), (31, "Collectable_3", -1.0), (38, "DotSection", 0),
        (44, "Collectable_3", 0), (50, "Blocker", -1.2), (56, "Collectable_3", 1.0), (62, "Cutter", 0),
        (67, "Collectable_3", 0), (75, "DotSection_Wave", 0), (81, "Collectable_3", -1.0), (87, "Blocker", 1.2),
        (93, "Collectable_3", 0), (101, "DotSection_Slant", 0), (107, "Collectable_3", 1.0), (113, "Blocker", -1.2),
        (119, "Collectable_3", 0), (125, "Collectable_2", 0),
    ],
    "2": [
        (20, "Collectable_3", -1.0), (26, "Blocker", 1.0), (32, "Collectable_3", 1.2), (39, "DotSection_Wave", 0),
        (45, "Collectable_3", 0), (51, "Cutter", 0), (56, "Collectable_3", -1.2), (62, "Blocker", 1.0),
        (68, "Collectable_3", 1.0), (76, "DotSection_Slant", 0), (82, "Collectable_3", 0), (88, "Blocker", 1.3),
        (93, "Blocker", -1.3), (99, "Collectable_3", 0), (107, "DotSection", 0), (113, "Collectable_3", -1.0),
        (119, "Cutter", 0), (124, "Collectable_3", 1.0), (131, "Blocker", -1.2), (137, "Collectable_3", 0),
        (143, "Collectable_2", 0),
    ],
    "3": [
        (20, "Collectable_3", 1.0), (26, "Blocker", -1.0), (32, "Collectable_3", -1.2), (39, "DotSection", 0),
        (45, "Collectable_3", 0), (51, "Cutter", 0), (56, "Collectable_3", 1.0), (62, "Blocker", -1.2),
        (68, "Collectable_3", -1.0), (76, "DotSection_Wave", 0), (82, "Collectable_3", 0), (88, "Blocker", 1.3),
        (94, "Cutter", 0), (99, "Collectable_3", -1.0), (107, "DotSection_Slant", 0), (113, "Collectable_3", 1.0),
        (119, "Blocker", -1.3), (125, "Collectable_3", 0), (131, "Cutter", 0), (136, "Collectable_3", -1.0),
        (142, "Blocker", 1.2), (148, "Collectable_3", 0), (155, "Collectable_2", 0),
    ],
}


LEVELS = [
    # name, track, sky (top, bottom), ground (base, tiles), track colours (band, stripes)
    dict(name="1", points=winding(110, 10, 3.0, 60),
         sky=("#4FA6F5", "#DDF1FF"), ground=("#74CC7E", "#6CC277"), track=("#FFEFC9", "#FBE3AE")),
    dict(name="2", points=winding(130, 9, 5.0, 48, phase=math.pi),
         sky=("#F58FB6", "#FFE9D6"), ground=("#F2B45A", "#EBAA4E"), track=("#FFF3DF", "#FBE6C3")),
    dict(name="3", points=winding(150, 8, 4.0, 36, climb=3.0),
         sky=("#7D7CF2", "#E3E2FF"), ground=("#5BC3C0", "#53B8B5"), track=("#F6F0FF", "#E9DDFA")),
]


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
    items = ITEMS.get(name, [])
    pickups = {"name": "Pickups", "children": [placed(p, d, x) for d, p, x in items if p.startswith("Collectable")]}
    obstacles = {"name": "Obstacles", "children": [placed(p, d, x) for d, p, x in items if p in ("Blocker", "Cutter")]}
    dots = {"name": "Dots", "children": [placed(p, d, x) for d, p, x in items if p.startswith("DotSection")]}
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
