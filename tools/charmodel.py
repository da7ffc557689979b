"""Smooth modelled meshes for the characters, in plain Python.

A shape is a signed distance function (negative inside) built from ellipsoids and tapered
capsules joined by smooth unions, so that a head, its brow, muzzle and cheeks become one surface
with no seams. `surface` turns it into a welded triangle mesh (surface nets on a grid, vertices
pulled onto the exact surface, normals from the field's gradient). `lathe` makes surfaces of
revolution (limbs, tails, eyeballs) with few triangles. `paint` cuts a mesh along the edge of a
region (any distance function) so that a muzzle patch, a nose or a pupil gets its own material
with a clean curved border and no crack: the pieces share the border's vertices.

Meshes are written as "<name>.mesh" files (see engine/render/Mesh.h for the layout).
"""
import math
import struct

# ---------------------------------------------------------------------------------------------
# Distance functions. Each is a callable f(x, y, z) -> float.


def rot(e):
    """Rotation matrix of Euler angles in degrees, R = Ry * Rx * Rz (the engine's order)."""
    x, y, z = (math.radians(a) for a in e)
    cx, sx, cy, sy, cz, sz = math.cos(x), math.sin(x), math.cos(y), math.sin(y), math.cos(z), math.sin(z)
    rx = [[1, 0, 0], [0, cx, -sx], [0, sx, cx]]
    ry = [[cy, 0, sy], [0, 1, 0], [-sy, 0, cy]]
    rz = [[cz, -sz, 0], [sz, cz, 0], [0, 0, 1]]

    def mul(a, b):
        return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]
    return mul(ry, mul(rx, rz))


def ellipsoid(c, r, e=None):
    """An ellipsoid centred at c with radii r, turned by Euler angles e."""
    cx, cy, cz = c
    rx, ry, rz = r
    m = rot(e) if e else None

    def f(x, y, z):
        x, y, z = x - cx, y - cy, z - cz
        if m:  # into the ellipsoid's frame: the transpose of its rotation
            x, y, z = (m[0][0] * x + m[1][0] * y + m[2][0] * z, m[0][1] * x + m[1][1] * y + m[2][1] * z,
                       m[0][2] * x + m[1][2] * y + m[2][2] * z)
        k0 = math.sqrt((x / rx) ** 2 + (y / ry) ** 2 + (z / rz) ** 2)
        k1 = math.sqrt((x / (rx * rx)) ** 2 + (y / (ry * ry)) ** 2 + (z / (rz * rz)) ** 2)
        return k0 * (k0 - 1.0) / k1 if k1 > 1e-12 else -min(r)
    f.bounds = (tuple(c[i] - max(r) for i in range(3)), tuple(c[i] + max(r) for i in range(3)))
    return f


def sphere(c, r):
    cx, cy, cz = c

    def f(x, y, z):
        return math.sqrt((x - cx) ** 2 + (y - cy) ** 2 + (z - cz) ** 2) - r
    f.bounds = (tuple(v - r for v in c), tuple(v + r for v in c))
    return f


def capsule(a, b, ra, rb=None):
    """A capsule from a to b whose radius goes from ra to rb."""
    rb = ra if rb is None else rb
    ba = [b[i] - a[i] for i in range(3)]
    bb = sum(v * v for v in ba) or 1e-12

    def f(x, y, z):
        p = (x - a[0], y - a[1], z - a[2])
        h = max(0.0, min(1.0, (p[0] * ba[0] + p[1] * ba[1] + p[2] * ba[2]) / bb))
        d = math.sqrt((p[0] - ba[0] * h) ** 2 + (p[1] - ba[1] * h) ** 2 + (p[2] - ba[2] * h) ** 2)
        return d - (ra + (rb - ra) * h)
    rmax = max(ra, rb)
    f.bounds = (tuple(min(a[i], b[i]) - rmax for i in range(3)), tuple(max(a[i], b[i]) + rmax for i in range(3)))
    return f


