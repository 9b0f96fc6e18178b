#!/usr/bin/env python3
"""Writes the four level scenes (first..fourth.scene.json), ten level patterns each, from the
compact level table below: per level its waves, and per wave how many enemies, where they stand,
the hostages among them, the way on (a walk, a ramp up or down, a flight) and what makes the wave
hard. The land, the route's points, the characters, the traps and the dressing of each world's
setting are laid out from that table. Run it again after changing the table:

    python3 content/scenes/levels/make_levels.py

`--check` writes nothing and exits 1 naming each shipped scene that differs from what the table
writes (the test suite runs it). The output is the same for the same table (the scatter of props
is seeded per level).
"""

import json
import math
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# --------------------------------------------------------------------------- the level table
# A wave: W(enemies, ...) with
#   dist     units from the stop to the enemies' first row
#   turn     z of the stop (the route turns towards it)
#   rise     height of this wave's terrace above the previous one (a ramp leads up or down)
#   fly      the player flies to this wave's stop (over a gap or an obstacle)
#   hostages list of 'among' (in the row), 'front' (between the player and the row),
#            'pace' (walks to and fro across the row while the wave is fought)
#   tnt, pit, crate   a TNT charge among the row, a kill-zone pit in an enemy's way, a loose crate
#   speed, strike, dodge, once   the wave's enemySpeed, strikeTime, dodgeWidth and comeAtOnce
#   nopause  no pause after the wave that follows this one is cleared
#   side     a move point off to this side (-1 or 1) after the wave, before the way on


def W(n, **k):
    k["n"] = n
    return k


# Each world's baseline; a wave's own values add to these.
WORLD_BASE = [
    dict(speed=2.6, strike=3.6, dist=11.0, spare=2.6, extra=0),
    dict(speed=3.1, strike=3.2, dist=11.5, spare=2.3, extra=0),
    dict(speed=4.3, strike=2.3, dist=10.5, spare=1.7, extra=1),
    dict(speed=5.6, strike=1.25, dist=8.5, spare=1.5, extra=3),
]

