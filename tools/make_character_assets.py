#!/usr/bin/env python3
"""Writes the character content of the asset catalogue: the rigged animals "Dog", "Frog" and
"Monkey" with their animator states, the outfit materials, the accessory templates, the wrapper
"Node" and the explosion "Boom".

The animals are smooth modelled meshes (tools/charmodel.py: blended shapes turned into welded
meshes with smooth normals, painted regions for the muzzle, belly and face) hanging from a bone
chain, written to catalogue/meshes; their animations are keyed poses baked to smooth curves.
This script is where the models are authored; it needs nothing beyond Python 3. Run it from the
repository root after changing it and commit what it writes (it takes about half a minute):

    python3 tools/make_character_assets.py

Conventions: y up, x right, z forward (the animals face +z), feet at y 0, about 0.5 units tall.
A character's right side is +x. Euler angles are degrees applied z, then x, then y.
"""
import json
import math
import os
import sys

import charmodel as cm

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "catalogue")
TEMPLATES = os.path.join(ROOT, "templates")
MATERIALS = os.path.join(ROOT, "materials")

# ---------------------------------------------------------------------------------------------
# Small rotation maths, matching the engine (R = Ry * Rx * Rz).


rot_matrix = cm.rot  # R = Ry * Rx * Rz of Euler degrees


def mat_mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def mat_vec(m, v):
    return [sum(m[i][k] * v[k] for k in range(3)) for i in range(3)]


def transpose(m):
    return [[m[j][i] for j in range(3)] for i in range(3)]


def matrix_euler(r):
    x = math.asin(max(-1.0, min(1.0, -r[1][2])))
    if abs(math.cos(x)) < 1e-6:
        y, z = math.atan2(-r[2][0], r[0][0]), 0.0
    else:
        y = math.atan2(r[0][2], r[2][2])
        z = math.atan2(r[1][0], r[1][1])
    return [math.degrees(x), math.degrees(y), math.degrees(z)]


def r4(v):
    if isinstance(v, (list, tuple)):
        return [r4(x) for x in v]
    if isinstance(v, float):
        v = round(v, 4)
        return 0 if v == 0 else (int(v) if v == int(v) else v)
    return v


# ---------------------------------------------------------------------------------------------
# Scene nodes.


class N:
    def __init__(self, name, pos=(0, 0, 0), rot=(0, 0, 0), scale=(1, 1, 1), comps=None, active=True, comment=None):
        self.name, self.pos, self.rot, self.scale = name, list(pos), list(rot), list(scale)
        self.comps = comps or []
        self.children = []
        self.parent = None
        self.active = active
        self.comment = comment

    def add(self, child):
        child.parent = self
        self.children.append(child)
        return child

    def path(self):
        parts, n = [], self
        while n.parent is not None:
            parts.append(n.name)
            n = n.parent
        return "/".join(reversed(parts))

    def find(self, path):
        n = self
        for p in path.split("/"):
            n = next(c for c in n.children if c.name == p)
        return n

    def world(self):
        """World rotation matrix and position of this node, ignoring scale (bones are unscaled)."""
        if self.parent is None:
            return [[1, 0, 0], [0, 1, 0], [0, 0, 1]], [0.0, 0.0, 0.0]
        pr, pp = self.parent.world()
        ps = self.parent.scale
        local = [self.pos[i] * ps[i] for i in range(3)]
        off = mat_vec(pr, local)
        return mat_mul(pr, rot_matrix(self.rot)), [pp[i] + off[i] for i in range(3)]

    def json(self):
        j = {"name": self.name}
        if self.comment:
            j["comment"] = self.comment
        if not self.active:
            j["active"] = False
        if any(abs(v) > 1e-9 for v in self.pos):
            j["pos"] = r4(self.pos)
        if any(abs(v) > 1e-9 for v in self.rot):
            j["rot"] = r4(self.rot)
        if any(abs(v - 1) > 1e-9 for v in self.scale):
            s = r4(self.scale)
            j["scale"] = s[0] if s[0] == s[1] == s[2] else s
        if self.comps:
            j["components"] = self.comps
        if self.children:
            j["children"] = [c.json() for c in self.children]
        return j


def mr(mesh, mat=None, shadows=True):
    c = {"type": "MeshRenderer", "mesh": mesh}
    if mat:
        c["material"] = mat
    if not shadows:
        c["castShadows"] = False
    return c


def geo(parent, name, mesh, pos, scale, rot=(0, 0, 0), mat=None, shadows=True):
    return parent.add(N(name, pos, rot, scale, [mr(mesh, mat, shadows)]))


# ---------------------------------------------------------------------------------------------
# JSON output: numbers and short arrays stay on one line.


def dump(obj, indent=0):
    pad = "  " * indent
    if isinstance(obj, dict):
        if not obj:
            return "{}"
        inline = json.dumps(obj, ensure_ascii=False)
        if len(inline) + len(pad) <= 110 and "children" not in obj:
            return inline
        items = [pad + "  " + json.dumps(k) + ": " + dump(v, indent + 1) for k, v in obj.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(obj, list):
        inline = json.dumps(obj, ensure_ascii=False)
        if len(inline) + len(pad) <= 110:
            return inline
        items = [pad + "  " + dump(v, indent + 1) for v in obj]
        return "[\n" + ",\n".join(items) + "\n" + pad + "]"
    return json.dumps(obj, ensure_ascii=False)


written = []


def write(folder, name, obj):
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, name + ".json")
    with open(path, "w", encoding="utf-8") as f:
        f.write(dump(obj) + "\n")
    written.append(path)


def material(name, color, shader="lit", emission=None, transparent=False):
    m = {"shader": shader, "color": r4([float(c) for c in color])}
    if emission:
        m["emission"] = r4([float(c) for c in emission])
    if transparent:
        m["transparent"] = True
    write(MATERIALS, name, m)


# ---------------------------------------------------------------------------------------------
# Modelled meshes (see tools/charmodel.py), written to catalogue/meshes as "<name>.mesh".

MESHES = {}
MESH_DIR = os.path.join(ROOT, "meshes")


MESH_BOUNDS = {}  # pieces of one surface: the bounds they are all stored in


def add_mesh(name, mesh, bounds=None):
    if not mesh.t:
        raise ValueError("mesh %s is empty" % name)
    MESHES[name] = mesh
    if bounds:
        MESH_BOUNDS[name] = bounds
    return name


def write_meshes():
    os.makedirs(MESH_DIR, exist_ok=True)
    for f in os.listdir(MESH_DIR):
        if f.endswith(".mesh") and f[:-5] not in MESHES:
            os.remove(os.path.join(MESH_DIR, f))
    for name, mesh in sorted(MESHES.items()):
        path = os.path.join(MESH_DIR, name + ".mesh")
        with open(path, "wb") as f:
            f.write(cm.encode(mesh, MESH_BOUNDS.get(name)))
        written.append(path)


LIMB_R = 0.4  # the shared limb mesh's radius for a length of 1: rounded ends 0.4 of a limb long


def limb(length, r_top, r_bottom, segments=8):
    """A tapered capsule hanging from its bone: end centres at y 0 and y -length."""
    prof, total = cm.capsule_profile(length, r_top, r_bottom, cap_rings=2)
    return cm.lathe(prof, segments, (0, r_top, 0), (0, r_top - total, 0))


def on_surface(f, centre, points):
    """Points pushed onto a surface along rays from a centre inside it."""
    return [cm.cast(f, centre, [p[i] - centre[i] for i in range(3)])[0] for p in points]


def lowest(root):
    """The lowest world height of the meshes below a node (primitives by their boxes)."""
    half = {"capsule": (0.5, 1, 0.5)}
    low = 1e9

    def walk(n):
        nonlocal low
        for c in n.comps:
            if c.get("type") == "MeshRenderer":
                r, p = n.world()
                if c["mesh"] in MESHES:
                    pts = MESHES[c["mesh"]].p
                else:
                    h = half.get(c["mesh"], (0.5, 0.5, 0.5))
                    pts = [[(h[a] if i >> a & 1 else -h[a]) for a in range(3)] for i in range(8)]
                for v in pts:
                    low = min(low, p[1] + mat_vec(r, [v[a] * n.scale[a] for a in range(3)])[1])
        for ch in n.children:
            walk(ch)
    walk(root)
    return low


# ---------------------------------------------------------------------------------------------
# The rig shared by the three animals. Paths the game code looks up:
#   Root_M/Spine1_M/Chest_M/Scapula_{L,R}/Shoulder_{L,R}/Elbow_{L,R}/Wrist_{L,R}/Weapon{L,R}_locator
#   Root_M/Spine1_M/Chest_M/Accessories_locator
#   Root_M/Spine1_M/Chest_M/Neck_M/Head_M/Head_Accessories_locator
# Legs hang from Root_M: Hip_{L,R}/Knee_{L,R}/Ankle_{L,R}.

SIDES = (("L", -1), ("R", 1))