def chain(points, radii):
    """Capsules through a list of points with a radius at each point."""
    return union(*[capsule(points[i], points[i + 1], radii[i], radii[i + 1]) for i in range(len(points) - 1)])


def smin(a, b, k):
    if k <= 0:
        return min(a, b)
    h = max(k - abs(a - b), 0.0) / k
    return min(a, b) - h * h * k * 0.25


def union(*fs, k=0.0):
    """The smooth union of shapes; k is the width of the blend."""
    def f(x, y, z):
        d = fs[0](x, y, z)
        for g in fs[1:]:
            d = smin(d, g(x, y, z), k)
        return d
    f.bounds = _merge_bounds(fs, k)
    return f


def subtract(a, b, k=0.0):
    """Shape a with b carved out, the edge rounded by k."""
    def f(x, y, z):
        return -smin(-a(x, y, z), b(x, y, z), k)
    f.bounds = a.bounds
    return f


def intersect(a, b, k=0.0):
    def f(x, y, z):
        return -smin(-a(x, y, z), -b(x, y, z), k)
    f.bounds = a.bounds
    return f


def halfspace(n, d):
    """Points with dot(p, n) <= d (n a unit vector)."""
    def f(x, y, z):
        return x * n[0] + y * n[1] + z * n[2] - d
    f.bounds = ((-1, -1, -1), (1, 1, 1))
    return f


def mirror_x(g):
    """A shape made symmetric: g on the right side, mirrored to the left."""
    def f(x, y, z):
        return g(abs(x), y, z)
    lo, hi = g.bounds
    m = max(abs(lo[0]), abs(hi[0]))
    f.bounds = ((-m, lo[1], lo[2]), (m, hi[1], hi[2]))
    return f


def _merge_bounds(fs, pad):
    lo = [min(g.bounds[0][i] for g in fs) - pad for i in range(3)]
    hi = [max(g.bounds[1][i] for g in fs) + pad for i in range(3)]
    return (tuple(lo), tuple(hi))


def gradient(f, p, h=1e-4):
    x, y, z = p
    g = (f(x + h, y, z) - f(x - h, y, z), f(x, y + h, z) - f(x, y - h, z), f(x, y, z + h) - f(x, y, z - h))
    return _unit(g)


def _unit(v):
    l = math.sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2])
    return (v[0] / l, v[1] / l, v[2] / l) if l > 1e-12 else (0.0, 1.0, 0.0)


def project(f, p, steps=4):
    """Pulls a point close to a surface onto it along the gradient."""
    for _ in range(steps):
        d = f(*p)
        if abs(d) < 1e-6:
            break
        n = gradient(f, p)
        p = (p[0] - n[0] * d, p[1] - n[1] * d, p[2] - n[2] * d)
    return p


def cast(f, origin, direction, far=1.0):
    """The first surface point on a ray from inside or outside the shape, and its normal."""
    d = _unit(direction)
    inside = f(*origin) < 0
    t, step = 0.0, 0.002
    while t < far:
        p = tuple(origin[i] + d[i] * t for i in range(3))
        if (f(*p) < 0) != inside:
            lo, hi = t - step, t
            for _ in range(30):
                mid = (lo + hi) * 0.5
                q = tuple(origin[i] + d[i] * mid for i in range(3))
                if (f(*q) < 0) != inside:
                    hi = mid
                else:
                    lo = mid
            q = tuple(origin[i] + d[i] * hi for i in range(3))
            return q, gradient(f, q)
        t += step
    raise ValueError("the ray leaves without meeting the surface")


# ---------------------------------------------------------------------------------------------
# Meshes: positions, normals and triangles (counter-clockwise seen from outside).