LEVELS = [
    # ---- world 1: the farm yard, noon
    ("Yard", [W(2, turn=0, dist=-2), W(2, turn=1.5, side=-1), W(1, hostages=["among"], turn=0)]),
    ("Depot", [W(2, hostages=["among"], turn=-1), W(2, hostages=["among"], turn=1.5, rise=1.5), W(2, turn=-0.5, side=1)]),
    ("Orchard", [W(2, pit=True, turn=0), W(2, hostages=["among"], turn=-2, fly=True), W(3, hostages=["among"], turn=0.5, rise=1.5)]),
    ("Lane", [W(3, turn=1), W(2, hostages=["among"], crate=True, turn=-1.5), W(2, hostages=["among"], rise=-1.5, turn=0)]),
    ("Barnyard", [W(3, turn=0, nopause=True), W(2, hostages=["among"], pit=True, turn=2), W(3, hostages=["among"], crate=True, turn=0, rise=1.5)]),
    ("Paddock", [W(2, tnt=True, turn=-1), W(3, hostages=["front"], turn=1.5, fly=True), W(2, turn=0, speed=0.3)]),
    ("Haystack hill", [W(2, turn=0, side=1), W(3, hostages=["among"], rise=2, turn=-2), W(3, hostages=["among"], rise=1, crate=True, turn=1)]),
    ("Mill bank", [W(3, pit=True, turn=1, nopause=True), W(2, turn=-1), W(3, hostages=["among", "among"], tnt=True, rise=-2, turn=1.5)]),
    ("Cattle run", [W(3, turn=0, speed=0.3, nopause=True), W(3, hostages=["front"], turn=2, fly=True), W(3, hostages=["among"], turn=-1, rise=1.5, speed=0.3)]),
    ("Farmstead", [W(2, turn=0, side=-1), W(3, hostages=["among"], tnt=True, rise=1.5, turn=-2), W(3, hostages=["among"], fly=True, turn=1.5),
                   W(7, hostages=["among", "among"], once=3, turn=0, dist=2, speed=0.3)]),
    # ---- world 2: the docks, morning
    ("Wharf", [W(2, turn=0, side=-1), W(2, hostages=["among"], turn=1.5), W(2, hostages=["among"], tnt=True, turn=-1), W(2, turn=0)]),
    ("Pier", [W(3, hostages=["among"], turn=-1.5), W(3, hostages=["among"], crate=True, turn=1, rise=1.5), W(3, turn=-1, side=-1, speed=0.3)]),
    ("Quay", [W(2, turn=1, nopause=True), W(3, hostages=["among"], turn=-1), W(3, hostages=["front"], turn=1.5, fly=True)]),
    ("Warehouse", [W(3, pit=True, turn=0), W(3, hostages=["among"], rise=2, turn=-2), W(3, hostages=["among"], tnt=True, turn=1)]),
    ("Harbour", [W(3, turn=-1, nopause=True), W(3, hostages=["among"], turn=1, once=2, spare=0.6), W(4, hostages=["among"], rise=-2, turn=-1), W(3, hostages=["front"], turn=1)]),
    ("Dry dock", [W(3, turn=0, side=1), W(3, hostages=["pace"], rise=-2, turn=-1.5), W(3, hostages=["among"], rise=2, crate=True, turn=1.5)]),
    ("Slipway", [W(3, tnt=True, turn=1), W(4, hostages=["among"], fly=True, turn=-2), W(3, hostages=["front"], turn=0, speed=0.3)]),
    ("Loading deck", [W(3, turn=-1, nopause=True), W(3, hostages=["among", "pace"], rise=1.5, turn=1.5), W(4, hostages=["among"], pit=True, turn=-1, rise=1.5)]),
    ("Breakwater", [W(4, hostages=["among"], turn=0, speed=0.3), W(3, hostages=["front"], turn=2, fly=True, nopause=True), W(4, hostages=["pace"], turn=-1.5, speed=0.3)]),
    ("Container yard", [W(3, turn=0, side=1), W(4, hostages=["among"], tnt=True, rise=2, turn=-2), W(3, hostages=["pace"], fly=True, turn=1.5),
                        W(8, hostages=["among", "among"], once=3, turn=0, dist=1, speed=0.3)]),
    # ---- world 3: the quarry, afternoon
    ("Quarry", [W(3, pit=True, turn=0, side=1), W(3, hostages=["among"], turn=-1.5, rise=2), W(3, hostages=["among"], turn=1, crate=True)]),
    ("Cutting", [W(3, turn=1), W(3, hostages=["among"], dodge=0.8, turn=-1), W(3, hostages=["among"], rise=2, crate=True, turn=1)]),
    ("Gravel pit", [W(3, turn=0, nopause=True), W(3, hostages=["pace"], dodge=0.8, turn=2), W(4, hostages=["among"], tnt=True, rise=-1.5, turn=0)]),
    ("Upper bench", [W(3, turn=-1, dodge=0.8), W(3, hostages=["among"], rise=2.5, turn=1.5), W(3, hostages=["front"], rise=2, turn=-1, dodge=0.8)]),
    ("Rail yard", [W(4, crate=True, turn=0), W(3, hostages=["pace"], fly=True, turn=-2, dodge=1.0, spare=0.6), W(4, hostages=["among"], tnt=True, turn=1)]),
    ("Crusher", [W(3, pit=True, turn=1, nopause=True), W(4, hostages=["among"], dodge=1.0, turn=-1), W(3, hostages=["front"], rise=2, turn=1.5, dodge=1.0)]),
    ("Scree slope", [W(3, turn=0, side=-1), W(4, hostages=["among"], rise=-2, turn=-2, dodge=1.0), W(4, hostages=["pace"], rise=-2, turn=1, once=2)]),
    ("Sand hollow", [W(4, turn=-1, speed=0.3), W(3, hostages=["among", "among"], fly=True, turn=2, dodge=1.0), W(4, hostages=["among"], turn=0, dodge=1.0, speed=0.3)]),
    ("Blast face", [W(4, tnt=True, turn=1, nopause=True), W(4, hostages=["among"], turn=-1.5, dodge=1.2), W(3, hostages=["front"], rise=2.5, turn=1, dodge=1.2),
                    W(4, hostages=["pace"], turn=-1, speed=0.3)]),
    ("Deep pit", [W(3, turn=0, side=1), W(4, hostages=["among"], pit=True, rise=-2, turn=-2, dodge=1.0), W(4, hostages=["pace"], fly=True, turn=1.5, dodge=1.0),
                  W(8, hostages=["among", "among"], once=3, turn=0, dist=1, dodge=0.6, speed=0.3)]),
    # ---- world 4: the rooftops, sunset
    ("Rooftops", [W(3, turn=0, side=-1), W(3, hostages=["among"], turn=1.5), W(3, hostages=["among"], tnt=True, turn=-1, fly=True), W(3, turn=0, dodge=1.0)]),
    ("Skyline", [W(3, hostages=["among"], turn=-1.5, dodge=1.0), W(4, hostages=["among"], crate=True, turn=1, fly=True, rise=2), W(3, turn=-1, tnt=True)]),
    ("Tower", [W(3, turn=1, nopause=True), W(4, hostages=["pace"], turn=-1, dodge=1.0), W(4, hostages=["front"], turn=1.5, fly=True, rise=3)]),
    ("Ledges", [W(4, turn=0, dodge=1.0), W(3, hostages=["among"], fly=True, rise=-2, turn=-2), W(4, hostages=["pace"], fly=True, turn=1.5, dodge=1.2)]),
    ("Water tanks", [W(4, tnt=True, turn=1, nopause=True), W(4, hostages=["among"], rise=2, turn=-1.5, dodge=1.2), W(4, hostages=["front"], fly=True, turn=1, dodge=1.2)]),
    ("Fire escape", [W(3, turn=0, side=1, dodge=1.2), W(4, hostages=["pace"], rise=2.5, turn=-2), W(4, hostages=["among"], rise=2.5, pit=True, turn=1, dodge=1.2)]),
    ("Billboard", [W(4, turn=-1, speed=0.3), W(4, hostages=["front", "among"], fly=True, turn=2, dodge=1.2, nopause=True), W(4, hostages=["pace"], turn=0, dodge=1.2, speed=0.3)]),
    ("Penthouse", [W(4, crate=True, turn=1, dodge=1.2), W(4, hostages=["among", "pace"], fly=True, rise=3, turn=-1.5), W(5, hostages=["among"], once=3, turn=1, dodge=1.4, spare=0.6)]),
    ("Antenna row", [W(4, tnt=True, turn=0, nopause=True), W(4, hostages=["pace"], fly=True, turn=-2, dodge=1.4), W(4, hostages=["front"], fly=True, turn=1.5, dodge=1.4),
                     W(4, hostages=["among"], turn=0, speed=0.3)]),
    ("Summit", [W(4, turn=0, side=-1, dodge=1.2, dist=1), W(4, hostages=["among"], tnt=True, fly=True, rise=2, turn=-2, dist=1, strike=0.15), W(4, hostages=["pace"], fly=True, rise=2, turn=1.5, dodge=1.4, dist=1, strike=0.15),
                W(9, hostages=["among", "among"], once=3, turn=0, dist=1, dodge=0.6)]),
]