class Rig:
    def __init__(self, name, d):
        self.name = name
        self.d = d
        self.root = N(name, comment=d["comment"])
        self.skin_parts, self.face_parts = [], []
        r = self.root
        self.bone = {}
        root_m = self.b(r, "Root_M", (0, 0, 0))
        for side, sx in SIDES:
            hip = self.b(root_m, "Hip_" + side, (sx * d["leg_x"], -d["hip_drop"], 0), d["hip_rot"](sx))
            knee = self.b(hip, "Knee_" + side, (0, -d["thigh"], 0), d["knee_rot"](sx))
            ankle = self.b(knee, "Ankle_" + side, (0, -d["shin"], 0))
            # Feet stay flat on the ground whatever the leg's bend.
            ankle.rot = matrix_euler(transpose(knee.world()[0]))
        spine = self.b(root_m, "Spine1_M", (0, d["spine"], 0))
        chest = self.b(spine, "Chest_M", (0, d["chest"], 0))
        for side, sx in SIDES:
            sc = self.b(chest, "Scapula_" + side, (sx * d["scap_x"], d["scap_y"], 0))
            sh = self.b(sc, "Shoulder_" + side, (sx * 0.025, 0, 0), (0, 0, sx * d["arm_out"]))
            el = self.b(sh, "Elbow_" + side, (0, -d["upper_arm"], 0), (-d["elbow_bend"], 0, 0))
            self.b(el, "Wrist_" + side, (0, -d["fore_arm"], 0))
        neck = self.b(chest, "Neck_M", (0, d["neck"], 0))
        head = self.b(neck, "Head_M", (0, d["head_up"], 0))
        # Pick Root_M's height so that the soles touch y 0.
        ankle_y = min(self.bone["Ankle_" + s].world()[1][1] for s, _ in SIDES)
        root_m.pos[1] = d["foot_h"] - ankle_y
        # Attachment points. Hand items are authored with their upright axis along local -z (a
        # flagged tile turns them by (90, 0, 0) to stand them up), so each hand locator cancels
        # the arm's rest pose and adds that same quarter turn: held items stand upright too.
        for side, sx in SIDES:
            wrist = self.bone["Wrist_" + side]
            wr, _ = wrist.world()
            want = rot_matrix((90, 0, 0))
            loc_rot = matrix_euler(mat_mul(transpose(wr), want))
            # Hand items hang their model HAND_DROP below their origin (see hand_item); the
            # locator sits that far above the grip along the item's up so the grip stays in hand.
            grip = (sx * 0.006, -d["hand"] * 0.6, 0.0)
            lift = mat_vec(rot_matrix(loc_rot), (0, 0, -HAND_DROP))
            loc = wrist.add(N("Weapon%s_locator" % side, tuple(g + l for g, l in zip(grip, lift)), loc_rot))
            self.bone[loc.name] = loc
        self.bone["Accessories_locator"] = chest.add(
            N("Accessories_locator", d["neck_loc"], (0, 0, 0), [d["neck_scale"]] * 3))
        self.bone["Head_Accessories_locator"] = head.add(
            N("Head_Accessories_locator", d["hat_loc"], d.get("hat_rot", (0, 0, 0)), [d["hat_scale"]] * 3))

    def b(self, parent, name, pos, rot=(0, 0, 0)):
        n = parent.add(N(name, pos, rot))
        self.bone[name] = n
        return n

    def part(self, bone, name, mesh, group, mat=None, pos=(0, 0, 0), rot=(0, 0, 0), shadows=True):
        """A modelled mesh hanging from a bone: in the skin or face group, or with its own material."""
        node = geo(self.bone[bone] if isinstance(bone, str) else bone, name, mesh, pos, (1, 1, 1), rot,
                   mat if group is None else None, shadows)
        if group == "skin":
            self.skin_parts.append(node.path())
        elif group == "face":
            self.face_parts.append(node.path())
        return node

    def limbs(self, foot_shape, hand_r=None):
        """Arms, hands, legs and feet: tapered capsules along the bones, a round hand, and the
        foot modelled in the ankle's frame with its sole flat at y -foot_h."""
        d = self.d
        pre = self.name
        ua, fa, th, sh = d["upper_arm"], d["fore_arm"], d["thigh"], d["shin"]
        aw, lw = d["arm_w"] * 0.5, d["leg_w"] * 0.5
        hr = hand_r or d["hand"] * 0.5
        add_mesh(pre + "Hand", cm.surface(cm.union(
            cm.ellipsoid((0, -hr * 0.8, 0.0), (hr * 0.95, hr, hr * 0.85)),
            cm.ellipsoid((0, -hr * 0.95, hr * 0.55), (hr * 0.45, hr * 0.45, hr * 0.4)), k=hr * 0.6), hr * 0.5))
        add_mesh(pre + "Foot", cm.surface(foot_shape, d.get("foot_cell", 0.018)))
        for side, sx in SIDES:
            self.limb("Shoulder_" + side, "UpperArm_" + side + "_geo", ua, aw)
            self.limb("Elbow_" + side, "ForeArm_" + side + "_geo", fa, aw * 0.88)
            self.part("Wrist_" + side, "Hand_" + side + "_geo", pre + "Hand", "skin")
            self.limb("Hip_" + side, "Thigh_" + side + "_geo", th, d.get("thigh_r", lw))
            self.limb("Knee_" + side, "Shin_" + side + "_geo", sh, lw * 0.85)
            self.part("Ankle_" + side, "Foot_" + side + "_geo", pre + "Foot", "skin")

    def limb(self, bone, name, length, radius, up=False):
        """A tapered capsule along a bone, `length` between its end centres, down the bone (or up
        it): every limb and tail link of every animal is the one mesh, scaled, so that they all
        draw together."""
        if "CharLimb" not in MESHES:
            add_mesh("CharLimb", limb(1.0, LIMB_R, LIMB_R * 0.875))
        node = self.part(bone, name, "CharLimb", "skin", rot=(180, 0, 0) if up else (0, 0, 0))
        node.scale = [radius / LIMB_R, length, radius / LIMB_R]
        return node

    def eyes(self, bone, centres, radius, pupil=0.55, look=(0, 0, 1), outward=0.0):
        """Eyeballs with a pupil and a glint; `centres` is the right eye's centre (mirrored for the
        left), the eye looking along `look` turned `outward` degrees to its side."""
        pre = self.name + "Eye"
        if pre + "White" not in MESHES:
            ball = cm.uv_sphere(radius, 8, 12)
            r = radius
            pieces = cm.paint(ball, [("white", None),
                                     ("pupil", cm.ellipsoid((0, 0, r), (r * pupil * 0.85, r * pupil, r * pupil))),
                                     ("glint", cm.sphere((r * 0.2, r * 0.26, r * 0.93), r * 0.17))])
            bounds = cm.bounds_of([ball])
            add_mesh(pre + "White", pieces["white"], bounds)
            add_mesh(pre + "Pupil", pieces["pupil"], bounds)
            add_mesh(pre + "Glint", pieces["glint"], bounds)
        for side, sx in SIDES:
            c = (sx * centres[0], centres[1], centres[2])
            dx, dy, dz = cm._unit(look)
            yaw = math.degrees(math.atan2(dx, dz)) + outward
            e = (-math.degrees(math.asin(dy)), sx * yaw, 0)
            self.part(bone, "Eye_" + side + "_geo", pre + "White", None, "CharEyeWhite", c, e, shadows=False)
            pup = self.part(bone, "Pupil_" + side + "_geo", pre + "Pupil", "face", pos=c, rot=e, shadows=False)
            self.part(pup, "Glint_" + side + "_geo", pre + "Glint", None, "CharEyeGlint", shadows=False)

    def ground(self):
        """Raises or lowers the whole body so that its lowest point touches y 0."""
        self.bone["Root_M"].pos[1] -= lowest(self.root)

    def finish(self, skin_mat):
        self.ground()
        mesh = self.root.add(N("Mesh", comment="Material slots: Skin re-skins the body, Face the eyes, nose and mouth."))
        mesh.add(N("Skin", comps=[{"type": "SkinGroup", "material": skin_mat, "parts": self.skin_parts}]))
        mesh.add(N("Face", comps=[{"type": "SkinGroup", "material": "Face0", "parts": self.face_parts}]))


# ---------------------------------------------------------------------------------------------
# Animator states, written as offsets from the rest pose; the rest pose is filled in here.


class Clip:
    def __init__(self, loop):
        self.loop = loop
        self.tracks = {}  # (path, prop) -> [(t, value)]

    def key(self, path, prop, keys):
        self.tracks[(path, prop)] = keys


def bone_path(rig, name):
    return rig.bone[name].path() if name in rig.bone else name


def absolute(rig, path, prop, value):
    n = rig.root.find(path)
    if prop == "rotation":
        return [n.rot[i] + value[i] for i in range(3)]
    if prop == "position":
        return [n.pos[i] + value[i] for i in range(3)]
    if prop == "scale":
        return [n.scale[i] * value[i] for i in range(3)]
    return value


def rest_value(rig, path, prop):
    n = rig.root.find(path)
    return {"rotation": n.rot, "position": n.pos, "scale": n.scale}.get(prop, True)


def animator(rig, clips, default):
    # Every state keys every node any state moves, so switching states never leaves a limb
    # where the previous state put it.
    touched = set()
    for c in clips.values():
        touched.update(c.tracks)
    states = {}
    for name, c in clips.items():
        tracks = []
        for (path, prop) in sorted(touched):
            if (path, prop) in c.tracks:
                keys = [[r4(float(t)), r4(absolute(rig, path, prop, v)) if prop != "active" else v]
                        for t, v in c.tracks[(path, prop)]]
            else:
                keys = [[0, r4(rest_value(rig, path, prop))]]
            tracks.append({"path": path, "property": prop, "keys": keys})
        states[name] = {"loop": c.loop, "tracks": tracks}
    return {"type": "Animator", "defaultState": default, "states": states}


def cycle(period, values):
    """Evenly spaced keys over one period; the first value is repeated at the end."""
    n = len(values)
    return [(period * i / n, values[i]) for i in range(n)] + [(period, values[0])]


RUN = 0.375  # one stride of the run, both feet
HEAD_CELL = 0.0175  # grid step of the heads' surfaces: about 40 facets around
BODY_CELL = 0.024


def smooth_cycle(period, fn, n):
    """n evenly spaced keys of a periodic function of the phase (0 to 2 pi); the loop closes."""
    keys = [(period * i / n, fn(2 * math.pi * i / n)) for i in range(n)]
    return keys + [(period, keys[0][1])]