class Mesh:
    def __init__(self):
        self.p, self.n, self.t = [], [], []

    def tri_count(self):
        return len(self.t)

    def transformed(self, m=None, offset=(0, 0, 0), scale=(1, 1, 1)):
        out = Mesh()
        for p, n in zip(self.p, self.n):
            q = [p[i] * scale[i] for i in range(3)]
            nn = _unit([n[i] / scale[i] for i in range(3)])
            if m:
                q = [sum(m[i][k] * q[k] for k in range(3)) for i in range(3)]
                nn = [sum(m[i][k] * nn[k] for k in range(3)) for i in range(3)]
            out.p.append(tuple(q[i] + offset[i] for i in range(3)))
            out.n.append(tuple(nn))
        out.t = list(self.t)
        return out

    def merged(self, other):
        out = Mesh()
        out.p, out.n = self.p + other.p, self.n + other.n
        b = len(self.p)
        out.t = self.t + [(a + b, c + b, d + b) for a, c, d in other.t]
        return out


def surface(f, cell, bounds=None):
    """The surface f = 0 as a welded mesh: one vertex per grid cell that the surface crosses."""
    lo, hi = bounds or f.bounds
    lo = [lo[i] - 2 * cell for i in range(3)]
    dims = [int(math.ceil((hi[i] + 2 * cell - lo[i]) / cell)) + 1 for i in range(3)]
    nx, ny, nz = dims
    vals = [0.0] * (nx * ny * nz)

    def gi(i, j, k):
        return (k * ny + j) * nx + i

    for k in range(nz):
        z = lo[2] + k * cell
        for j in range(ny):
            y = lo[1] + j * cell
            row = (k * ny + j) * nx
            for i in range(nx):
                vals[row + i] = f(lo[0] + i * cell, y, z)
    corners = [(a & 1, a >> 1 & 1, a >> 2 & 1) for a in range(8)]
    edges = [(a, b) for a in range(8) for b in range(8) if a < b and bin(a ^ b).count("1") == 1]
    mesh = Mesh()
    cell_vertex = {}
    for k in range(nz - 1):
        for j in range(ny - 1):
            for i in range(nx - 1):
                cv = [vals[gi(i + c[0], j + c[1], k + c[2])] for c in corners]
                neg = sum(1 for v in cv if v < 0)
                if neg == 0 or neg == 8:
                    continue
                acc, cnt = [0.0, 0.0, 0.0], 0
                for a, b in edges:
                    va, vb = cv[a], cv[b]
                    if (va < 0) != (vb < 0):
                        t = va / (va - vb)
                        for ax in range(3):
                            acc[ax] += corners[a][ax] + (corners[b][ax] - corners[a][ax]) * t
                        cnt += 1
                p = (lo[0] + (i + acc[0] / cnt) * cell, lo[1] + (j + acc[1] / cnt) * cell,
                     lo[2] + (k + acc[2] / cnt) * cell)
                p = project(f, p)
                cell_vertex[(i, j, k)] = len(mesh.p)
                mesh.p.append(p)
                mesh.n.append(gradient(f, p))
    # One quad for each grid edge the surface crosses, joining the four cells around it.
    for k in range(1, nz - 1):
        for j in range(1, ny - 1):
            for i in range(1, nx - 1):
                v0 = vals[gi(i, j, k)] < 0
                for axis in range(3):
                    step = [(1, 0, 0), (0, 1, 0), (0, 0, 1)][axis]
                    ni, nj, nk = i + step[0], j + step[1], k + step[2]
                    if ni >= nx or nj >= ny or nk >= nz:
                        continue
                    if v0 == (vals[gi(ni, nj, nk)] < 0):
                        continue
                    u, v = [(1, 2), (0, 2), (0, 1)][axis]
                    quad = []
                    for du, dv in ((0, 0), (1, 0), (1, 1), (0, 1)):
                        c = [i, j, k]
                        c[u] -= du
                        c[v] -= dv
                        quad.append(cell_vertex.get(tuple(c)))
                    if None in quad:
                        continue
                    _add_quad(mesh, quad)
    return mesh


