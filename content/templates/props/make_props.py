#!/usr/bin/env python3
"""Writes the arena props (templates/props/*.template.json) and their materials
(assets/props/*.asset.json): voxel-style set dressing built from boxes and cylinders.

Run it again after changing a look here; the JSON files are its output. A prop that stands in
the player's way has a static box collider on its root (no rigid body), which `check-content`
holds the level routes clear of; flat or far-away dressing (rails, skyline, clouds) has none.
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.join(HERE, "..", "..", "assets", "props")

# name: (colour, extra fields)
MATERIALS = {
    # yard
    "PropGrass": ("#78b85a", {}),
    "PropGrassFar": ("#64a64c", {}),
    "PropPlank": ("#f1dfae", {}),
    "PropWood": ("#c07a40", {}),
    "PropWoodDark": ("#8a4f2b", {}),
    "PropBarrel": ("#3f86cf", {}),
    "PropHedge": ("#4f9e48", {}),
    "PropHay": ("#f2c65a", {}),
    "PropRoofRed": ("#d9553f", {}),
    # docks
    "PropConcrete": ("#a9b7c2", {}),
    "PropWater": ("#2f93d6", {}),
    "PropContainerOrange": ("#f07f2e", {}),
    "PropContainerTeal": ("#22a596", {}),
    "PropCrane": ("#f6bb2b", {}),
    "PropSteelDark": ("#3d4858", {}),
    # quarry
    "PropSandstone": ("#eab073", {}),
    "PropRock": ("#c17f4f", {}),
    "PropRockDark": ("#8e6a52", {}),
    "PropRail": ("#5c6370", {}),
    "PropSleeper": ("#8b5a36", {}),
    "PropCart": ("#d8b13a", {}),
    # rooftop
    "PropRoof": ("#adacd0", {}),
    "PropVent": ("#e2e6ee", {}),
    "PropTank": ("#9a6a48", {}),
    "PropBrick": ("#c95a43", {}),
    "PropTower": ("#6e6fa8", {}),
    "PropWindow": ("#ffd35c", {"emissive": "#ffc94040"}),
    # the paths along the routes
    "PropPath": ("#e8cf95", {}),
    "PropLane": ("#c3ced6", {}),
    "PropGravel": ("#d49a62", {}),
    "PropWalkway": ("#c7cbe0", {}),
    # shared
    "PropCloud": ("#ffffff", {}),
    "PropPad": ("#ffd23f", {}),
    "PropPadRing": ("#ffffff", {}),
    "PropHeli": ("#f5f5f0", {"outline": True}),
    "PropHeliTrim": ("#2f6fd0", {"outline": True}),
    "PropGlass": ("#9ad8ff", {}),
    "PropRotor": ("#2b2f38", {}),
}


def box(name, pos, scale, mat, rot=None, shape="Box"):
    o = {"name": name, "position": pos, "scale": scale,
         "behaviours": [{"type": "MeshRenderer", "fields": {"primitive": shape, "materials": [mat]}}]}
    if rot:
        o["rotation"] = rot
    return o


def prop(name, children, collider=None, note=None):
    root = {"name": name, "children": children}
    if collider:
        centre, size = collider
        root["behaviours"] = [{"type": "BoxCollider", "fields": {"center": centre, "size": size}}]
    return {"objects": [root]}


PROPS = {}

# --- yard ---
PROPS["Crate"] = prop("Crate", [
    box("Box", [0, 0.5, 0], [1, 1, 1], "PropWood"),
    box("BandTop", [0, 0.88, 0], [1.04, 0.12, 1.04], "PropWoodDark"),
    box("BandLow", [0, 0.12, 0], [1.04, 0.12, 1.04], "PropWoodDark"),
    box("Brace", [0, 0.5, 0], [1.03, 0.14, 0.3], "PropWoodDark", rot=[0, 0, 45]),
], ([0, 0.5, 0], [1, 1, 1]))
PROPS["CrateStack"] = prop("CrateStack", [
    {"name": "A", "template": "Crate", "position": [-0.55, 0, 0]},
    {"name": "B", "template": "Crate", "position": [0.55, 0, 0.1], "rotation": [0, 8, 0]},
    {"name": "C", "template": "Crate", "position": [0, 1, 0], "rotation": [0, -12, 0]},
], ([0, 1, 0], [2.2, 2, 1.2]))
PROPS["Barrel"] = prop("Barrel", [
    box("Drum", [0, 0.55, 0], [0.8, 0.55, 0.8], "PropBarrel", shape="Cylinder"),
    box("RingTop", [0, 0.85, 0], [0.84, 0.04, 0.84], "PropSteelDark", shape="Cylinder"),
    box("RingLow", [0, 0.25, 0], [0.84, 0.04, 0.84], "PropSteelDark", shape="Cylinder"),
], ([0, 0.55, 0], [0.8, 1.1, 0.8]))
PROPS["Fence"] = prop("Fence", [  # 6 units of picket fence along x
    box("PostA", [-2.9, 0.6, 0], [0.2, 1.2, 0.2], "PropWoodDark"),
    box("PostB", [0, 0.6, 0], [0.2, 1.2, 0.2], "PropWoodDark"),
    box("PostC", [2.9, 0.6, 0], [0.2, 1.2, 0.2], "PropWoodDark"),
    box("RailHigh", [0, 0.9, 0], [6, 0.16, 0.1], "PropPlank"),
    box("RailLow", [0, 0.4, 0], [6, 0.16, 0.1], "PropPlank"),
] + [box("Picket%d" % i, [-2.7 + i * 0.6, 0.55, 0.07], [0.22, 1.1, 0.06], "PropPlank") for i in range(10)],
    ([0, 0.6, 0], [6, 1.2, 0.3]))
PROPS["HayBale"] = prop("HayBale", [
    box("Bale", [0, 0.45, 0], [1.6, 0.9, 0.9], "PropHay"),
    box("Tie", [0, 0.45, 0], [0.12, 0.92, 0.92], "PropWood"),
], ([0, 0.45, 0], [1.6, 0.9, 0.9]))
PROPS["Hedge"] = prop("Hedge", [
    box("Row", [0, 0.8, 0], [6, 1.6, 1.2], "PropHedge"),
    box("Bump", [-1.5, 1.7, 0], [1.6, 0.4, 1.0], "PropHedge"),
    box("Bump2", [1.8, 1.65, 0.1], [1.4, 0.3, 0.9], "PropHedge"),
])
PROPS["Barn"] = prop("Barn", [
    box("Walls", [0, 2.5, 0], [8, 5, 6], "PropRoofRed"),
    box("Trim", [0, 5.1, 0], [8.2, 0.3, 6.2], "PropPlank"),
    box("RoofL", [0, 6.2, -1.6], [8.4, 0.4, 3.6], "PropWoodDark", rot=[-30, 0, 0]),
    box("RoofR", [0, 6.2, 1.6], [8.4, 0.4, 3.6], "PropWoodDark", rot=[30, 0, 0]),
    box("Door", [4.02, 1.6, 0], [0.1, 3.2, 2.6], "PropPlank"),
    box("DoorX", [4.08, 1.6, 0], [0.06, 3.6, 0.3], "PropRoofRed", rot=[40, 0, 0]),
])
PROPS["Tree"] = prop("Tree", [
    box("Trunk", [0, 1.2, 0], [0.5, 2.4, 0.5], "PropWoodDark"),
    box("Crown", [0, 3.2, 0], [2.4, 2.0, 2.4], "PropHedge"),
    box("CrownTop", [0.2, 4.5, -0.1], [1.5, 1.0, 1.5], "PropGrass"),
], ([0, 1.2, 0], [0.6, 2.4, 0.6]))

# --- docks ---
def container(name, mat):
    ribs = [box("Rib%d" % i, [-2.7 + i * 0.9, 1.3, 0], [0.12, 2.5, 2.46], mat) for i in range(7)]
    return prop(name, [
        box("Body", [0, 1.3, 0], [6, 2.6, 2.4], mat),
        box("Frame", [0, 2.62, 0], [6.06, 0.1, 2.46], "PropSteelDark"),
        box("Doors", [3.03, 1.3, 0], [0.06, 2.4, 2.2], "PropSteelDark"),
    ] + ribs, ([0, 1.3, 0], [6, 2.6, 2.4]))
PROPS["ContainerOrange"] = container("ContainerOrange", "PropContainerOrange")
PROPS["ContainerTeal"] = container("ContainerTeal", "PropContainerTeal")
PROPS["Bollard"] = prop("Bollard", [
    box("Post", [0, 0.35, 0], [0.4, 0.35, 0.4], "PropSteelDark", shape="Cylinder"),
    box("Cap", [0, 0.72, 0], [0.55, 0.06, 0.55], "PropSteelDark", shape="Cylinder"),
], ([0, 0.38, 0], [0.5, 0.76, 0.5]))
PROPS["Crane"] = prop("Crane", [  # a gantry crane straddling the quay edge, 14 up
    box("LegA", [-3, 7, -3], [0.7, 14, 0.7], "PropCrane"),
    box("LegB", [3, 7, -3], [0.7, 14, 0.7], "PropCrane"),
    box("LegC", [-3, 7, 3], [0.7, 14, 0.7], "PropCrane"),
    box("LegD", [3, 7, 3], [0.7, 14, 0.7], "PropCrane"),
    box("Cross", [0, 13.6, 0], [7, 0.9, 7.2], "PropCrane"),
    box("Boom", [0, 14.5, 9], [1.2, 1.0, 26], "PropCrane"),
    box("Cab", [0, 12.6, 4.5], [1.8, 1.4, 1.8], "PropVent"),
    box("Brace", [0, 7, -3], [6.2, 0.4, 0.4], "PropSteelDark", rot=[0, 0, 60]),
    box("Cable", [0, 9.5, 16], [0.08, 9, 0.08], "PropSteelDark"),
    box("Hook", [0, 4.8, 16], [0.6, 0.5, 0.6], "PropSteelDark"),
])
PROPS["Ship"] = prop("Ship", [
    box("Hull", [0, 1, 0], [30, 4, 7], "PropSteelDark"),
    box("Stripe", [0, 2.9, 0], [30.2, 0.4, 7.2], "PropRoofRed"),
    box("Bridge", [11, 5, 0], [5, 4, 6], "PropVent"),
    box("Windows", [8.48, 6, 0], [0.06, 0.8, 5], "PropGlass"),
    box("Stack", [13, 8, 0], [1.6, 3, 1.6], "PropContainerOrange"),
    {"name": "BoxA", "template": "ContainerTeal", "position": [-6, 3, -1.3]},
    {"name": "BoxB", "template": "ContainerOrange", "position": [-6, 3, 1.3]},
    {"name": "BoxC", "template": "ContainerOrange", "position": [1, 3, 0]},
])

# --- quarry ---
PROPS["Rock"] = prop("Rock", [
    box("Core", [0, 0.7, 0], [1.8, 1.4, 1.6], "PropRock", rot=[0, 20, 0]),
    box("Chip", [0.6, 1.4, 0.2], [0.9, 0.7, 0.9], "PropRock", rot=[10, 45, 5]),
    box("Base", [-0.5, 0.3, -0.4], [1.2, 0.6, 1.1], "PropRockDark", rot=[0, -15, 0]),
], ([0, 0.75, 0], [2.2, 1.5, 2.0]))
PROPS["Boulder"] = prop("Boulder", [
    box("Core", [0, 1.4, 0], [3.4, 2.8, 3.0], "PropRock", rot=[0, 35, 0]),
    box("Top", [0.3, 3.0, 0.2], [2.0, 1.0, 1.8], "PropSandstone", rot=[0, 10, 8]),
    box("Side", [-1.5, 0.7, 0.8], [1.4, 1.4, 1.4], "PropRockDark", rot=[0, 20, 0]),
], ([0, 1.4, 0], [3.8, 2.8, 3.6]))
PROPS["Cliff"] = prop("Cliff", [  # terraced quarry wall, 12 along x
    box("Step0", [0, 2, 0], [12, 4, 3], "PropSandstone"),
    box("Step1", [0.5, 5, 1.8], [11, 3, 3], "PropRock"),
    box("Step2", [-0.5, 8, 3.6], [12, 4, 3], "PropSandstone"),
    box("Ledge", [2, 4.1, -1.0], [4, 0.3, 1.2], "PropRockDark"),
])
PROPS["Rails"] = prop("Rails", [  # 8 units of track along x, flat: walked over, no collider
    box("RailA", [0, 0.08, -0.5], [8, 0.12, 0.12], "PropRail"),
    box("RailB", [0, 0.08, 0.5], [8, 0.12, 0.12], "PropRail"),
] + [box("Sleeper%d" % i, [-3.5 + i, 0.03, 0], [0.3, 0.06, 1.5], "PropSleeper") for i in range(8)])
PROPS["MineCart"] = prop("MineCart", [
    box("Tub", [0, 0.75, 0], [1.6, 0.8, 1.1], "PropCart"),
    box("Load", [0, 1.2, 0], [1.3, 0.3, 0.8], "PropRockDark"),
    box("Axle", [0, 0.3, 0], [1.3, 0.3, 1.2], "PropSteelDark"),
], ([0, 0.7, 0], [1.7, 1.4, 1.2]))
PROPS["Timber"] = prop("Timber", [
    box("LogA", [0, 0.25, -0.3], [3, 0.5, 0.5], "PropSleeper"),
    box("LogB", [0, 0.25, 0.3], [3, 0.5, 0.5], "PropSleeper"),
    box("LogC", [0.1, 0.7, 0], [3, 0.5, 0.5], "PropWood"),
], ([0, 0.45, 0], [3, 0.9, 1.1]))

# --- rooftop ---
PROPS["Vent"] = prop("Vent", [
    box("Box", [0, 0.5, 0], [1.2, 1.0, 1.2], "PropVent"),
    box("Hood", [0, 1.1, 0], [1.4, 0.2, 1.4], "PropRail"),
    box("Fan", [0, 1.22, 0], [0.9, 0.06, 0.9], "PropSteelDark", shape="Cylinder"),
], ([0, 0.6, 0], [1.4, 1.2, 1.4]))
PROPS["AirUnit"] = prop("AirUnit", [
    box("Body", [0, 0.7, 0], [2.6, 1.4, 1.4], "PropVent"),
    box("Grille", [0, 0.7, 0.72], [2.2, 1.0, 0.04], "PropRail"),
    box("FanA", [-0.6, 1.43, 0], [0.8, 0.06, 0.8], "PropSteelDark", shape="Cylinder"),
    box("FanB", [0.6, 1.43, 0], [0.8, 0.06, 0.8], "PropSteelDark", shape="Cylinder"),
], ([0, 0.7, 0], [2.6, 1.4, 1.4]))
PROPS["WaterTower"] = prop("WaterTower", [
    box("LegA", [-0.9, 1.5, -0.9], [0.2, 3, 0.2], "PropSteelDark"),
    box("LegB", [0.9, 1.5, -0.9], [0.2, 3, 0.2], "PropSteelDark"),
    box("LegC", [-0.9, 1.5, 0.9], [0.2, 3, 0.2], "PropSteelDark"),
    box("LegD", [0.9, 1.5, 0.9], [0.2, 3, 0.2], "PropSteelDark"),
    box("Tank", [0, 4.2, 0], [2.6, 1.2, 2.6], "PropTank", shape="Cylinder"),
    box("Hoop", [0, 3.8, 0], [2.7, 0.05, 2.7], "PropSteelDark", shape="Cylinder"),
    box("Roof", [0, 5.75, 0], [2.9, 0.35, 2.9], "PropTank", shape="Cylinder"),
    box("Peak", [0, 6.2, 0], [1.3, 0.25, 1.3], "PropTank", shape="Cylinder"),
], ([0, 3, 0], [2.8, 6, 2.8]))
PROPS["Parapet"] = prop("Parapet", [  # 8 units of low roof edge wall along x
    box("Wall", [0, 0.4, 0], [8, 0.8, 0.4], "PropBrick"),
    box("Cap", [0, 0.84, 0], [8.1, 0.1, 0.5], "PropVent"),
], ([0, 0.45, 0], [8, 0.9, 0.4]))
PROPS["Chimney"] = prop("Chimney", [
    box("Stack", [0, 1.2, 0], [0.9, 2.4, 0.9], "PropBrick"),
    box("Cap", [0, 2.45, 0], [1.1, 0.15, 1.1], "PropRail"),
], ([0, 1.2, 0], [1, 2.4, 1]))


def tower(name, height, width):
    rows = []
    for i in range(int(height // 3)):
        rows.append(box("Windows%d" % i, [0, 2 + i * 3, width / 2 + 0.02], [width * 0.8, 1.0, 0.04], "PropWindow"))
        rows.append(box("WindowsSide%d" % i, [width / 2 + 0.02, 2 + i * 3, 0], [0.04, 1.0, width * 0.8], "PropWindow"))
    return prop(name, [box("Block", [0, height / 2, 0], [width, height, width], "PropTower"),
                       box("Top", [0, height + 0.3, 0], [width * 0.6, 0.6, width * 0.6], "PropRoof")] + rows)
PROPS["TowerLow"] = tower("TowerLow", 12, 8)
PROPS["TowerHigh"] = tower("TowerHigh", 24, 9)

# --- shared ---
PROPS["Cloud"] = prop("Cloud", [
    box("Body", [0, 0, 0], [9, 2.4, 5], "PropCloud"),
    box("Puff", [1.5, 1.8, 0.4], [4.5, 2.0, 3.6], "PropCloud"),
    box("Puff2", [-2.6, 1.1, -0.5], [3.5, 1.6, 3.2], "PropCloud"),
    box("Tail", [4.8, -0.4, 0.8], [3, 1.4, 3], "PropCloud"),
])
PROPS["PickupPad"] = prop("PickupPad", [  # where the hostages are collected: a marked landing pad
    box("Ring", [0, 0.02, 0], [3.2, 0.02, 3.2], "PropPadRing", shape="Cylinder"),
    box("Pad", [0, 0.04, 0], [2.8, 0.02, 2.8], "PropPad", shape="Cylinder"),
    box("BarA", [0, 0.07, -0.45], [1.3, 0.02, 0.22], "PropPadRing"),
    box("BarB", [0, 0.07, 0.45], [1.3, 0.02, 0.22], "PropPadRing"),
    box("BarC", [0, 0.07, 0], [0.22, 0.02, 0.9], "PropPadRing"),
    box("Flag", [1.7, 1.1, 1.7], [0.08, 2.2, 0.08], "PropSteelDark"),
    box("Cloth", [1.7, 1.95, 1.35], [0.04, 0.5, 0.7], "PropContainerOrange"),
])
# The rescue: it waits where a level places it (nose along +x, the way it will leave), flies in
# to hover over the pad, lets the rope down for the hostages to climb and flies off with them.
PROPS["Helicopter"] = prop("Helicopter", [
    box("Cabin", [0, 0, 0], [3.2, 1.8, 1.9], "PropHeli"),
    box("Nose", [1.9, -0.2, 0], [0.9, 1.2, 1.6], "PropGlass"),
    box("Stripe", [0, -0.3, 0], [3.24, 0.35, 1.94], "PropHeliTrim"),
    box("Boom", [-2.8, 0.3, 0], [3.2, 0.45, 0.45], "PropHeli"),
    box("Fin", [-4.3, 0.8, 0], [0.5, 1.2, 0.15], "PropHeliTrim"),
    box("Mast", [0, 1.05, 0], [0.3, 0.4, 0.3], "PropRotor"),
    {"name": "Rotor", "position": [0, 1.3, 0],  # spins: a helicopter that is running
     "behaviours": [{"type": "JustRotate", "fields": {"rotateEulers": [0, 150, 0], "speed": 5}}],
     "children": [box("Blade", [0, 0, 0], [7.5, 0.06, 0.35], "PropRotor", rot=[0, 20, 0]),
                  box("Blade2", [0, 0, 0], [7.5, 0.06, 0.35], "PropRotor", rot=[0, 110, 0])]},
    box("SkidA", [0, -1.2, -0.8], [3.0, 0.12, 0.12], "PropRotor"),
    box("SkidB", [0, -1.2, 0.8], [3.0, 0.12, 0.12], "PropRotor"),
    dict(box("Rope", [0.2, -1.075, 0], [0.06, 0.35, 0.06], "PropSteelDark"), id="rope"),
    # dust blown off the ground under it while it hovers (placed there by the behaviour)
    {"name": "Downwash", "id": "downwash", "rotation": [-90, 0, 0],
     "behaviours": [{"type": "ParticleSystem", "id": "dust", "fields": {
         "playOnStart": False, "loop": True, "duration": 1.0, "burstCount": 6, "emissionRate": 26,
         "lifetime": 0.7, "lifetimeVariation": 0.4, "speed": 4.5, "speedVariation": 0.5,
         "spreadDegrees": 88, "startSize": 0.16, "endSize": 0.02, "startColour": "#f3ead2",
         "endColour": "#d9cfb400", "gravity": 0.15}}]},
    # a flash of small cubes at the cabin floor as each hostage gets in
    {"name": "BoardFlash", "id": "boardFlash", "position": [0.2, -0.9, 0], "rotation": [90, 0, 0],
     "behaviours": [{"type": "ParticleSystem", "id": "flash", "fields": {
         "playOnStart": False, "burstCount": 16, "duration": 0.1, "lifetime": 0.45,
         "lifetimeVariation": 0.3, "speed": 3.5, "speedVariation": 0.5, "spreadDegrees": 70,
         "startSize": 0.14, "endSize": 0.0, "startColour": "#ffe66b", "endColour": "#ffffff00",
         "gravity": 0.4}}]},
])
PROPS["Helicopter"]["objects"][0]["behaviours"] = [{"type": "RescueHelicopter", "fields": {
    "rope": "rope", "downwash": "dust", "boardFlash": "flash", "hoverHeight": 4.0, "hoverTurn": 90, "ropeTop": -0.9}}]


def write(path, data):
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def main():
    os.makedirs(ASSETS, exist_ok=True)
    for name, (colour, extra) in MATERIALS.items():
        fields = {"colour": colour}
        fields.update(extra)
        write(os.path.join(ASSETS, name + ".asset.json"), {"type": "Material", "fields": fields})
    for name, data in PROPS.items():
        write(os.path.join(HERE, name + ".template.json"), data)


if __name__ == "__main__":
    main()