def character_clips(rig, a):
    """The four states every character has. `a` holds the animal's amplitudes. Poses are keyed
    sparsely here and baked to smooth curves afterwards (see bake)."""
    P = lambda name: bone_path(rig, name)
    clips = {k: Clip(loop) for k, loop in (("Run", True), ("Idle", True), ("Victory", True), ("Die1", False))}
    d = rig.d
    body = [rig.bone["Spine1_M"].path() + "/" + b for b in a["body"]]
    eyes = [rig.bone["Head_M"].path() + "/" + n.name for n in rig.bone["Head_M"].children
            if n.name.startswith(("Eye_", "Pupil_"))]
    sin, cos = math.sin, math.cos

    # Run: legs and arms swing in opposition; each foot lifts as its leg comes through; the body
    # is highest over the standing leg and dips as the next foot lands; the head steadies itself.
    sw, arm, bob, lean = a["run_swing"], a["run_arm"], a["run_bob"], a["run_lean"]
    run = clips["Run"]
    if a.get("hop"):
        hop(rig, run, a, body)
    for side, sx in SIDES:
        if a.get("hop"):
            break
        ph0 = 0 if side == "L" else math.pi
        run.key(P("Hip_" + side), "rotation", smooth_cycle(RUN, lambda ph: [-sw * sin(ph + ph0), 0, 0], 8))
        run.key(P("Knee_" + side), "rotation",
                smooth_cycle(RUN, lambda ph: [sw * (0.15 + 1.1 * max(0.0, cos(ph + ph0)) ** 1.5), 0, 0], 12))
        run.key(P("Shoulder_" + side), "rotation",
                smooth_cycle(RUN, lambda ph: [arm * sin(ph + ph0), 0, sx * 4 * (1 + cos(2 * ph))], 8))
        run.key(P("Elbow_" + side), "rotation",
                smooth_cycle(RUN, lambda ph: [-22 - 10 * max(0.0, -sin(ph + ph0)), 0, 0], 8))
    if not a.get("hop"):
        run.key(P("Root_M"), "position", smooth_cycle(RUN, lambda ph: [0, bob * (0.5 + 0.5 * cos(2 * ph)), 0], 8))
        run.key(P("Spine1_M"), "rotation", smooth_cycle(RUN, lambda ph: [lean + 2 * cos(2 * ph - 0.8), 0, 3 * sin(ph)],
                                                        8))
        run.key(P("Head_M"), "rotation",
                smooth_cycle(RUN, lambda ph: [-lean * 0.6 + 3 * cos(2 * ph - 1.6), 0, -2 * sin(ph)], 8))
        for p in body:
            run.key(p, "scale", smooth_cycle(RUN, lambda ph: [1 - 0.015 * cos(2 * ph), 1 + 0.03 * cos(2 * ph),
                                                             1 - 0.015 * cos(2 * ph)], 8))

    # Idle: two slow breaths, a look to each side with a settle, and a blink.
    idle = clips["Idle"]
    br = a["breath"]
    for p in body:
        idle.key(p, "scale", smooth_cycle(4.0, lambda ph: [1 + br * 0.5 * (1 - cos(2 * ph)),
                                                           1 + br * 0.65 * (1 - cos(2 * ph)),
                                                           1 + br * 0.5 * (1 - cos(2 * ph))], 12))
    idle.key(P("Spine1_M"), "position", smooth_cycle(4.0, lambda ph: [0, 0.002 * (1 - cos(2 * ph)), 0], 12))
    turn = a["head_turn"]
    idle.key(P("Head_M"), "rotation", [(0, [0, 0, 0]), (0.7, [0, turn * 1.06, 3]), (0.85, [0, turn, 3]),
                                       (1.6, [0, turn, 3]), (2.2, [0, 0, 0]), (2.9, [-4, -turn * 1.06, -3]),
                                       (3.05, [-4, -turn, -3]), (3.6, [-4, -turn, -3]), (4.0, [0, 0, 0])])
    for side, sx in SIDES:
        idle.key(P("Shoulder_" + side), "rotation", smooth_cycle(4.0, lambda ph: [2 * sin(ph), 0, sx * 2 * (1 - cos(ph))],
                                                                   8))
    # A blink: eyeballs and pupils shut to a line and open again.
    for p in eyes:
        idle.key(p, "scale", [(0, [1, 1, 1]), (2.35, [1, 1, 1]), (2.42, [1.1, 0.1, 1]), (2.5, [1, 1, 1]),
                              (4.0, [1, 1, 1])])

    # Victory: crouch, leap with both arms thrown up, hang, land with a squash; repeated while
    # the summary waits. Ears and tail follow a beat behind (see the animals' extras).
    vic = clips["Victory"]
    j = a["jump"]
    vic.key(P("Root_M"), "position", [(0, [0, 0, 0]), (0.12, [0, -0.03, 0]), (0.28, [0, j * 0.85, 0]),
                                      (0.4, [0, j, 0]), (0.52, [0, j * 0.8, 0]), (0.62, [0, 0, 0]),
                                      (0.7, [0, -0.022, 0]), (0.8, [0, 0, 0])])
    for p in body:
        vic.key(p, "scale", [(0, [1, 1, 1]), (0.12, [1.05, 0.94, 1.05]), (0.24, [0.96, 1.07, 0.96]),
                             (0.4, [1, 1, 1]), (0.62, [1, 1, 1]), (0.7, [1.06, 0.93, 1.06]), (0.8, [1, 1, 1])])
    for side, sx in SIDES:
        up = sx * (a["arms_up"] - d["arm_out"])
        vic.key(P("Shoulder_" + side), "rotation", [(0, [0, 0, sx * 20]), (0.12, [20, 0, sx * 5]), (0.3, [0, 0, up]),
                                                    (0.42, [0, 0, up - sx * 22]), (0.55, [0, 0, up]),
                                                    (0.7, [0, 0, sx * 35]), (0.8, [0, 0, sx * 20])])
        vic.key(P("Elbow_" + side), "rotation", [(0, [0, 0, 0]), (0.12, [-15, 0, 0]), (0.3, [d["elbow_bend"] * 0.8, 0, 0]),
                                                 (0.55, [d["elbow_bend"] * 0.8, 0, 0]), (0.8, [0, 0, 0])])
        vic.key(P("Hip_" + side), "rotation", [(0, [0, 0, 0]), (0.12, [-25, 0, 0]), (0.3, [10, 0, sx * 8]),
                                               (0.42, [-20, 0, sx * 10]), (0.58, [-8, 0, 0]), (0.7, [-22, 0, 0]),
                                               (0.8, [0, 0, 0])])
        vic.key(P("Knee_" + side), "rotation", [(0, [0, 0, 0]), (0.12, [45, 0, 0]), (0.3, [0, 0, 0]),
                                                (0.42, [40, 0, 0]), (0.58, [8, 0, 0]), (0.7, [38, 0, 0]),
                                                (0.8, [0, 0, 0])])
    vic.key(P("Head_M"), "rotation", [(0, [0, 0, 0]), (0.12, [8, 0, 0]), (0.32, [-18, 0, 8]), (0.55, [-10, 0, -8]),
                                      (0.7, [6, 0, 0]), (0.8, [0, 0, 0])])
    vic.key(P("Spine1_M"), "rotation", [(0, [0, 0, 0]), (0.12, [12, 0, 0]), (0.3, [-8, 0, 0]), (0.55, [-4, 0, 0]),
                                        (0.7, [6, 0, 0]), (0.8, [0, 0, 0])])

    # Die1: a start of shock (eyes wide, arms flung up), a topple that speeds up onto the left
    # side, a small bounce, limbs settling after the body; the last pose stays.
    die = clips["Die1"]
    die.key(P("Root_M"), "position", [(0, [0, 0, 0]), (0.15, [0, 0.05, 0]), (0.38, [-0.01, 0.0, 0]),
                                      (0.5, [-0.02, 0.0, 0]), (0.6, [-0.02, 0.025, 0]), (0.75, [-0.02, 0.0, 0])])
    die.key(P("Root_M"), "rotation", [(0, [0, 0, 0]), (0.15, [-10, 0, -8]), (0.38, [-4, 0, 40]), (0.5, [0, 0, 90]),
                                      (0.6, [0, 0, 83]), (0.75, [0, 0, 90])])
    die.key(P("Head_M"), "rotation", [(0, [0, 0, 0]), (0.15, [-20, 0, 0]), (0.5, [10, 0, -5]), (0.6, [18, 0, -16]),
                                      (0.75, [15, 0, -12])])
    # The left side ends on the ground: its arm lies forward along it, its leg drawn in; the right
    # arm and leg fall loosely on top and settle a moment after the body.
    die.key(P("Shoulder_L"), "rotation", [(0, [0, 0, 0]), (0.15, [0, 0, -70]), (0.5, [-50, 0, -10]),
                                          (0.62, [-95, 0, d["arm_out"]]), (0.75, [-85, 0, d["arm_out"]])])
    die.key(P("Shoulder_R"), "rotation", [(0, [0, 0, 0]), (0.15, [0, 0, 70]), (0.5, [-30, 0, 55]),
                                          (0.62, [-65, 0, 18]), (0.75, [-60, 0, 25])])
    for side, sx in SIDES:
        die.key(P("Hip_" + side), "rotation", [(0, [0, 0, 0]), (0.15, [-10, 0, sx * 10]),
                                               (0.5, [-25 if side == "L" else 20, 0, -sx * 6]),
                                               (0.62, [-40 if side == "L" else 10, 0, -sx * 14]),
                                               (0.75, [-35 if side == "L" else 15, 0, -sx * 12])])
        die.key(P("Knee_" + side), "rotation", [(0, [0, 0, 0]), (0.15, [20, 0, 0]), (0.5, [10, 0, 0]),
                                                (0.62, [35, 0, 0]), (0.75, [30, 0, 0])])
    # Eyes wide with the shock, then shut.
    for p in eyes:
        die.key(p, "scale", [(0, [1, 1, 1]), (0.15, [1.2, 1.2, 1]), (0.45, [1.15, 1.15, 1]), (0.55, [1.15, 0.1, 1]),
                             (0.75, [1.15, 0.1, 1])])
    a["extra"](rig, clips)
    for c in clips.values():
        bake(c)
    # The right hand holds the flag: turn the wrist against the arm so that the item keeps
    # standing up while the arm swings (fully at rest, mostly in the jump, partly in the run).
    for state, k in (("Idle", 1.0), ("Run", 0.6), ("Victory", 0.75)):
        steady_hand(rig, clips[state], "R", k)
    rest_on_ground(rig, clips["Die1"], 0.5)
    for state in ("Run", "Victory", "Die1"):
        plant_feet(rig, clips[state])
    for c in clips.values():
        thin(c)
    return clips