def _add_quad(mesh, q):
    a, b, c, d = q
    pa, pc = mesh.p[a], mesh.p[c]
    pb, pd = mesh.p[b], mesh.p[d]
    # Split along the shorter diagonal; wind each triangle to face along the surface normal.
    if _dist2(pa, pc) <= _dist2(pb, pd):
        tris = [(a, b, c), (a, c, d)]
    else:
        tris = [(a, b, d), (b, c, d)]
    for t in tris:
        _add_oriented(mesh, t)


def _add_oriented(mesh, t):
    a, b, c = t
    pa, pb, pc = mesh.p[a], mesh.p[b], mesh.p[c]
    u = [pb[i] - pa[i] for i in range(3)]
    v = [pc[i] - pa[i] for i in range(3)]
    cr = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
    n = [mesh.n[a][i] + mesh.n[b][i] + mesh.n[c][i] for i in range(3)]
    if cr[0] * n[0] + cr[1] * n[1] + cr[2] * n[2] < 0:
        t = (a, c, b)
    mesh.t.append(t)


def _dist2(a, b):
    return (a[0] - b[0]) ** 2 + (a[1] - b[1]) ** 2 + (a[2] - b[2]) ** 2


def lathe(profile, segments, axis_from=(0, 0, 0), axis_to=(0, -1, 0)):
    """A surface of revolution: `profile` lists (radius, t) from the start of the axis (t 0) to
    its end (t 1); the first and last radius should be 0 to close the ends."""
    a = axis_from
    d = [axis_to[i] - a[i] for i in range(3)]
    length = math.sqrt(sum(v * v for v in d))
    w = _unit(d)
    # Two directions across the axis.
    ref = (1, 0, 0) if abs(w[0]) < 0.9 else (0, 0, 1)
    u = _unit((w[1] * ref[2] - w[2] * ref[1], w[2] * ref[0] - w[0] * ref[2], w[0] * ref[1] - w[1] * ref[0]))
    v = (w[1] * u[2] - w[2] * u[1], w[2] * u[0] - w[0] * u[2], w[0] * u[1] - w[1] * u[0])
    mesh = Mesh()
    rings = []
    for r_i, (r, t) in enumerate(profile):
        # Normal from the profile's slope (radius against distance along the axis).
        r0, t0 = profile[max(r_i - 1, 0)]
        r1, t1 = profile[min(r_i + 1, len(profile) - 1)]
        dr, dt = r1 - r0, (t1 - t0) * length
        centre = [a[i] + w[i] * t * length for i in range(3)]
        if r < 1e-9:
            pole = len(mesh.p)
            mesh.p.append(tuple(centre))
            mesh.n.append(tuple(w[i] * (1 if r_i else -1) for i in range(3)))
            rings.append([pole] * segments)
            continue
        ring = []
        for s in range(segments):
            ang = 2 * math.pi * s / segments
            cs, sn = math.cos(ang), math.sin(ang)
            radial = [u[i] * cs + v[i] * sn for i in range(3)]
            mesh.p.append(tuple(centre[i] + radial[i] * r for i in range(3)))
            mesh.n.append(_unit([radial[i] * dt - w[i] * dr for i in range(3)]))
            ring.append(len(mesh.p) - 1)
        rings.append(ring)
    _stitch(mesh, rings)
    return mesh


def _stitch(mesh, rings):
    """Joins consecutive rings of vertex indices (a pole is a ring of one index repeated)."""
    for r in range(len(rings) - 1):
        n = len(rings[r])
        for s in range(n):
            a0, a1 = rings[r][s], rings[r][(s + 1) % n]
            b0, b1 = rings[r + 1][s], rings[r + 1][(s + 1) % n]
            for t in ((a0, b0, b1), (a0, b1, a1)):
                if len(set(t)) == 3:
                    _add_oriented(mesh, t)