MONEY = [550, 600, 650, 700, 800, 850, 900, 950, 1000, 1200,
         900, 1000, 1100, 1200, 1300, 1350, 1400, 1450, 1500, 1800,
         1600, 1700, 1750, 1800, 1850, 1900, 1950, 2000, 2100, 2400,
         2000, 2100, 2200, 2300, 2400, 2450, 2500, 2600, 2700, 3200]

# --------------------------------------------------------------------------- the four settings

WORLDS = [
    dict(
        file="first", prefix="a",
        look={"skyColour": "#3fa9f2", "horizonColour": "#d6efff", "ambientColour": "#47526a", "groundColour": "#352c20",
              "fogStart": 45, "fogEnd": 160, "fogHeight": 14, "exposure": 1.0, "saturation": 1.04, "shadowTint": "#0c0a1c",
              "palette": ["#3fa9f2", "#78b85a", "#f1dfae", "#c07a40", "#3f86cf", "#f2c65a"]},
        sun=dict(rotation=[55, 240, 0], colour="#ffecd0", intensity=0.7),
        ground="PropGrass", path="PropPath", ramp="PropPlank", far=("Fields", "PropGrassFar", -0.56),
        edge=("Fence", 6.0, 7.7), scatter=["Crate", "CrateStack", "Barrel", "HayBale", "Crate"],
        outer=[("Tree", 12.0, 19.0, 3.0), ("Hedge", 9.5, 9.6, 14.0)], landmark=("Barn", -12.0, 90),
        obstacle="hedge", roofs=False),
    dict(
        file="second", prefix="b",
        look={"skyColour": "#2f8fe0", "horizonColour": "#cde8f8", "ambientColour": "#45536e", "groundColour": "#2c3238",
              "fogStart": 50, "fogEnd": 180, "fogHeight": 14, "exposure": 1.0, "saturation": 1.12, "shadowTint": "#080c1c",
              "palette": ["#2f8fe0", "#a9b7c2", "#2f93d6", "#f07f2e", "#22a596", "#f6bb2b"]},
        sun=dict(rotation=[50, 230, 0], colour="#fff1dc", intensity=0.7),
        ground="PropConcrete", path="PropLane", ramp="PropSteelDark", far=("Sea", "PropWater", -1.6),
        edge=("Bollard", 7.0, 7.5), scatter=["Crate", "CrateStack", "Barrel", "Crate"],
        outer=[("ContainerTeal", 9.6, 9.6, 8.5), ("ContainerOrange", 9.6, 9.6, 8.5)], landmark=("Crane", -12.0, 0),
        obstacle="containers", roofs=False, wall="PropSteelDark"),
    dict(
        file="third", prefix="c",
        look={"skyColour": "#4d9ee6", "horizonColour": "#ffe0b3", "ambientColour": "#4c4e6a", "groundColour": "#3d2a1c",
              "fogStart": 40, "fogEnd": 150, "fogHeight": 16, "exposure": 1.0, "saturation": 1.12, "shadowTint": "#140a1a",
              "palette": ["#4d9ee6", "#eab073", "#c17f4f", "#8e6a52", "#5c6370", "#d8b13a"]},
        sun=dict(rotation=[58, 250, 0], colour="#ffe4bc", intensity=0.72),
        ground="PropSandstone", path="PropGravel", ramp="PropGravel", far=("Quarry floor", "PropRockDark", -0.55),
        edge=("Cliff", 12.0, 11.5), scatter=["Timber", "Barrel", "MineCart", "Rock"],
        outer=[("Boulder", 9.6, 10.0, 11.0)], landmark=None, rails=True,
        obstacle="boulders", roofs=False),
    dict(
        file="fourth", prefix="d",
        look={"skyColour": "#4258c4", "horizonColour": "#ffb48c", "ambientColour": "#5a5686", "groundColour": "#3a2a34",
              "fogStart": 35, "fogEnd": 170, "fogHeight": 30, "exposure": 1.0, "saturation": 1.12, "shadowTint": "#140c24",
              "palette": ["#4258c4", "#c98bb8", "#ffb48c", "#adacd0", "#c95a43", "#9a6a48"]},
        sun=dict(rotation=[16, 55, 0], colour="#ffc890", intensity=0.85),
        ground="PropRoof", path="PropWalkway", ramp="PropSteelDark", far=("Street", "PropSteelDark", -40.0),
        edge=("Parapet", 8.0, 7.8), scatter=["Vent", "Chimney", "AirUnit", "Vent"],
        outer=[("WaterTower", 6.2, 6.2, 40.0)], landmark=None, towers=True,
        obstacle=None, roofs=True),
]

HALF_WIDTH = 8.0       # a terrace's half width in z
RAMP_SLOPE = 1.0 / 3.0  # rise per unit of a ramp
FLY_GAP = 5.0          # the rooftops' gap between buildings crossed by a flight
CLEAR = 1.7            # units scattered props keep from a route, a sight line or an enemy's way
CAMERA_BACK, CAMERA_UP = 6.2, 4.6  # where the player's camera stands behind and above it
SIGHT_CLEAR = 1.5      # degrees a later wave's hostage keeps from an earlier wave's enemies, edge to edge

# --------------------------------------------------------------------------- helpers


def r2(v):
    return round(v, 2)


def vec(*v):
    return [r2(x) for x in v]


