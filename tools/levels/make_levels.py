#!/usr/bin/env python3
"""Writes the shipped level templates (assets/Levels/Level_<n>.json) and their sky materials
from the compact descriptions below.

A level is a track (control points of a spline, mostly running along +z), a look (sky, ground
and track colours) and the things placed along the track by distance and lateral offset. Run it
after changing a description:  python3 tools/levels/make_levels.py
"""
import json
import math
import os

START = 12.0  # the crayon starts this far along the track
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")


def winding(length, step, amplitude, wavelength, phase=0.0, climb=0.0, lead=10.0):
    """Control points of a track that winds sideways (sine) while running along +z."""
    # The track starts behind the crayon's start (START units back) so the camera sees track.
    points = [[0, 0, -START], [0, 0, 0], [0, 0, lead * 0.5]]
    z = lead
    while z <= length + 1e-6:
        t = (z - lead) / wavelength * 2 * math.pi + phase
        ramp = min(1.0, (z - lead) / 15.0)  # the first bend eases in
        x = amplitude * math.sin(t) * ramp
        y = climb * math.sin((z - lead) / max(length - lead, 1) * math.pi)
        points.append([round(x, 3), round(y, 3), round(z, 3)])
        z += step
    return points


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
            {"name": "Crayon", "children": [
                {"name": "Body", "transform": {"localPosition": [0, 0.9, 0]},
                 "components": [{"type": "MeshRenderer", "fields": {"mesh": {"kind": "Cylinder", "radius": 0.32, "height": 1.4}, "material": "Materials/CrayonStandIn"}}]},
                {"name": "Tip", "transform": {"localPosition": [0, 0.1, 0]},
                 "components": [{"type": "MeshRenderer", "fields": {"mesh": {"kind": "Sphere", "radius": 0.3}, "material": "Materials/CrayonStandIn"}}]},
            ]},
            {"name": "LookAt", "transform": {"localPosition": [0, 0.5, 5]}},
        ],
    }
    vcam = {
        "name": "CM vcam",
        "components": [{"type": "VirtualCamera", "fields": {
            "followOffset": [0, 7.5, -8.0], "binding": 1, "damping": [0.25, 0.35, 0.25],
            "lookAtDamping": 0.15, "follow": "Player", "lookAt": "Player/LookAt"}}],
    }
    return {
        "name": "Level_" + name,
        "components": [{"type": "LevelBehaviour", "fields": {"_skybox": sky, "_vCam": "CM vcam"}}],
        "children": [track, player, vcam],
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