def hop(rig, run, a, body):
    """The frog's run is a hop a stride: legs pushed back together as it leaves the ground,
    swung forward and folded to land, a short crouch, the body stretched in the air."""
    P = lambda name: bone_path(rig, name)
    sin, cos = math.sin, math.cos
    sw, arm, bob, lean = a["run_swing"], a["run_arm"], a["run_bob"], a["run_lean"]
    for side, sx in SIDES:
        run.key(P("Hip_" + side), "rotation", smooth_cycle(RUN, lambda ph: [sw * cos(ph), 0, 0], 12))
        run.key(P("Knee_" + side), "rotation", smooth_cycle(RUN, lambda ph: [sw * (0.1 + 0.8 * (1 - cos(ph)) / 2), 0, 0],
                                                               12))
        run.key(P("Shoulder_" + side), "rotation", smooth_cycle(RUN, lambda ph: [-arm * 0.7 * cos(ph), 0, sx * 6], 8))
        run.key(P("Elbow_" + side), "rotation", smooth_cycle(RUN, lambda ph: [-15 - 10 * sin(ph), 0, 0], 8))
    run.key(P("Root_M"), "position",
            smooth_cycle(RUN, lambda ph: [0, bob * max(0.0, sin(ph)) - 0.2 * bob * max(0.0, -sin(ph)), 0], 16))
    run.key(P("Spine1_M"), "rotation", smooth_cycle(RUN, lambda ph: [lean + 6 * sin(ph), 0, 0], 8))
    run.key(P("Head_M"), "rotation", smooth_cycle(RUN, lambda ph: [-lean * 0.6 - 5 * sin(ph - 0.6), 0, 0], 8))
    for p in body:
        run.key(p, "scale", smooth_cycle(RUN, lambda ph: [1 - 0.02 * sin(ph), 1 + 0.05 * sin(ph),
                                                         1 - 0.02 * sin(ph)], 12))


def ears(clips, path, sx):
    """Floppy ears that follow the head a beat late: they lift as the body drops and fly up
    at the top of the jump."""
    clips["Run"].key(path, "rotation", smooth_cycle(RUN, lambda ph: [4 * math.sin(2 * ph), 0,
                                                                     sx * (6 + 14 * math.cos(2 * ph - 1.2))], 8))
    clips["Idle"].key(path, "rotation", smooth_cycle(4.0, lambda ph: [0, 0, sx * 3 * (1 - math.cos(2 * ph - 0.6))], 8))
    clips["Victory"].key(path, "rotation", [(0, [0, 0, 0]), (0.14, [0, 0, sx * 12]), (0.28, [0, 0, -sx * 12]),
                                            (0.45, [0, 0, sx * 45]), (0.62, [0, 0, sx * 30]), (0.72, [0, 0, -sx * 15]),
                                            (0.8, [0, 0, 0])])
    clips["Die1"].key(path, "rotation", [(0, [0, 0, 0]), (0.15, [0, 0, sx * 35]), (0.5, [0, 0, -sx * 10]),
                                         (0.62, [0, 0, -sx * 35]), (0.75, [0, 0, -sx * 25])])


def tail_wag(rig, clips, bones, amp_run, amp_idle, amp_vic):
    """A wag that travels down the tail: each bone a little later and wider than the last."""
    for i, b in enumerate(bones):
        k, lag = 0.6 + 0.4 * i, 0.7 * i
        p = rig.bone[b].path()
        clips["Run"].key(p, "rotation", smooth_cycle(RUN, lambda ph: [4 * math.cos(2 * ph - lag), amp_run * k * math.sin(ph - lag), 0], 8))
        clips["Idle"].key(p, "rotation", smooth_cycle(4.0, lambda ph: [0, amp_idle * k * math.sin(2 * ph - lag), 0], 12))
        clips["Victory"].key(p, "rotation", smooth_cycle(0.8, lambda ph: [0, amp_vic * k * math.sin(4 * ph - lag), 0], 16))
        clips["Die1"].key(p, "rotation", [(0, [0, 0, 0]), (0.15, [-25, 0, 0]), (0.5, [10, 0, 0]),
                                          (0.62, [22, 0, 0]), (0.75, [15, 0, 0])])


# ---------------------------------------------------------------------------------------------
# Baking: keyed poses become dense smooth curves (cubic through the keys, flat at the turning
# points so that nothing overshoots a held pose), then only the keys that the engine's linear
# interpolation needs to follow the curve closely are kept.

BAKE_RATE = 60.0
TOLERANCE = {"rotation": 0.35, "position": 0.0006, "scale": 0.0025}


def bake(clip):
    for (path, prop), keys in list(clip.tracks.items()):
        if prop == "active" or len(keys) < 3:
            continue
        length = keys[-1][0]
        n = max(2, int(round(length * BAKE_RATE)))
        closed = clip.loop and keys[0][1] == keys[-1][1]
        clip.tracks[(path, prop)] = [(length * i / n, cubic(keys, length * i / n, closed)) for i in range(n + 1)]


def cubic(keys, t, closed):
    period = keys[-1][0] - keys[0][0]
    # A closed loop continues through its ends: the key before the last and the one after the first.
    ext = [(keys[-2][0] - period, keys[-2][1])] + keys + [(keys[1][0] + period, keys[1][1])] if closed else keys
    off = 1 if closed else 0
    i = next((j for j in range(len(keys) - 1) if t <= keys[j + 1][0]), len(keys) - 2)
    (t0, v0), (t1, v1) = keys[i], keys[i + 1]
    h = t1 - t0
    s = (t - t0) / h if h > 0 else 0.0

    def slope(j):
        # Catmull-Rom, but flat where the curve turns and limited so that no segment overshoots.
        if j == 0 or j == len(ext) - 1:
            return [0.0] * 3
        (ta, a), (tc, c), (tb, b) = ext[j - 1], ext[j], ext[j + 1]
        out = []
        for ax in range(3):
            da = (c[ax] - a[ax]) / max(tc - ta, 1e-9)
            db = (b[ax] - c[ax]) / max(tb - tc, 1e-9)
            if da * db <= 0:
                out.append(0.0)
            else:
                lim = 3 * min(abs(da), abs(db))
                out.append(max(-lim, min(lim, (b[ax] - a[ax]) / max(tb - ta, 1e-9))))
        return out

    m0, m1 = slope(i + off), slope(i + 1 + off)
    h00, h10, h01, h11 = 2 * s ** 3 - 3 * s ** 2 + 1, s ** 3 - 2 * s ** 2 + s, -2 * s ** 3 + 3 * s ** 2, s ** 3 - s ** 2
    return [h00 * v0[ax] + h10 * h * m0[ax] + h01 * v1[ax] + h11 * h * m1[ax] for ax in range(3)]


def thin(clip):
    for (path, prop), keys in list(clip.tracks.items()):
        tol = TOLERANCE.get(prop)
        if tol is None or len(keys) < 3:
            continue
        kept = [keys[0]]
        i = 0
        while i < len(keys) - 1:
            j = i + 1
            # Reach as far as a straight line from key i still follows every key in between.
            while j + 1 < len(keys) and all(
                    abs(lerp_key(keys[i], keys[j + 1], keys[m][0])[ax] - keys[m][1][ax]) <= tol
                    for m in range(i + 1, j + 1) for ax in range(3)):
                j += 1
            kept.append(keys[j])
            i = j
        clip.tracks[(path, prop)] = kept


def lerp_key(a, b, t):
    f = (t - a[0]) / (b[0] - a[0]) if b[0] > a[0] else 0
    return [a[1][ax] + (b[1][ax] - a[1][ax]) * f for ax in range(3)]


def pose(rig, clip, t):
    """Puts the rig in the clip's pose at time t; returns what to restore."""
    saved = {}
    for (path, prop), keys in clip.tracks.items():
        if prop not in ("rotation", "position", "scale"):
            continue
        n = rig.root.find(path)
        attr = {"rotation": "rot", "position": "pos", "scale": "scale"}[prop]
        saved[(n, attr)] = list(getattr(n, attr))
        setattr(n, attr, absolute(rig, path, prop, sample(keys, t)))
    return saved


def unpose(saved):
    for (n, attr), v in saved.items():
        setattr(n, attr, v)


def plant_feet(rig, clip):
    """Lifts the body wherever a pose would push a foot (or anything) into the ground: a crouch
    goes only as low as the bent legs allow. The root's keys are the baked, evenly spaced ones."""
    key = (rig.bone["Root_M"].path(), "position")
    keys = clip.tracks.get(key)
    if not keys:
        return
    lifted = []
    for t, v in keys:
        saved = pose(rig, clip, t)
        low = lowest(rig.root)
        unpose(saved)
        lifted.append((t, [v[0], v[1] - min(0.0, low), v[2]]))
    clip.tracks[key] = lifted


def rest_on_ground(rig, clip, after):
    """Moves the body of a fall so that, lying, its lowest point rests on the ground."""
    end = max(k[-1][0] for k in clip.tracks.values())
    saved = pose(rig, clip, end)
    low = lowest(rig.root)
    unpose(saved)
    key = (rig.bone["Root_M"].path(), "position")
    clip.tracks[key] = [(t, [v[0], v[1] - low + 0.004, v[2]] if t >= after else v) for t, v in clip.tracks[key]]


def sample(keys, t):
    if t <= keys[0][0]:
        return list(keys[0][1])
    for (t0, v0), (t1, v1) in zip(keys, keys[1:]):
        if t <= t1:
            f = (t - t0) / (t1 - t0) if t1 > t0 else 1
            return [v0[i] + (v1[i] - v0[i]) * f for i in range(3)]
    return list(keys[-1][1])