def box(name, pos, scale, material, collider=True, rotation=None, oid=None):
    o = {"name": name, "position": vec(*pos), "scale": vec(*scale),
         "behaviours": [{"type": "MeshRenderer", "fields": {"primitive": "Box", "materials": [material]}}]}
    if rotation:
        o["rotation"] = vec(*rotation)
    if collider:
        o["behaviours"].append({"type": "BoxCollider", "fields": {"size": [1, 1, 1]}})
    if oid:
        o["id"] = oid
    return o


def place(template, pos, yaw=0, name=None):
    o = {"name": name or template, "template": template, "position": vec(*pos)}
    if yaw:
        o["rotation"] = [0, yaw, 0]
    return o


def point(oid, name, pos, yaw=None):
    o = {"id": oid, "name": name, "position": vec(*pos)}
    if yaw is not None:
        o["rotation"] = [0, yaw, 0]
    return o


def flight_curve(peak):
    return {"keys": [{"time": 0, "value": 0, "inTangent": 0, "outTangent": r2(peak * 2.5)},
                     {"time": 0.5, "value": r2(peak), "inTangent": 0, "outTangent": 0},
                     {"time": 1, "value": 0, "inTangent": r2(-peak * 2.5), "outTangent": 0}]}


EVAC_CURVE = {"keys": [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 6},
                       {"time": 0.5, "value": 3, "inTangent": 0, "outTangent": 0},
                       {"time": 1, "value": 0, "inTangent": -6, "outTangent": 0}]}


def seg_dist(p, a, b):
    """Distance in the ground plane from p to the segment a-b (x, z)."""
    ax, az = a[0], a[2]
    bx, bz = b[0], b[2]
    px, pz = p[0], p[2]
    dx, dz = bx - ax, bz - az
    L = dx * dx + dz * dz
    t = 0.0 if L == 0 else max(0.0, min(1.0, ((px - ax) * dx + (pz - az) * dz) / L))
    return math.hypot(px - (ax + t * dx), pz - (az + t * dz))


def SightGap(eye, path, reach, target, radius):
    """The smallest angle in degrees, seen from `eye`, between the edge of a body walking along
    `path` (`reach` units round its middle, a sidestep included) and the edge of a body of
    `radius` round `target`: negative where one covers the other."""
    def look(q):
        d = [q[i] - eye[i] for i in range(3)]
        n = math.sqrt(sum(c * c for c in d)) or 1.0
        return [c / n for c in d], n
    to, far = look(target)
    own = math.degrees(math.atan2(radius, far))
    best = 180.0
    for step in range(21):
        t = step / 20.0
        q = [path[0][i] + (path[1][i] - path[0][i]) * t for i in range(3)]
        at, near = look(q)
        cos = max(-1.0, min(1.0, sum(a * b for a, b in zip(at, to))))
        best = min(best, math.degrees(math.acos(cos)) - math.degrees(math.atan2(reach, near)) - own)
    return best


# --------------------------------------------------------------------------- one level