def capsule_profile(length, r_top, r_bottom, cap_rings=3, body_rings=2):
    """A lathe profile for a tapered capsule of that length between its end centres."""
    total = length + r_top + r_bottom
    prof = []
    for i in range(cap_rings + 1):
        a = math.pi / 2 * i / cap_rings
        prof.append((r_top * math.sin(a), (r_top - r_top * math.cos(a)) / total))
    for i in range(1, body_rings):
        f = i / body_rings
        prof.append((r_top + (r_bottom - r_top) * f, (r_top + length * f) / total))
    for i in range(cap_rings + 1):
        a = math.pi / 2 * i / cap_rings
        prof.append((r_bottom * math.cos(a), (r_top + length + r_bottom * math.sin(a)) / total))
    return prof, total


def uv_sphere(r, rings, segments, centre=(0, 0, 0), axis=(0, 0, 1)):
    """A sphere whose poles lie along `axis` (so that a painted pupil sits on a ring grid)."""
    prof = [(r * math.sin(math.pi * i / rings), i / rings) for i in range(rings + 1)]
    a = tuple(centre[i] - axis[i] * r for i in range(3))
    b = tuple(centre[i] + axis[i] * r for i in range(3))
    return lathe(prof, segments, a, b)


# ---------------------------------------------------------------------------------------------
# Painting regions.


def paint(mesh, slots, shape=None):
    """Splits a mesh into named pieces. `slots` is [(name, region), ...]: the first entry's
    region is ignored (it is the base); later ones paint over earlier ones where region < 0.
    Triangles are cut along each region's border; with `shape` the new vertices are pulled onto
    the surface. Returns {name: Mesh}."""
    p, n, t = list(mesh.p), list(mesh.n), list(mesh.t)
    for _, region in slots[1:]:
        g = [region(*q) for q in p]
        cut = {}

        def mid(a, b):
            key = (min(a, b), max(a, b))
            if key not in cut:
                ga, gb = g[a], g[b]
                s = ga / (ga - gb)
                q = tuple(p[a][i] + (p[b][i] - p[a][i]) * s for i in range(3))
                nn = _unit([n[a][i] + (n[b][i] - n[a][i]) * s for i in range(3)])
                if shape:
                    q = project(shape, q)
                    nn = gradient(shape, q)
                cut[key] = len(p)
                p.append(q)
                n.append(nn)
                g.append(0.0)
            return cut[key]

        out = []
        for tri in t:
            ins = [g[v] < 0 for v in tri]
            c = sum(ins)
            if c == 0 or c == 3:
                out.append(tri)
                continue
            # Rotate so that the lone vertex (the one on its own side) comes first.
            lone = ins.index(True) if c == 1 else ins.index(False)
            a, b, cc = tri[lone], tri[(lone + 1) % 3], tri[(lone + 2) % 3]
            ab, ac = mid(a, b), mid(a, cc)
            out += [(a, ab, ac), (ab, b, cc), (ab, cc, ac)]
        t = out
    pieces = {name: [] for name, _ in slots}
    for tri in t:
        c = tuple(sum(p[v][i] for v in tri) / 3 for i in range(3))
        owner = slots[0][0]
        for name, region in slots[1:]:
            if region(*c) < 0:
                owner = name
        pieces[owner].append(tri)
    result = {}
    for name, tris in pieces.items():
        m, remap = Mesh(), {}
        for tri in tris:
            nt = []
            for v in tri:
                if v not in remap:
                    remap[v] = len(m.p)
                    m.p.append(p[v])
                    m.n.append(n[v])
                nt.append(remap[v])
            # Slivers of a cut through a corner stay: dropping them would open the surface.
            if len(set(nt)) == 3:
                m.t.append(tuple(nt))
        result[name] = m
    return result


# ---------------------------------------------------------------------------------------------
# The file format.