def steady_hand(rig, clip, side, k):
    sh_path, el_path = rig.bone["Shoulder_" + side].path(), rig.bone["Elbow_" + side].path()
    sh_keys = clip.tracks.get((sh_path, "rotation"), [(0, [0, 0, 0])])
    el_keys = clip.tracks.get((el_path, "rotation"), [(0, [0, 0, 0])])
    times = sorted({t for t, _ in sh_keys} | {t for t, _ in el_keys})
    sh0, el0 = rig.bone["Shoulder_" + side].rot, rig.bone["Elbow_" + side].rot
    rest = mat_mul(rot_matrix(sh0), rot_matrix(el0))
    keys, prev = [], [0, 0, 0]
    for t in times:
        so, eo = sample(sh_keys, t), sample(el_keys, t)
        arm = mat_mul(rot_matrix([sh0[i] + so[i] for i in range(3)]), rot_matrix([el0[i] + eo[i] for i in range(3)]))
        e = matrix_euler(mat_mul(transpose(arm), rest))
        e = [v - 360 * round((v - p) / 360) for v, p in zip(e, prev)]
        prev = e
        keys.append((t, [v * k for v in e]))
    clip.key(rig.bone["Wrist_" + side].path(), "rotation", keys)


def characters(rig, a, skin_mat):
    rig.finish(skin_mat)
    rig.root.comps = [animator(rig, character_clips(rig, a), "Idle")]
    write(TEMPLATES, rig.name, rig.root.json())


BASE = dict(hip_drop=0.0, hip_rot=lambda sx: (0, 0, 0), knee_rot=lambda sx: (0, 0, 0), arm_out=12, elbow_bend=35, hat_scale=1.0, neck_scale=1.0)

ANIM = dict(run_period=0.375, run_swing=35, run_arm=35, run_bob=0.025, run_lean=8, breath=0.03, head_turn=22,
            jump=0.16, arms_up=150, lie_height=0.115, extra=lambda rig, clips: None)


# ---------------------------------------------------------------------------------------------
# The animals. Each body part is one smooth shape in the frame of the bone it hangs from; painted
# regions of it (a muzzle patch, a belly, the nose and mouth) become parts with their own
# material that share the shape's surface, so nothing sticks out of anything.


def seat(f, origin, direction, r, sink):
    """The centre of a ball of radius r sunk `sink` of its radius into a surface, on a ray."""
    s, n = cm.cast(f, origin, direction)
    return tuple(s[i] - n[i] * r * sink for i in range(3))


def dots(f, centre, directions, radius):
    """Round painted spots where rays from the centre meet the surface, both sides."""
    spots = []
    for dx, dy, dz in directions:
        for sx in (1, -1):
            p, _ = cm.cast(f, centre, (sx * dx, dy, dz))
            spots.append(cm.sphere(p, radius))
    return cm.union(*spots)


def stroke(f, centre, points, radius, sink=0.45, mirror=True):
    """A drawn line on a surface: a thin tube along points pulled onto it (running from the
    middle, x 0, out to the right and mirrored to the left), sunk into it a little."""
    on = []
    for p in points:
        q, n = cm.cast(f, centre, [p[i] - centre[i] for i in range(3)])
        on.append(tuple(q[i] - n[i] * radius * sink for i in range(3)))
    pts = [(-p[0], p[1], p[2]) for p in reversed(on)] + on[1:] if mirror else on
    return cm.tube(pts, radius)


def studs(f, centre, direction, radii, sink=0.5):
    """A pair of small bumps (nostrils), sunk half into the surface where a ray meets it."""
    mesh = None
    for sx in (1, -1):
        q, n = cm.cast(f, centre, (sx * direction[0], direction[1], direction[2]))
        c = tuple(q[i] - n[i] * radii[2] * sink for i in range(3))
        e = (-math.degrees(math.asin(max(-1, min(1, n[1])))), math.degrees(math.atan2(n[0], n[2])), 0)
        one = cm.surface(cm.ellipsoid(c, radii, e), min(radii) * 0.85)
        mesh = one if mesh is None else mesh.merged(one)
    return mesh


def modelled(rig, bone, name, shape, cell, slots):
    """Meshes a shape, paints it and hangs the pieces from a bone. `slots` is a list of
    (node suffix, region or None for the base, group "skin"/"face" or None, material)."""
    mesh = cm.surface(shape, cell)
    pieces = cm.paint(mesh, [(s[0], s[1]) for s in slots], shape)
    bounds = cm.bounds_of([mesh] + list(pieces.values()))
    for suffix, _, group, mat in slots:
        if not pieces[suffix].t:
            raise ValueError("%s%s: the painted region misses the surface" % (name, suffix))
        add_mesh(rig.name + name + suffix, pieces[suffix], bounds)
        rig.part(bone, name + suffix + "_geo", rig.name + name + suffix, group, mat)


def make_dog():
    d = dict(BASE, comment="The dog: a tan pup with a pale muzzle and chest, a black nose, floppy ears and a wagging "
                           "tail.",
             leg_x=0.055, thigh=0.06, shin=0.05, foot_h=0.028, foot=(0.07, 0.05, 0.1), leg_w=0.062,
             spine=0.06, chest=0.07, scap_x=0.06, scap_y=0.035, upper_arm=0.06, fore_arm=0.05, hand=0.05,
             arm_w=0.044, neck=0.065, head_up=0.03,
             neck_loc=(0, 0.06, 0.005), neck_scale=1.0, hat_loc=(0, 0.145, -0.005), hat_scale=1.0)
    rig = Rig("Dog", d)
    body = cm.union(cm.ellipsoid((0, -0.05, -0.01), (0.09, 0.075, 0.085)),
                    cm.ellipsoid((0, 0.0, 0.0), (0.094, 0.085, 0.088)),
                    cm.ellipsoid((0, 0.075, 0.01), (0.08, 0.065, 0.072)),
                    cm.capsule((0, 0.1, 0.0), (0, 0.16, 0.01), 0.045), k=0.05)
    modelled(rig, "Spine1_M", "Body", body, BODY_CELL,
             [("", None, "skin", None),
              ("Patch", cm.ellipsoid((0, 0.035, 0.085), (0.05, 0.08, 0.05)), None, "DogMuzzle")])
    paw = cm.intersect(cm.union(cm.ellipsoid((0, -0.012, 0.018), (0.034, 0.024, 0.048)),
                                cm.ellipsoid((0, 0.0, 0.0), (0.026, 0.03, 0.026)), k=0.02),
                       cm.halfspace((0, -1, 0), d["foot_h"]), k=0.008)
    rig.limbs(paw)
    cran = cm.ellipsoid((0, 0.07, -0.01), (0.098, 0.088, 0.09))
    cheeks = cm.mirror_x(cm.ellipsoid((0.042, 0.03, 0.035), (0.05, 0.042, 0.05)))
    snout = cm.ellipsoid((0, 0.035, 0.085), (0.048, 0.036, 0.058))
    head = cm.union(cran, cheeks, snout, k=0.04)
    mid = (0, 0.045, 0.05)
    modelled(rig, "Head_M", "Head", head, HEAD_CELL,
             [("", None, "skin", None),
              ("Muzzle", cm.ellipsoid((0, 0.02, 0.1), (0.066, 0.048, 0.075)), None, "DogMuzzle")])
    # The nose: a rounded wedge of its own, finer than the head, sitting on the tip of the snout.
    nose = cm.union(cm.ellipsoid((0, 0.056, 0.133), (0.025, 0.016, 0.017)),
                    cm.ellipsoid((0, 0.05, 0.136), (0.012, 0.012, 0.013)), k=0.01)
    mouth = stroke(head, mid, [(0, 0.028, 0.14), (0.016, 0.022, 0.135), (0.03, 0.026, 0.122),
                               (0.04, 0.033, 0.112)], 0.0042)
    mouth = mouth.merged(stroke(head, mid, [(0, 0.048, 0.14), (0, 0.029, 0.14)], 0.0038, mirror=False))
    # Nose and mouth in one mesh: one draw for both.
    add_mesh("DogNoseMouth", cm.surface(nose, 0.0075).merged(mouth))
    rig.part("Head_M", "NoseMouth_geo", "DogNoseMouth", "face", shadows=False)
    add_mesh("DogTongue", cm.surface(cm.ellipsoid((0, 0, 0), (0.016, 0.006, 0.02), (25, 0, 0)), 0.0065))
    rig.part("Head_M", "Tongue_geo", "DogTongue", None, "CharTongue", pos=(0.006, 0.02, 0.128), shadows=False)
    r = 0.024
    rig.eyes("Head_M", seat(cran, (0, 0.08, 0), (0.4, 0.15, 1), r, 0.38), r, look=(0, 0.08, 1), outward=10)
    add_mesh("DogEar", cm.surface(cm.union(cm.ellipsoid((0, -0.05, 0.0), (0.015, 0.055, 0.034)),
                                           cm.ellipsoid((0, -0.095, 0.0), (0.017, 0.03, 0.038)), k=0.03), 0.016))
    for side, sx in SIDES:
        ear = rig.b(rig.bone["Head_M"], "Ear_" + side, (sx * 0.084, 0.128, -0.012), (0, 0, sx * 11))
        rig.part(ear, "Ear_" + side + "_geo", "DogEar", "skin")
    t1 = rig.b(rig.bone["Root_M"], "Tail1_M", (0, 0.02, -0.075), (-55, 0, 0))
    rig.limb(t1, "Tail1_geo", 0.075, 0.021, up=True)
    t2 = rig.b(t1, "Tail2_M", (0, 0.075, 0), (30, 0, 0))
    rig.limb(t2, "Tail2_geo", 0.045, 0.016, up=True)

    def extra(rig, clips):
        tail_wag(rig, clips, ["Tail1_M", "Tail2_M"], 30, 18, 40)
        for side, sx in SIDES:
            p = rig.bone["Ear_" + side].path()
            ears(clips, p, sx)

    characters(rig, dict(ANIM, extra=extra, body=["Body_geo", "BodyPatch_geo"]), "DogSkin0")