class LevelBuilder:
    def __init__(self, world, wi, li, name, waves):
        self.world, self.wi, self.li, self.name = world, wi, li, name
        self.waves = waves
        self.pid = "%s%d" % (world["prefix"], li)
        self.rand = random.Random(1000 * (wi + 1) + li)
        self.children = []      # objects of the land
        self.dressing = []      # props under the land's Dressing
        self.clear = []         # segments scattered props keep away from
        self.terraces = []      # (x_near, x_far, z, height)
        self.iterations = []
        self.count = 0
        self.sights = []        # (eye, reach, enemy paths) of each wave laid out so far

    def nid(self, kind):
        self.count += 1
        return "%s%s%d" % (self.pid, kind, self.count)

    def base(self, key, wave):
        return WORLD_BASE[self.wi][key] + wave.get(key, 0.0)

    def build(self):
        w = self.world
        # The lowest terrace stands on the level's floor (y 0, where the debris lands).
        heights, hh = [0.0], 0.0
        for wave in self.waves[1:]:
            hh += wave.get("rise", 0.0)
            heights.append(hh)
        base_h = -min(heights)
        start = (4.0, base_h, 0.0)
        sid = self.pid + "start"
        self.children.append(point(sid, "Start", start, 270))
        route = [start]
        legs = []         # (from, to, kind) for the path strips
        h = base_h
        x_near = 10.0     # near (+x) end of the current terrace
        stop = (-4.0, h, self.waves[0].get("turn", 0.0))
        for k, wave in enumerate(self.waves):
            last = k == len(self.waves) - 1
            dist = self.base("dist", wave)
            stop_id = self.nid("stop")
            self.children.append(point(stop_id, "Stop %d" % k, stop))
            legs.append((route[-1], stop))
            route.append(stop)
            humans = self.characters(k, wave, stop, dist)
            back_row = stop[0] - dist - 2.0 * ((wave["n"] - 1) // 4)
            x_far = back_row - 4.0
            if last:
                # the pick-up pad lies past the last wave's row, the land runs on beyond it
                x_far = min(back_row - 9.0, stop[0] - 15.0)
            info = {"humans": humans, "reachPlayerPosition": stop_id}
            info["enemySpeed"] = r2(self.base("speed", wave))
            info["strikeTime"] = r2(self.base("strike", wave))
            if wave.get("dodge"):
                info["dodgeWidth"] = wave["dodge"]
            if wave.get("once"):
                info["comeAtOnce"] = wave["once"]
            if wave.get("nopause"):
                info["noPauseBetweenMoves"] = True
            if last:
                self.terraces.append((x_near, x_far, stop[2], h))
                self.iterations.append(info)
                self.evacuation(stop, h, route, legs, min(stop[0] - 8.0, back_row - 2.5))
                break
            nxt = self.waves[k + 1]
            rise = nxt.get("rise", 0.0)
            z2 = nxt.get("turn", 0.0)
            moves = []
            if wave.get("side"):
                side_pt = (stop[0] - 4.0, h, stop[2] + 3.0 * wave["side"])
                moves.append(side_pt)
            edge = (x_far + 1.5, h, z2)
            moves.append(edge)
            if nxt.get("fly"):
                gap = FLY_GAP if w["roofs"] else 0.0
                self.terraces.append((x_near, x_far, stop[2], h))
                h2 = h + rise
                x_near = x_far - gap
                nstop = (x_near - 6.0, h2, z2)
                if not w["roofs"]:
                    # under the top of the flight
                    self.obstacle((edge[0] + nstop[0]) / 2, z2, h, h2)
                info["flyToNextMovePoint"] = True
                peak = 3.5 + max(0.0, rise) * 0.5
                info["flyYCurve"] = flight_curve(peak)
                info["speed"] = 0.8
                self.clear.append((edge, nstop))
            elif rise:
                run = abs(rise) / RAMP_SLOPE
                r0 = (x_far, h, z2)
                r1 = (x_far - run, h + rise, z2)
                moves += [r0, r1]
                if rise > 0:
                    # the lower terrace runs on under the ramp
                    self.terraces.append((x_near, x_far - run, stop[2], h))
                    x_near = x_far - run
                else:
                    self.terraces.append((x_near, x_far, stop[2], h))
                    x_near = x_far
                self.ramp(r0, r1)
                nstop = (r1[0] - 5.0, h + rise, z2)
                h2 = h + rise
            else:
                self.terraces.append((x_near, x_far, stop[2], h))
                x_near = x_far
                nstop = (x_far - 6.0, h, z2)
                h2 = h
            ids = []
            for m, p in enumerate(moves):
                mid = self.nid("m")
                self.children.append(point(mid, "Move %d%s" % (k, "abcd"[m]), p))
                ids.append(mid)
                legs.append((route[-1], p))
                route.append(p)
            info["movePoints"] = ids
            self.iterations.append(info)
            if nxt.get("fly"):
                route.append(nstop)
            stop, h = nstop, h2
        for a, b in zip(route, route[1:]):
            self.clear.append((a, b))
        self.lands()
        self.dress(legs)
        return self.land_object()

    # ---- characters and traps
    def out_of_earlier_sight(self, places):
        """The first of `places` that an earlier wave's fight does not look across: a tap a
        finger's width beside an enemy walking in must not find a later wave's hostage standing
        far behind it, on the same line from the camera. The place seen at the widest gap when
        none is clear by SIGHT_CLEAR."""
        def gap(p):
            target = (p[0], p[1] + 1.1, p[2])  # a hostage holds its hands up: 2.2 tall
            return min([SightGap(eye, path, reach, target, 1.1)
                        for eye, reach, paths in self.sights for path in paths], default=180.0)
        for p in places:
            if gap(p) >= SIGHT_CLEAR:
                return p
        return max(places, key=gap)

    def characters(self, k, wave, stop, dist):
        # a world's extra enemies in every wave that does not come a few at a time
        n = wave["n"] + (0 if wave.get("once") else WORLD_BASE[self.wi]["extra"])
        ids = []
        enemies = []
        h = stop[1]
        hostages = list(wave.get("hostages", []))
        among = [m for m in hostages if m in ("among", "pace")]
        rows = (n + 3) // 4
        # Hostages among the enemies stand at the ends of the last row, a `spare` apart from the
        # nearest enemy: no enemy waits behind them, and the enemies walk in towards the player,
        # away from them. (A hostage in the middle would be where every approach ends on screen.)
        hrow = rows - 1
        gap = 2.0
        spare = WORLD_BASE[self.wi]["spare"] + wave.get("spare", 0.0)
        positions = []
        for i in range(n):
            r, c = divmod(i, 4)
            per = min(4, n - 4 * r)
            z = stop[2] + (c - (per - 1) / 2.0) * gap
            x = stop[0] - dist - 2.0 * r - self.rand.uniform(0.0, 0.8)
            positions.append((x, h, z))
        for p in positions:
            eid = self.nid("e")
            self.children.append({"id": eid, "name": "Enemy " + eid, "template": "Enemy",
                                  "position": vec(*p), "rotation": [0, 90, 0]})
            ids.append(eid)
            enemies.append((eid, p))
            self.clear.append((p, stop))
            self.clear.append(((stop[0] + 4.5, h, stop[2] + 0.9), p))
        last_row = [p[2] for _, p in enemies]  # outside every row, not only the last
        first_row = [p[2] for _, p in enemies[:4]]
        # hostages
        taken = []
        for i, mode in enumerate(hostages):
            hid = self.nid("h")
            if mode == "front":
                # before the first row, just outside its leftmost enemy: a throw at that enemy
                # passes close by until it walks in
                places = [(stop[0] - dist * 0.7, h, min(first_row) - 1.0),
                          (stop[0] - dist * 0.7, h, max(first_row) + 1.0)]
            else:
                k = among.index(mode) if among.count(mode) == 1 else i
                # at the end of the row on its own side, else the other, else further out
                places = []
                for out in (0.0, 1.0, 2.0):
                    for side in ((1.0, -1.0) if k % 2 == 0 else (-1.0, 1.0)):
                        edge = max(last_row) if side > 0 else min(last_row)
                        z = edge + side * (spare + 1.6 * (k // 2) + out)
                        if out == 0.0 or abs(z - stop[2]) <= HALF_WIDTH - 1.0:
                            places.append((stop[0] - dist - 2.0 * hrow - 0.4, h, z))
            p = self.out_of_earlier_sight([q for q in places if q not in taken] or places)
            taken.append(p)
            self.clear.append((p, p))  # no prop where a hostage stands
            o = {"id": hid, "name": "Hostage " + hid, "template": "Hostage",
                 "position": vec(*p), "rotation": [0, 90, 0]}
            if mode == "pace":
                # in behind the row and back
                pid = self.nid("pace")
                side = 1.0 if p[2] <= stop[2] else -1.0
                self.children.append(point(pid, "Pace " + hid, (p[0] - 0.8, h, p[2] + 1.8 * side)))
                self.clear.append((p, (p[0] - 0.8, h, p[2] + 1.8 * side)))
                o["overrides"] = {"Hostage": {"paceTo": pid}}
            self.children.append(o)
            ids.append(hid)
        # what the camera looks across while this wave walks in (its body's middle, from where
        # it stands to where it strikes)
        self.sights.append(((stop[0] + CAMERA_BACK, h + CAMERA_UP, stop[2]), 0.9 + wave.get("dodge", 0.0),
                            [((p[0], h + 0.9, p[2]), (stop[0] - 1.5, h + 0.9, stop[2])) for p in positions]))
        # traps and loose things
        if wave.get("tnt") and enemies:
            mid = enemies[len(enemies) // 2][1]
            tp = (mid[0] + 1.2, h + 0.4, mid[2] + 1.0)
            near = [eid for eid, p in enemies if math.hypot(p[0] - tp[0], p[2] - tp[2]) < 3.6]
            self.children.append({
                "id": self.nid("tnt"), "name": "TNT", "layer": 2, "position": vec(*tp),
                "behaviours": [{"type": "BoxCollider", "fields": {"size": [1.8, 1.8, 1.8], "isTrigger": True}},
                               {"type": "TNTLogic", "fields": {"blowPrefab": "BlastEffect", "humans": near}}],
                "children": [{"name": "Charge", "scale": [0.8, 0.8, 0.8], "behaviours": [
                    {"type": "MeshRenderer", "fields": {"primitive": "Cylinder", "materials": ["LevelTnt"]}},
                    {"type": "BoxCollider", "fields": {"size": [1, 1, 1], "isTrigger": True}}]}]})
        if wave.get("pit") and enemies:
            eid, ep = max(enemies, key=lambda e: abs(e[1][2] - stop[2]))
            pp = (ep[0] + (stop[0] - ep[0]) * 0.35, h + 0.5, ep[2] + (stop[2] - ep[2]) * 0.35)
            self.children.append({
                "id": self.nid("pit"), "name": "Pit", "position": vec(*pp),
                "behaviours": [{"type": "BoxCollider", "fields": {"size": [2.5, 3, 3], "isTrigger": True}}, {"type": "KillZone"}],
                "children": [
                    {"name": "Pit floor", "position": [0, -1.45, 0], "scale": [2.5, 0.1, 3], "behaviours": [
                        {"type": "MeshRenderer", "fields": {"primitive": "Box", "materials": ["LevelPit"]}}]},
                    {"name": "Hole", "position": [0, -0.49, 0], "scale": [2.5, 0.02, 3], "behaviours": [
                        {"type": "MeshRenderer", "fields": {"primitive": "Box", "materials": ["LevelPit"]}}]},
                    {"name": "Rim", "position": [0, -0.495, 0], "scale": [2.9, 0.01, 3.4], "behaviours": [
                        {"type": "MeshRenderer", "fields": {"primitive": "Box", "materials": ["PropWoodDark"]}}]}]})
        if wave.get("crate") and enemies:
            ep = enemies[0][1]
            cp = (ep[0] + 0.5, h + 0.5, ep[2] - 2.2 if ep[2] <= stop[2] else ep[2] + 2.2)
            self.children.append({
                "id": self.nid("crate"), "name": "Crate", "tag": "Active", "layer": 2, "position": vec(*cp),
                "behaviours": [{"type": "RigidBody", "fields": {"mass": 2}},
                               {"type": "BoxCollider", "fields": {"size": [2, 2, 2], "isTrigger": True}}],
                "children": [{"name": "Boards", "behaviours": [
                    {"type": "MeshRenderer", "fields": {"primitive": "Box", "materials": ["LevelCrate"]}},
                    {"type": "BoxCollider", "fields": {"size": [1, 1, 1]}}]}]})
        return ids

    def evacuation(self, stop, h, route, legs, x_start):
        z = stop[2]
        evac = (stop[0] - 4.0, h, z)
        es = (x_start, h, z + 1.2)
        em = (x_start - 2.5, h, z + 1.2)
        ee = (x_start - 26.0, h + 3.5, z + 1.2)
        p = self.pid
        self.children += [point(p + "evac", "Evacuation", evac), point(p + "es", "Evacuation start", es),
                          point(p + "em", "Evacuation walk", em), point(p + "ee", "Evacuation end", ee)]
        legs.append((route[-1], evac))
        route.append(evac)
        self.clear += [(es, em), (em, ee)]
        self.dressing.append(place("PickupPad", em, name="Pick-up point"))
        self.dressing.append(place("Helicopter", (ee[0], ee[1] + 2.6, ee[2]), 180))

    # ---- land
    def obstacle(self, x, z, h, h2):
        kind = self.world["obstacle"]
        top = max(h, h2)
        if kind == "hedge":
            self.children.append(box("Wall", (x, top + 1.0, z), (0.4, 2.0, 10.0), "PropHedge"))
            self.children[-1]["behaviours"][0]["enabled"] = False
            for dz in (-2.5, 2.5):
                self.dressing.append(place("Hedge", (x, top, z + dz), 90, "Hedge of the wall"))
        elif kind == "containers":
            for dz in (-3.0, 3.0):
                self.dressing.append(place("ContainerTeal" if dz < 0 else "ContainerOrange", (x, top, z + dz), 90))
        elif kind == "boulders":
            for dz in (-2.0, 2.0):
                self.dressing.append(place("Rock", (x, top, z + dz), 40))

    def ramp(self, a, b):
        dx, dy = b[0] - a[0], b[1] - a[1]
        run = abs(dx)
        length = math.hypot(run, dy)
        pitch = math.degrees(math.atan2(dy, run))
        mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2 - 0.15, a[2])
        self.dressing.append(box("Ramp", mid, (length + 0.6, 0.3, 2.8), self.world["ramp"], False, (0, 180, pitch)))
        low = min(a[1], b[1])
        # a solid under the ramp, down to the lower terrace
        if abs(dy) > 0.6:
            x_hi = b[0] if dy > 0 else a[0]
            x_lo = a[0] if dy > 0 else b[0]
            for s in range(2):
                frac = 0.5 + 0.25 * s
                sx = x_lo + (x_hi - x_lo) * (frac + 0.125)
                hh = abs(dy) * (frac - 0.1)
                self.dressing.append(box("Ramp side", (sx, low + hh / 2, a[2]), (run * 0.25, hh, 2.6),
                                         self.world["ramp"], False))

    def lands(self):
        w = self.world
        for i, (xn, xf, z, h) in enumerate(self.terraces):
            length = xn - xf
            cx = (xn + xf) / 2
            if w["roofs"]:
                self.children.append(box("Roof %d" % i, (cx, h - 0.5, z), (length, 1, 2 * HALF_WIDTH), w["ground"],
                                         oid=self.pid + "ground%d" % i))
                self.dressing.append(box("Building %d" % i, (cx, h - 16.0, z), (length, 30, 2 * HALF_WIDTH + 0.2),
                                         "PropBrick", False))
            else:
                depth = h + 1.0
                self.children.append(box("Ground %d" % i, (cx, h - depth / 2, z), (length, depth, 2 * HALF_WIDTH),
                                         w["ground"], oid=self.pid + "ground%d" % i))
                if w.get("wall"):
                    self.dressing.append(box("Quay wall %d" % i, (cx, -1.1, z), (length, 1.2, 2 * HALF_WIDTH + 0.2),
                                             w["wall"], False))

    def free(self, p, pad=CLEAR):
        return all(seg_dist(p, a, b) >= pad for a, b in self.clear)

    def dress(self, legs):
        w = self.world
        r = self.rand
        edge_t, spacing, ez = w["edge"]
        x_end = self.terraces[-1][1]
        for (xn, xf, z, h) in self.terraces:
            # the edge line along both sides
            for side in (-1, 1):
                x = xn - spacing / 2
                while x - spacing / 2 >= xf - 0.01:
                    zz = z + side * ez
                    yaw = 180 if (edge_t == "Cliff" and side > 0) else 0
                    # cliffs stand outside the land, on the quarry floor
                    p = (x, 0.0 if edge_t == "Cliff" else h, zz)
                    if self.free(p, 0.8):
                        self.dressing.append(place(edge_t, p, yaw))
                    x -= spacing
            # scattered props inside the edge, clear of the routes and sight lines
            tries = int((xn - xf) / 3.0)
            for _ in range(tries):
                side = r.choice((-1, 1))
                p = (r.uniform(xf + 1.5, xn - 1.5), h, z + side * r.uniform(HALF_WIDTH - 3.2, HALF_WIDTH - 1.6))
                if self.free(p):
                    t = r.choice(w["scatter"])
                    self.dressing.append(place(t, p, r.choice((0, 15, -20, 90, 180)), "%s %d" % (t, len(self.dressing))))
            if w.get("rails"):
                x = xn - 4
                while x - 4 >= xf:
                    p = (x, h, z - 6.3)
                    self.dressing.append(place("Rails", p))
                    x -= 8
        # beyond the edge
        xs = (self.terraces[0][0], x_end)
        on_land = w["roofs"] or w["file"] == "second"  # past the land is the sea or the street
        for t, z_in, z_out, step in w["outer"]:
            x = xs[0] - step / 2
            while x > (x_end + 2 if on_land else x_end - 10):
                for side in (-1, 1):
                    zz = self.terrace_z(x) + side * r.uniform(z_in, z_out)
                    if t in ("ContainerTeal", "ContainerOrange") and r.random() < 0.5:
                        continue
                    if t == "WaterTower" and r.random() < 0.7:
                        continue
                    p = (x + r.uniform(-1, 1), self.terrace_h(x) if on_land else 0.0, zz)
                    if self.free(p, 2.2):
                        self.dressing.append(place(t, p, r.choice((0, 30, 60))))
                x -= step
        if w.get("landmark"):
            t, z, yaw = w["landmark"]
            self.dressing.append(place(t, (x_end - 18, 0, z), yaw))
        if w.get("towers"):
            x = xs[0] + 14
            i = 0
            while x > xs[1] - 60:
                for side in (-1, 1):
                    t = "TowerHigh" if (i + side) % 3 == 0 else "TowerLow"
                    y = -r.uniform(26, 34) if t == "TowerHigh" else -r.uniform(6, 14)
                    self.dressing.append(place(t, (x, y, side * r.uniform(18, 28)), r.choice((0, 10, -10))))
                x -= 11
                i += 1
        if w["file"] == "second":
            self.dressing.append(place("Ship", (x_end - 30, -1.5, -26), 15))
        # the path along the flat legs
        for i, (a, b) in enumerate(legs):
            if abs(a[1] - b[1]) > 0.01:
                continue
            dx, dz = b[0] - a[0], b[2] - a[2]
            L = math.hypot(dx, dz)
            if L < 0.5:
                continue
            yaw = math.degrees(math.atan2(-dz, dx))
            self.dressing.append({"name": "Path %d" % i, "position": vec((a[0] + b[0]) / 2, a[1] + 0.006 + 0.002 * (i % 3), (a[2] + b[2]) / 2),
                                  "rotation": [0, r2(yaw), 0], "scale": [r2((L + 2.6) / 10), 1, 0.26],
                                  "behaviours": [{"type": "MeshRenderer", "fields": {"primitive": "Plane", "materials": [w["path"]]}}]})
        far_name, far_mat, far_y = w["far"]
        self.dressing.append(box(far_name, ((xs[0] + x_end) / 2 - 40, far_y, 0), (440, 1, 300), far_mat, False))

    def terrace_z(self, x):
        for (xn, xf, z, h) in self.terraces:
            if xf <= x <= xn:
                return z
        return self.terraces[-1][2]

    def terrace_h(self, x):
        for (xn, xf, z, h) in self.terraces:
            if xf <= x <= xn:
                return h
        return self.terraces[-1][3]

    def land_object(self):
        land = {"id": self.pid + "land", "name": self.name, "children": self.children + [
            {"name": "Dressing", "children": self.dressing}]}
        pattern = {
            "levelLand": self.pid + "land", "entityPrefabLand": "EntityFloor",
            "startPosition": self.pid + "start", "evacuationPoint": self.pid + "evac",
            "evacuationZone": {"startEvacPos": self.pid + "es", "moveEvacPos": self.pid + "em",
                               "endEvacPos": self.pid + "ee", "curve": EVAC_CURVE},
            "levelIterations": self.iterations}
        return land, pattern


def sky(rand):
    clouds = []
    for i in range(7):
        clouds.append(place("Cloud", (rand.uniform(-190, -95), rand.uniform(13, 24), rand.uniform(-42, 25)),
                            rand.choice((0, 20, -15, 35)), "Cloud %d" % i))
    return {"name": "Sky", "children": clouds}


def world_scene(wi, world):
    """The path and text of a world's level scene."""
    lands, patterns = [], []
    for li in range(10):
        name, waves = LEVELS[wi * 10 + li]
        land, pattern = LevelBuilder(world, wi, li, name, waves).build()
        lands.append(land)
        patterns.append(pattern)
    sun = world["sun"]
    objects = [
        {"name": "Look", "behaviours": [{"type": "SceneLook", "fields": world["look"]}]},
        {"name": "Sun", "rotation": sun["rotation"], "behaviours": [
            {"type": "DirectionalLight", "fields": {"colour": sun["colour"], "intensity": sun["intensity"]}}]},
        {"id": "player", "name": "Player", "template": "Player", "position": [4, 0, 0], "rotation": [0, 270, 0],
         "behaviours": [{"type": "GameplayCamera"}]},
        sky(random.Random(77 + wi)),
    ] + lands + [
        {"name": "Level", "behaviours": [{"type": "LevelController", "fields": {"player": "player", "levels": patterns}}]},
        {"name": "Voxel models", "template": "VoxelModels"},
    ]
    path = os.path.join(HERE, world["file"] + ".scene.json")
    return path, '{"objects": [\n' + ",\n".join(json.dumps(o) for o in objects) + "\n]}\n"


def world_table():
    """The GameCore "worlds" array, for the base scene."""
    worlds = []
    for wi in range(4):
        levels = [{"sceneID": wi + 1, "levelPatternID": li, "moneyDrop": MONEY[wi * 10 + li]} for li in range(10)]
        worlds.append({"levels": levels})
    return worlds


def base_scene_with_world_table():
    """The path and text of the base scene with its world table as the level table has it."""
    base = os.path.normpath(os.path.join(HERE, "..", "base.scene.json"))
    with open(base) as f:
        text = f.read()
    start = text.index('"worlds": [')
    end = text.index('"allGuns"')
    lines = ['"worlds": [']
    for wi, world in enumerate(world_table()):
        lines.append('          {"levels": [')
        rows = ['            ' + json.dumps(l) for l in world["levels"]]
        lines.append(",\n".join(rows))
        lines.append('          ]}' + ("," if wi < 3 else ""))
    lines.append('        ],\n        ')
    return base, text[:start] + "\n".join(lines) + text[end:]


def main(argv):
    assert len(LEVELS) == 40 and len(MONEY) == 40
    files = [world_scene(wi, world) for wi, world in enumerate(WORLDS)]
    files.append(base_scene_with_world_table())
    if argv[1:] == ["--check"]:
        # The shipped scenes must be what this table writes: a scene edited by hand, or a table
        # changed without running the script, is told here.
        stale = []
        for path, text in files:
            with open(path) as f:
                if f.read() != text:
                    stale.append(os.path.relpath(path, os.path.join(HERE, "..", "..", "..")))
        for path in stale:
            print("make_levels: %s is not what the level table writes (run "
                  "content/scenes/levels/make_levels.py)" % path, file=sys.stderr)
        return 1 if stale else 0
    if argv[1:]:
        print("usage: make_levels.py [--check]", file=sys.stderr)
        return 2
    for path, text in files:
        with open(path, "w") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