def bounds_of(meshes):
    lo = [min(q[i] for m in meshes for q in m.p) for i in range(3)]
    hi = [max(q[i] for m in meshes for q in m.p) for i in range(3)]
    return lo, hi


def encode(mesh, bounds=None):
    """The mesh file's bytes. Pieces of one surface share `bounds`, so that the vertices of their
    common border decode to exactly the same positions."""
    if not mesh.p or not mesh.t:
        raise ValueError("an empty mesh")
    if len(mesh.p) > 65536:
        raise ValueError("too many vertices")
    lo, hi = bounds or bounds_of([mesh])
    hi = [h if h > l else l + 1e-6 for l, h in zip(lo, hi)]
    out = bytearray(b"FMSH")
    out += struct.pack("<III", 1, len(mesh.p), len(mesh.t) * 3)
    out += struct.pack("<6f", *lo, *hi)
    for q in mesh.p:
        out += struct.pack("<3H", *(int(round((q[i] - lo[i]) / (hi[i] - lo[i]) * 65535)) for i in range(3)))
    for nn in mesh.n:
        out += struct.pack("<3b", *(max(-127, min(127, int(round(c * 127)))) for c in nn))
    for tri in mesh.t:
        out += struct.pack("<3H", *tri)
    return bytes(out)


# ---------------------------------------------------------------------------------------------
# Strokes: a round tube along a curve (a drawn mouth line), closed with rounded ends.


def tube(points, radius, sides=6, per_span=3, taper=0.6):
    """A tube through `points` (a Catmull-Rom curve through them), thinner towards its ends by
    `taper`, each end closed with a pole."""
    pts = []
    for i in range(len(points) - 1):
        p0 = points[max(i - 1, 0)]
        p1, p2 = points[i], points[i + 1]
        p3 = points[min(i + 2, len(points) - 1)]
        for k in range(per_span):
            s = k / per_span
            pts.append(tuple(0.5 * ((2 * p1[a]) + (-p0[a] + p2[a]) * s + (2 * p0[a] - 5 * p1[a] + 4 * p2[a] - p3[a]) * s * s
                                    + (-p0[a] + 3 * p1[a] - 3 * p2[a] + p3[a]) * s ** 3) for a in range(3)))
    pts.append(tuple(points[-1]))
    n = len(pts)
    mesh = Mesh()
    # A frame carried along the curve (parallel transport) so that the tube does not twist.
    t0 = _unit([pts[1][a] - pts[0][a] for a in range(3)])
    ref = (0, 1, 0) if abs(t0[1]) < 0.9 else (1, 0, 0)
    u = _unit(_cross(t0, ref))
    rings = []
    for i in range(n):
        t = _unit([pts[min(i + 1, n - 1)][a] - pts[max(i - 1, 0)][a] for a in range(3)])
        u = _unit([u[a] - t[a] * sum(u[b] * t[b] for b in range(3)) for a in range(3)])
        v = _cross(t, u)
        f = i / (n - 1)
        r = radius * (1 - taper * (2 * f - 1) ** 4)
        ring = []
        for s in range(sides):
            ang = 2 * math.pi * s / sides
            d = [u[a] * math.cos(ang) + v[a] * math.sin(ang) for a in range(3)]
            mesh.p.append(tuple(pts[i][a] + d[a] * r for a in range(3)))
            mesh.n.append(tuple(d))
            ring.append(len(mesh.p) - 1)
        rings.append(ring)
    for end, step in ((0, -1), (n - 1, 1)):
        t = _unit([pts[end][a] - pts[end - step][a] for a in range(3)])
        r = radius * (1 - taper)
        mesh.p.append(tuple(pts[end][a] + t[a] * r for a in range(3)))
        mesh.n.append(tuple(t))
        rings.insert(0 if end == 0 else len(rings), [len(mesh.p) - 1] * sides)
    _stitch(mesh, rings)
    return mesh


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])