def make_frog():
    d = dict(BASE, comment="The frog: squat and green, a wide flat head with big eyes on top, a wide smile, a pale "
                           "belly and long folded hind legs with webbed feet.",
             leg_x=0.075, hip_drop=0.01, thigh=0.1, shin=0.1, foot_h=0.016, foot=(0.1, 0.032, 0.14),
             leg_w=0.07, thigh_r=0.047, foot_cell=0.016,
             hip_rot=lambda sx: (-45, 0, sx * 30), knee_rot=lambda sx: (80, 0, 0),
             spine=0.05, chest=0.06, scap_x=0.075, scap_y=0.01, upper_arm=0.055, fore_arm=0.045, hand=0.045,
             arm_w=0.036, neck=0.04, head_up=0.015,
             neck_loc=(0, -0.002, 0.012), neck_scale=1.45, hat_loc=(0, 0.11, -0.025), hat_scale=0.95)
    rig = Rig("Frog", d)
    body = cm.union(cm.ellipsoid((0, -0.035, -0.015), (0.115, 0.08, 0.1)),
                    cm.ellipsoid((0, 0.01, 0.0), (0.11, 0.08, 0.092)),
                    cm.ellipsoid((0, 0.07, 0.005), (0.1, 0.055, 0.08)), k=0.05)
    modelled(rig, "Spine1_M", "Body", body, BODY_CELL,
             [("", None, "skin", None),
              ("Patch", cm.ellipsoid((0, -0.005, 0.09), (0.085, 0.09, 0.06)), None, "FrogBelly")])
    y0 = -d["foot_h"] * 0.5
    toes = [cm.capsule((0, y0, 0.02), (tx, y0, tz), 0.009, 0.011) for tx, tz in ((-0.04, 0.08), (0, 0.095), (0.04, 0.08))]
    tips = [cm.sphere((tx, y0 + 0.002, tz), 0.014) for tx, tz in ((-0.04, 0.08), (0, 0.095), (0.04, 0.08))]
    foot = cm.intersect(cm.union(cm.ellipsoid((0, y0, 0.025), (0.042, 0.014, 0.042)), *toes, *tips, k=0.012),
                        cm.halfspace((0, -1, 0), d["foot_h"]), k=0.004)
    rig.limbs(foot)
    shape = cm.union(cm.ellipsoid((0, 0.035, 0.01), (0.145, 0.058, 0.11)),
                     cm.ellipsoid((0, 0.008, 0.025), (0.135, 0.045, 0.1)),
                     cm.mirror_x(cm.ellipsoid((0.072, 0.075, 0.03), (0.046, 0.044, 0.044))), k=0.03)
    mid = (0, 0.02, 0.0)
    head = shape
    modelled(rig, "Head_M", "Head", head, HEAD_CELL,
             [("", None, "skin", None),
              ("Cheek", dots(head, mid, [(0.1, 0.015, 0.075)], 0.02), None, "CharBlush")])
    mouth = stroke(head, mid, [(0, 0.01, 0.13), (0.05, 0.011, 0.118), (0.09, 0.016, 0.09), (0.118, 0.026, 0.055)],
                   0.0055, sink=0.2)
    add_mesh("FrogNoseMouth", mouth.merged(studs(head, mid, (0.022, 0.03, 0.12), (0.0065, 0.004, 0.004))))
    rig.part("Head_M", "NoseMouth_geo", "FrogNoseMouth", "face", shadows=False)
    # The throat: a pale pouch under the chin that puffs as the frog breathes.
    add_mesh("FrogJaw", cm.surface(cm.ellipsoid((0, 0, 0), (0.078, 0.036, 0.062)), 0.015))
    rig.part("Head_M", "Jaw_geo", "FrogJaw", None, "FrogBelly", pos=(0, -0.012, 0.05))
    r = 0.033
    rig.eyes("Head_M", (0.074, 0.088, 0.046), r, pupil=0.5, look=(0, 0.25, 1), outward=22)

    def extra(rig, clips):
        # The frog hops rather than runs: deeper bob, legs kick together.
        for side, sx in SIDES:
            p = rig.bone["Ankle_" + side].path()
            clips["Run"].key(p, "rotation", smooth_cycle(RUN, lambda ph: [12 - 16 * math.cos(ph), 0, 0], 8))
            clips["Victory"].key(p, "rotation", [(0, [0, 0, 0]), (0.3, [40, 0, 0]), (0.6, [0, 0, 0])])
            clips["Die1"].key(p, "rotation", [(0, [0, 0, 0]), (0.75, [30, 0, 0])])
        # The throat puffs while it breathes.
        p = rig.bone["Head_M"].path() + "/Jaw_geo"
        clips["Idle"].key(p, "scale", smooth_cycle(4.0, lambda ph: [1 + 0.015 * (1 - math.cos(2 * ph)),
                                                                    1 + 0.13 * (1 - math.cos(2 * ph)),
                                                                    1 + 0.04 * (1 - math.cos(2 * ph))], 12))

    characters(rig, dict(ANIM, hop=True, run_bob=0.07, run_swing=30, run_lean=4, jump=0.22, head_turn=16,
                         lie_height=0.145,
                         extra=extra, body=["Body_geo", "BodyPatch_geo"]), "FrogSkin0")


def make_monkey():
    d = dict(BASE, comment="The monkey: brown fur, a pale heart-shaped face and belly, round ears with pale "
                           "insides, long arms and a curled tail.",
             leg_x=0.05, thigh=0.055, shin=0.05, foot_h=0.026, foot=(0.065, 0.045, 0.1), leg_w=0.054,
             spine=0.06, chest=0.07, scap_x=0.062, scap_y=0.035, upper_arm=0.075, fore_arm=0.07, hand=0.05,
             arm_w=0.038, arm_out=14, neck=0.065, head_up=0.03,
             neck_loc=(0, 0.06, 0.005), neck_scale=1.0, hat_loc=(0, 0.15, -0.01), hat_scale=1.0)
    rig = Rig("Monkey", d)
    body = cm.union(cm.ellipsoid((0, -0.05, -0.01), (0.085, 0.075, 0.08)),
                    cm.ellipsoid((0, 0.0, 0.0), (0.09, 0.085, 0.085)),
                    cm.ellipsoid((0, 0.075, 0.0), (0.078, 0.065, 0.07)),
                    cm.capsule((0, 0.1, 0.0), (0, 0.16, 0.005), 0.042), k=0.05)
    modelled(rig, "Spine1_M", "Body", body, BODY_CELL,
             [("", None, "skin", None),
              ("Patch", cm.ellipsoid((0, 0.005, 0.082), (0.062, 0.075, 0.05)), None, "MonkeyFace")])
    foot = cm.intersect(cm.union(cm.ellipsoid((0, -0.012, 0.02), (0.03, 0.022, 0.046)),
                                 cm.ellipsoid((0, 0.0, 0.0), (0.024, 0.028, 0.024)), k=0.02),
                        cm.halfspace((0, -1, 0), d["foot_h"]), k=0.008)
    rig.limbs(foot)
    cran = cm.ellipsoid((0, 0.075, 0), (0.1, 0.095, 0.092))
    muzzle = cm.ellipsoid((0, 0.035, 0.068), (0.062, 0.043, 0.05))
    ear_c, ear_n = (0.108, 0.082, -0.005), (math.sin(math.radians(55)), 0, math.cos(math.radians(55)))
    ear = cm.union(cm.ellipsoid(ear_c, (0.042, 0.042, 0.013), (0, 55, 0)),
                   cm.capsule((0.075, 0.082, -0.005), ear_c, 0.014), k=0.012)
    head = cm.union(cm.union(cran, muzzle, k=0.035), cm.mirror_x(ear), k=0.014)
    mask = cm.union(cm.mirror_x(cm.ellipsoid((0.036, 0.095, 0.085), (0.042, 0.046, 0.05))),
                    cm.ellipsoid((0, 0.035, 0.08), (0.075, 0.058, 0.07)), k=0.02)
    inner = cm.mirror_x(cm.sphere(tuple(ear_c[i] + ear_n[i] * 0.016 for i in range(3)), 0.033))
    mid = (0, 0.035, 0.03)
    modelled(rig, "Head_M", "Head", head, HEAD_CELL,
             [("", None, "skin", None),
              ("Face", cm.union(mask, inner), None, "MonkeyFace")])
    mouth = stroke(head, mid, [(0, 0.02, 0.11), (0.018, 0.022, 0.106), (0.033, 0.03, 0.097)], 0.0042)
    add_mesh("MonkeyNoseMouth", mouth.merged(studs(head, mid, (0.15, 0.12, 1), (0.0065, 0.0055, 0.004))))
    rig.part("Head_M", "NoseMouth_geo", "MonkeyNoseMouth", "face", shadows=False)
    r = 0.021
    rig.eyes("Head_M", seat(cran, (0, 0.085, 0), (0.38, 0.12, 1), r, 0.4), r, look=(0, 0.05, 1), outward=8)
    # The tail leaves the back, swings out and curls up over itself.
    prev = rig.bone["Root_M"]
    bends = [-100, 40, 40, 40, 40, 45]
    for i, bend in enumerate(bends):
        b = rig.b(prev, "Tail%d_M" % (i + 1), (0, 0.0, -0.075) if i == 0 else (0, 0.05, 0), (bend, 0, 0))
        rig.limb(b, "Tail%d_geo" % (i + 1), 0.05, 0.015 - 0.0012 * i, up=True)
        prev = b

    def extra(rig, clips):
        tail_wag(rig, clips, ["Tail1_M", "Tail3_M", "Tail5_M"], 16, 8, 22)

    characters(rig, dict(ANIM, run_arm=45, arms_up=160, extra=extra, body=["Body_geo", "BodyPatch_geo"]),
               "MonkeySkin0")


# ---------------------------------------------------------------------------------------------
# Outfit materials.

SKINS = {
    "DogSkin0": (0.82, 0.58, 0.34), "DogSkin1": (0.96, 0.95, 0.92), "DogSkin2": (0.56, 0.58, 0.62),
    "DogSkin3": (0.22, 0.2, 0.21), "DogSkin4": (0.96, 0.76, 0.24, 0.25),
    "FrogSkin0": (0.38, 0.74, 0.3), "FrogSkin1": (0.2, 0.46, 0.92), "FrogSkin2": (0.88, 0.26, 0.2),
    "FrogSkin3": (0.96, 0.82, 0.22), "FrogSkin4": (0.55, 0.95, 0.85, 0.25),
    "MonkeySkin0": (0.56, 0.36, 0.22), "MonkeySkin1": (0.88, 0.52, 0.2), "MonkeySkin2": (0.5, 0.55, 0.64),
    "MonkeySkin3": (0.72, 0.42, 0.8, 0.2), "MonkeySkin4": (0.98, 0.86, 0.36, 0.25),
    "Face0": (0.08, 0.07, 0.08), "Face1": (0.16, 0.36, 0.86), "Face2": (0.95, 0.42, 0.62),
    "Face3": (0.16, 0.68, 0.34), "Face4": (1.0, 0.8, 0.2, 0.6),
}


def make_materials():
    for name, c in SKINS.items():
        glow = c[3] if len(c) > 3 else 0
        material(name, list(c[:3]) + [1], emission=[c[0] * glow, c[1] * glow, c[2] * glow, 1] if glow else None)
    for name, c in {
        "CharEyeWhite": (0.98, 0.98, 0.96), "CharTongue": (0.93, 0.42, 0.5), "CharBlush": (0.98, 0.6, 0.62),
        "DogMuzzle": (0.97, 0.9, 0.78), "FrogBelly": (0.93, 0.94, 0.66), "MonkeyFace": (0.96, 0.8, 0.64),
        "AccPole": (0.62, 0.44, 0.26), "AccFlagRed": (0.9, 0.16, 0.14), "AccFlagBlue": (0.16, 0.4, 0.92),
        "AccWhite": (0.97, 0.97, 0.97), "AccGold": (0.98, 0.78, 0.2), "AccSteel": (0.8, 0.84, 0.9),
        "AccCandy": (0.98, 0.35, 0.62), "AccCandy2": (0.99, 0.9, 0.3), "AccCarrot": (0.97, 0.5, 0.12),
        "AccLeaf": (0.28, 0.7, 0.24), "AccScarf": (0.86, 0.18, 0.22), "AccScarf2": (0.98, 0.96, 0.9),
        "AccBowTie": (0.5, 0.2, 0.75), "AccCap": (0.18, 0.42, 0.9), "AccCapBrim": (0.97, 0.97, 0.97),
        "AccParty": (0.96, 0.3, 0.7), "AccParty2": (0.3, 0.85, 0.95), "AccRuby": (0.9, 0.1, 0.2),
        "AccLeather": (0.42, 0.24, 0.14), "AccGuard": (0.35, 0.35, 0.42),
    }.items():
        material(name, list(c) + [1])
    material("AccGem", (0.3, 0.7, 1.0, 1), emission=(0.1, 0.25, 0.4, 1))
    material("CharEyeGlint", (1.0, 1.0, 1.0, 1), "unlit")


# ---------------------------------------------------------------------------------------------
# Accessories. Hand items: origin at the grip, about 0.4 tall, authored upright in a child
# "Model" that is turned so that the item's up is the template root's -z (see Rig).


# A flagged tile holds the flag model at height 1.5 with scale 2 and turned (90, 0, 0); the model
# hangs this far below the item's origin (along its up) so that a planted flag stands on the tile.
HAND_DROP = 0.75


def light_meshes(root):
    """Worn items take round meshes of few triangles: a bead for the small parts (pearls, knobs,
    pompoms), a ball and a pill for the rest, so that a fully dressed animal stays light."""
    if "AccBall" not in MESHES:
        add_mesh("AccBall", cm.uv_sphere(0.5, 10, 16, axis=(0, 1, 0)))
        add_mesh("AccBead", cm.uv_sphere(0.5, 6, 10, axis=(0, 1, 0)))
        prof, total = cm.capsule_profile(1.0, 0.5, 0.5, cap_rings=3)
        add_mesh("AccPill", cm.lathe(prof, 10, (0, 1.0, 0), (0, 1.0 - total, 0)))

    def walk(n):
        for c in n.comps:
            if c.get("type") == "MeshRenderer" and c["mesh"] == "sphere":
                c["mesh"] = "AccBead" if max(n.scale) <= 0.05 or min(n.scale) <= 0.03 else "AccBall"
            elif c.get("type") == "MeshRenderer" and c["mesh"] == "capsule":
                c["mesh"] = "AccPill"
        for ch in n.children:
            walk(ch)
    walk(root)


def hand_item(name, build, comment):
    root = N(name, comment=comment + " Held upright from the grip; a flagged tile shows it as the flag.")
    model = root.add(N("Model", pos=(0, 0, HAND_DROP), rot=(-90, 0, 0)))
    build(model)
    light_meshes(root)
    write(TEMPLATES, name, root.json())


def flag(cloth):
    def build(m):
        geo(m, "Pole", "cylinder", (0, 0.19, 0), (0.018, 0.44, 0.018), mat="AccPole")
        geo(m, "Knob", "sphere", (0, 0.415, 0), (0.035, 0.035, 0.035), mat="AccGold")
        geo(m, "Cloth", "box", (0.095, 0.33, 0), (0.17, 0.12, 0.008), mat=cloth)
        geo(m, "Stripe", "box", (0.095, 0.33, 0), (0.171, 0.025, 0.01), mat="AccWhite")
    return build


def lollipop(m):
    geo(m, "Stick", "cylinder", (0, 0.14, 0), (0.016, 0.3, 0.016), mat="AccWhite")
    geo(m, "Candy", "cylinder", (0, 0.33, 0), (0.17, 0.03, 0.17), (90, 0, 0), mat="AccCandy")
    geo(m, "Swirl", "cylinder", (0, 0.33, 0), (0.11, 0.034, 0.11), (90, 0, 0), mat="AccCandy2")
    geo(m, "Centre", "cylinder", (0, 0.33, 0), (0.05, 0.038, 0.05), (90, 0, 0), mat="AccCandy")


def carrot(m):
    geo(m, "Root", "cone", (0, 0.13, 0), (0.1, 0.3, 0.1), (180, 0, 0), mat="AccCarrot")
    geo(m, "Top", "sphere", (0, 0.28, 0), (0.1, 0.03, 0.1), mat="AccCarrot")
    for i, (rz, rx) in enumerate(((0, 0), (-22, 8), (22, -8))):
        geo(m, "Leaf%d" % (i + 1), "capsule", (math.sin(math.radians(-rz)) * 0.05, 0.34, 0), (0.03, 0.06, 0.018),
            (rx, 0, rz), mat="AccLeaf")


def sword(m):
    geo(m, "Grip", "cylinder", (0, 0.02, 0), (0.028, 0.09, 0.028), mat="AccLeather")
    geo(m, "Pommel", "sphere", (0, -0.03, 0), (0.04, 0.04, 0.04), mat="AccGold")
    geo(m, "Guard", "box", (0, 0.07, 0), (0.12, 0.02, 0.03), mat="AccGold")
    geo(m, "Blade", "box", (0, 0.23, 0), (0.045, 0.3, 0.01), mat="AccSteel")
    geo(m, "Tip", "cone", (0, 0.4, 0), (0.045, 0.04, 0.01), mat="AccSteel")
    geo(m, "Gem", "sphere", (0, 0.07, 0.012), (0.022, 0.022, 0.012), mat="AccRuby")


def neck_item(name, build, comment):
    root = N(name, comment=comment)
    build(root)
    light_meshes(root)
    write(TEMPLATES, name, root.json())


def scarf(r):
    geo(r, "Wrap", "cylinder", (0, 0, 0), (0.13, 0.035, 0.12), mat="AccScarf")
    geo(r, "Band", "cylinder", (0, 0, 0), (0.132, 0.012, 0.122), mat="AccScarf2")
    geo(r, "Knot", "sphere", (0.03, -0.005, 0.055), (0.04, 0.035, 0.03), mat="AccScarf")
    geo(r, "End1", "box", (0.04, -0.05, 0.06), (0.035, 0.08, 0.012), (8, 0, 10), mat="AccScarf")
    geo(r, "End2", "box", (0.015, -0.045, 0.065), (0.033, 0.07, 0.012), (12, 0, -6), mat="AccScarf")


def bowtie(r):
    geo(r, "Knot", "sphere", (0, 0, 0.065), (0.028, 0.028, 0.02), mat="AccBowTie")
    geo(r, "WingL", "cone", (-0.032, 0, 0.062), (0.04, 0.05, 0.018), (0, 0, -90), mat="AccBowTie")
    geo(r, "WingR", "cone", (0.032, 0, 0.062), (0.04, 0.05, 0.018), (0, 0, 90), mat="AccBowTie")


def bell(r):
    geo(r, "Collar", "cylinder", (0, 0, 0), (0.125, 0.02, 0.115), mat="AccRuby")
    geo(r, "Bell", "sphere", (0, -0.03, 0.065), (0.045, 0.045, 0.045), mat="AccGold")
    geo(r, "Slot", "box", (0, -0.042, 0.087), (0.025, 0.004, 0.004), mat="AccLeather")


def head_item(name, build, comment):
    root = N(name, comment=comment + " Sits on top of the head.")
    build(root)
    light_meshes(root)
    write(TEMPLATES, name, root.json())


def cap(r):
    geo(r, "Crown", "sphere", (0, 0.0, 0), (0.16, 0.11, 0.16), mat="AccCap")
    geo(r, "Brim", "cylinder", (0, -0.005, 0.075), (0.12, 0.008, 0.1), mat="AccCapBrim")
    geo(r, "Button", "sphere", (0, 0.055, 0), (0.022, 0.015, 0.022), mat="AccCapBrim")


def crown(r):
    geo(r, "Band", "cylinder", (0, 0.02, 0), (0.12, 0.04, 0.12), mat="AccGold")
    for i in range(5):
        a = math.radians(90 + i * 72)
        geo(r, "Point%d" % (i + 1), "cone", (math.cos(a) * 0.05, 0.06, math.sin(a) * 0.05), (0.035, 0.045, 0.035),
            mat="AccGold")
        geo(r, "Pearl%d" % (i + 1), "sphere", (math.cos(a) * 0.05, 0.087, math.sin(a) * 0.05), (0.014, 0.014, 0.014),
            mat="AccWhite")
    geo(r, "Gem", "sphere", (0, 0.02, 0.06), (0.025, 0.025, 0.012), mat="AccGem")


def party_hat(r):
    geo(r, "Cone", "cone", (0, 0.065, 0), (0.1, 0.14, 0.1), (-6, 0, 0), mat="AccParty")
    geo(r, "Ring", "cylinder", (0, 0.035, 0.003), (0.077, 0.018, 0.077), (-6, 0, 0), mat="AccParty2")
    geo(r, "Pompom", "sphere", (0, 0.14, -0.008), (0.04, 0.04, 0.04), mat="AccCandy2")


def helmet(r):
    geo(r, "Dome", "sphere", (0, 0.0, 0), (0.19, 0.15, 0.19), mat="AccSteel")
    geo(r, "Rim", "cylinder", (0, -0.02, 0), (0.2, 0.015, 0.2), mat="AccGuard")
    geo(r, "Ridge", "box", (0, 0.045, 0), (0.02, 0.05, 0.16), mat="AccGuard")
    geo(r, "Plume", "capsule", (0, 0.1, -0.02), (0.035, 0.04, 0.07), (-20, 0, 0), mat="AccRuby")


def empty_item(name, comment):
    write(TEMPLATES, name, {"name": name, "comment": comment})


# ---------------------------------------------------------------------------------------------
# The wrapper node and the explosion.


def make_node():
    write(TEMPLATES, "Node", {
        "name": "Node",
        "comment": "The character's wrapper: steps move it while the model inside stays seated. The light casts "
                   "the character's shadow, so it carries nothing of its own."})


def make_boom():
    root = N("Boom", comment="Explosion over a bomb tile: a white flash, a glowing fireball, sparks, pieces of the tile "
                             "bouncing on the board and dust rising; it plays each time it is shown and leaves "
                             "nothing visible after 1.4 s.")
    tracks = []

    def track(path, prop, keys):
        tracks.append({"path": path, "property": prop, "keys": [[r4(float(t)), r4(v) if prop != "active" else v]
                                                                 for t, v in keys]})

    # The flash: a hot yellow-white glow (bright in the middle, fading to nothing at its rim) with
    # a star of rays around it; it swells in three frames and is gone in a sixth of a second, so
    # it reads as light, not as a ball.
    material("BoomFlash", (1.0, 0.93, 0.45, 0.95), "soft", transparent=True)
    material("BoomRay", (1.0, 0.98, 0.78, 1), "soft", transparent=True)
    geo(root, "Flash", "sphere", (0, 0, 0), (0.1, 0.1, 0.1), mat="BoomFlash", shadows=False)
    track("Flash", "active", [(0, True), (0.16, False)])
    track("Flash", "scale", [(0, [0.3] * 3), (0.04, [0.95] * 3), (0.16, [1.15] * 3)])
    track("Flash", "color", [(0, [1, 0.98, 0.8, 1]), (0.05, [1, 0.93, 0.45, 0.85]), (0.16, [1, 0.8, 0.3, 0])])
    for i in range(10):
        a = i * 36 + 8 + (11 if i % 2 else 0)
        length = 1.15 if i % 2 == 0 else 0.8
        d = (math.cos(math.radians(a)), math.sin(math.radians(a)), -0.25)
        name = "Ray%d" % (i + 1)
        geo(root, name, "sphere", (d[0] * 0.42, d[1] * 0.42, d[2] * 0.42), (0.1, 0.1, 0.1), rot=(-a, 90, 0),
            mat="BoomRay", shadows=False)
        track(name, "active", [(0, True), (0.14, False)])
        track(name, "scale", [(0, [0.03, 0.03, 0.2]), (0.04, [0.07, 0.07, length]), (0.14, [0.02, 0.02, length * 1.2])])
    # A lumpy fireball: puffs of three tints bulging out of a central one, one after another, and
    # shrinking away. Solid (like the sparks, the dust and the debris), so that the explosion
    # stays a few batches however the board's blended decals fall between its pieces.
    for name, tint in (("BoomFire", (1.0, 0.55, 0.12, 1)), ("BoomFireCore", (1.0, 0.85, 0.25, 1)),
                       ("BoomFireDark", (0.9, 0.28, 0.08, 1))):
        material(name, tint, "unlit")
    fire = [("Fire", (0, 0, 0), 0.6, 0.03, "BoomFire")]
    for i in range(7):
        a, el = math.radians(i * 103 + 20), math.radians(35 - 25 * (i % 3))
        p = (math.cos(a) * math.cos(el) * 0.22, 0.05 + math.sin(el) * 0.2, math.sin(a) * math.cos(el) * 0.22)
        fire.append(("Fire%d" % (i + 2), p, 0.36 + 0.05 * (i % 3), 0.03 + 0.02 * i,
                     ("BoomFireCore", "BoomFire", "BoomFireDark")[i % 3]))
    for name, p, s, t0, mat in fire:
        geo(root, name, "sphere", p, (0.1, 0.1, 0.1), mat=mat, shadows=False)
        track(name, "active", [(0, t0 == 0), (t0, True), (t0 + 0.6, False)])
        track(name, "scale", [(0, [0.05] * 3), (t0, [0.2 * s] * 3), (t0 + 0.12, [1.0 * s] * 3),
                              (t0 + 0.35, [1.15 * s] * 3), (t0 + 0.6, [0.05 * s] * 3)])
        track(name, "position", [(0, list(p)), (t0 + 0.6, [p[0] * 1.3, p[1] + 0.3, p[2] * 1.3])])
        tint = {"BoomFireCore": [1, 0.85, 0.25], "BoomFire": [1, 0.55, 0.12], "BoomFireDark": [0.9, 0.28, 0.08]}[mat]
        track(name, "color", [(0, [1, 0.95, 0.7, 1]), (t0 + 0.15, tint + [1]), (t0 + 0.4, tint + [1]),
                              (t0 + 0.6, [0.6, 0.25, 0.1, 1])])
    # Pieces of the tile (grass, sand and the soil under them) thrown up, bouncing on the board;
    # they start at the character's middle, so the board is 0.45 below.
    material("BoomClodGrass", (0.6588, 0.8706, 0.5255, 1))
    material("BoomClodSand", (0.9608, 0.9098, 0.7098, 1))
    material("BoomClodSoil", (0.55, 0.38, 0.22, 1))
    root.add(N("Debris", pos=(0, -0.2, 0), comps=[{
        "type": "ParticleBurst", "playOnEnable": True, "count": 22, "mesh": "roundbox",
        "materials": ["BoomClodGrass", "BoomClodSoil", "BoomClodGrass", "BoomClodSand", "BoomClodSoil"],
        "lifetime": 1.25, "lifetimeJitter": 0.15, "spawnBox": [0.22, 0.05, 0.22], "direction": [0, 1, 0],
        "spread": 55, "speedMin": 2.2, "speedMax": 4.2, "gravity": 11, "sizeMin": 0.06, "sizeMax": 0.13,
        "shape": [1, 0.45, 1], "spin": 540, "endScale": 0, "floor": -0.25, "bounce": 0.35, "seed": 7}]))
    # Sparks: small, fast and short-lived, drawn solid so that they stay one batch.
    material("BoomSparkSolid", (1.0, 0.93, 0.55, 1), "unlit")
    root.add(N("Sparks", comps=[{
        "type": "ParticleBurst", "playOnEnable": True, "count": 16, "mesh": "sphere", "materials": ["BoomSparkSolid"],
        "lifetime": 0.45, "lifetimeJitter": 0.3, "direction": [0, 1, 0], "spread": 80, "speedMin": 3,
        "speedMax": 6, "gravity": 6, "drag": 2.5, "sizeMin": 0.025, "sizeMax": 0.05, "shape": [1, 1, 2.5],
        "spin": 0, "endScale": 0, "seed": 11}]))
    # Dust: sand-grey puffs rolling out low and rising slowly as they grow, then shrinking away.
    material("BoomDust", (0.8, 0.75, 0.64, 1))
    root.add(N("Dust", pos=(0, -0.3, 0), comps=[{
        "type": "ParticleBurst", "playOnEnable": True, "count": 9, "mesh": "sphere", "materials": ["BoomDust"],
        "lifetime": 1.3, "lifetimeJitter": 0.2, "spawnBox": [0.15, 0, 0.15], "direction": [0, 1, 0],
        "spread": 75, "speedMin": 0.8, "speedMax": 1.6, "gravity": -0.6, "drag": 2.2, "sizeMin": 0.3,
        "sizeMax": 0.5, "spin": 60, "endScale": 0, "delay": 0.08, "seed": 5}]))
    root.comps = [{"type": "Animator", "defaultState": "Explode",
                   "states": {"Explode": {"loop": False, "tracks": tracks}}}]
    write(TEMPLATES, "Boom", root.json())


def main():
    make_materials()
    make_dog()
    make_frog()
    make_monkey()
    hand_item("FlagRed", flag("AccFlagRed"), "A red pennant on a wooden pole.")
    hand_item("FlagBlue", flag("AccFlagBlue"), "A blue pennant on a wooden pole.")
    hand_item("Lollipop", lollipop, "A swirled lollipop on a stick.")
    hand_item("Carrot", carrot, "A carrot, tip down, with its leaves up.")
    hand_item("Sword", sword, "A short sword with a golden guard.")
    empty_item("NeckNone", "No neck piece.")
    neck_item("Scarf", scarf, "A red woollen scarf with a white stripe, knotted at the front.")
    neck_item("BowTie", bowtie, "A purple bow tie.")
    neck_item("Bell", bell, "A red collar with a golden bell.")
    empty_item("HeadNone", "No head piece.")
    head_item("Cap", cap, "A blue cap with a white peak.")
    head_item("Crown", crown, "A golden crown with pearls and a blue gem.")
    head_item("PartyHat", party_hat, "A pink party hat with a pompom.")
    head_item("Helmet", helmet, "A steel helmet with a red plume.")
    make_node()
    make_boom()
    write_meshes()
    print("wrote %d files" % len(written), file=sys.stderr)


if __name__ == "__main__":
    main()
