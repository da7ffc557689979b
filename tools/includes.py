#!/usr/bin/env python3
"""Which folders of engine/ and game/ include which, and whether the includes go downwards.

Reads every `#include "..."` of the .h, .inl and .cpp files below a root (engine or game) that
names a file of the tree, maps both ends to their folder (the first folder below the root; "."
for files at the root itself) and reports:
  - the number of includes from each folder to each other folder;
  - the folder pairs that include each other both ways;
  - the upward includes: from a folder into one of a higher layer (LAYERS below).

With --check it prints only what breaks the rules and exits with 1 when something does: an
upward include outside a root's composition files, or a both-way pair that is not in the root's
short list of accepted pairs. docs/DESIGN.md explains the layers.

  python3 tools/includes.py            # both roots, the counts, pairs and upward includes
  python3 tools/includes.py game -v    # also each include behind a pair or an upward include
  python3 tools/includes.py --check    # the layering test
"""
import argparse
import os
import re
import sys
from collections import defaultdict

# Each root's folders from the bottom layer to the top one; folders of one layer may include
# each other only as far as the accepted pairs say. A folder missing here is an error, so that
# a new folder gets a place in the picture.
LAYERS = {
    "engine": [
        ["math"],
        ["core"],
        ["platform"],
        ["scene"],
        ["image", "sound", "text"],
        ["assets"],
        ["audio"],
        ["render"],
        ["anim"],
        ["ui"],
        ["frame", "ads"],
        ["gl"],
        ["desktop", "web"],
    ],
    "game": [
        ["ads"],
        ["core"],
        ["persistence"],
        ["controls"],
        ["board"],
        ["characters"],
        ["progression"],
        ["outfits", "verification"],
        ["screens"],
        ["."],
    ],
}

# Files that put the whole root together and so may include any folder of it: the engine's
# World, which owns every subsystem and registers the engine's components. (The game's
# composition, its component registry and its start-up sequence, lies in game/ itself, the top
# layer, so it needs no exception.)
COMPOSITION = {
    "engine": {"engine/core/World.cpp", "engine/core/World.h"},
    "game": set(),
}

# Folder pairs that may include each other both ways (lower first), each with its reason.
ACCEPTED_PAIRS = {
    "engine": {},
    "game": {},
}

# Single includes against the layers that are known and tolerated until they are untangled:
# the check fails on any other, and says when one of these has gone.
KNOWN = {
    "engine": {
    },
    "game": {
    },
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SOURCE_EXT = (".h", ".hpp", ".inl", ".cpp")


def folder_of(root, path):
    """The folder below `root` that holds `path` (both relative to the repository)."""
    parts = path.split("/")
    return parts[1] if len(parts) > 2 else "."


def resolve(repo, including, name):
    """The repository path of an included name, or None when it is not a file of the tree."""
    here = os.path.dirname(including)
    for candidate in (os.path.join(here, name), name):
        full = os.path.normpath(os.path.join(repo, candidate))
        if os.path.isfile(full):
            return os.path.relpath(full, repo)
    return None


def read_edges(repo, root):
    """Every include between two different folders of `root`: (from, to, file, included)."""
    edges = []
    for dirpath, _, files in os.walk(os.path.join(repo, root)):
        for f in sorted(files):
            if not f.endswith(SOURCE_EXT):
                continue
            path = os.path.relpath(os.path.join(dirpath, f), repo)
            with open(os.path.join(repo, path), encoding="utf-8", errors="replace") as src:
                text = src.read()
            for name in INCLUDE.findall(text):
                target = resolve(repo, path, name)
                if not target or not target.startswith(root + "/"):
                    continue
                a, b = folder_of(root, path), folder_of(root, target)
                if a != b:
                    edges.append((a, b, path, target))
    return sorted(edges)


def layer_index(root):
    return {folder: i for i, layer in enumerate(LAYERS[root]) for folder in layer}


def both_ways(edges, index):
    linked = {(a, b) for a, b, _, _ in edges}
    order = lambda f: (index.get(f, -1), f)
    return sorted((a, b) for a, b in linked if (b, a) in linked and order(a) < order(b))


def analyse(repo, root):
    """Everything the report and the check need about one root."""
    edges = read_edges(repo, root)
    index = layer_index(root)
    folders = {e[0] for e in edges} | {e[1] for e in edges}
    folders |= {d for d in os.listdir(os.path.join(repo, root)) if os.path.isdir(os.path.join(repo, root, d))}
    unplaced = sorted(f for f in folders if f not in index)
    upward = [e for e in edges if e[0] in index and e[1] in index and index[e[0]] < index[e[1]]]
    # What the rules hold against: the composition files may include anything, and the known
    # includes are tolerated.
    ruled = [e for e in edges if e[2] not in COMPOSITION[root] and (e[2], e[3]) not in KNOWN[root]]
    return {
        "edges": edges,
        "pairs": both_ways(edges, index),
        "upward": [e for e in upward if e[2] not in COMPOSITION[root]],
        "ruled_pairs": both_ways(ruled, index),
        "ruled_upward": [e for e in upward if e in ruled],
        "gone": sorted(k for k in KNOWN[root] if k not in {(e[2], e[3]) for e in edges}),
        "unplaced": unplaced,
    }


def report(repo, root, verbose):
    r = analyse(repo, root)
    counts = defaultdict(int)
    for a, b, _, _ in r["edges"]:
        counts[(a, b)] += 1
    print(f"== {root}: {len(r['edges'])} includes between folders")
    for (a, b), n in sorted(counts.items()):
        print(f"  {a} -> {b}: {n}")
    print(f"  both-way pairs: {len(r['pairs'])}")
    for a, b in r["pairs"]:
        if (a, b) in ACCEPTED_PAIRS[root]:
            note = "  (accepted: " + ACCEPTED_PAIRS[root][(a, b)] + ")"
        elif (a, b) not in r["ruled_pairs"]:
            through = sorted(COMPOSITION[root]) + ["known includes"]
            note = "  (only through " + ", ".join(through) + ")"
        else:
            note = ""
        print(f"    {a} <-> {b}{note}")
        if verbose:
            for e in r["edges"]:
                if (e[0], e[1]) in ((a, b), (b, a)):
                    print(f"      {e[2]} -> {e[3]}")
    print(f"  upward includes: {len(r['upward'])}")
    for e in r["upward"]:
        known = "  (known)" if (e[2], e[3]) in KNOWN[root] else ""
        print(f"    {e[2]} -> {e[3]}  ({e[0]} -> {e[1]}){known}")
    for f in r["unplaced"]:
        print(f"  folder without a layer: {f}")


def check(repo, root):
    """The breaches of the layering in one root, as lines to print."""
    r = analyse(repo, root)
    problems = [f"{root}/{f}: a folder without a layer in tools/includes.py" for f in r["unplaced"]]
    for a, b, f, t in r["ruled_upward"]:
        problems.append(f"{f} -> {t}: {a} lies below {b}, so it may not include it")
    upward_pairs = {(e[0], e[1]) for e in r["ruled_upward"]}
    for a, b in r["ruled_pairs"]:
        # A pair across layers is already told by its upward includes.
        if (a, b) in ACCEPTED_PAIRS[root] or (a, b) in upward_pairs:
            continue
        ways = []
        for x, y in ((a, b), (b, a)):
            files = [f"{e[2]} -> {e[3]}" for e in r["edges"] if (e[0], e[1]) == (x, y)]
            ways.append(", ".join(files[:2]) + (f" and {len(files) - 2} more" if len(files) > 2 else ""))
        problems.append(f"{root}: {a} and {b} include each other ({ways[0]}; {ways[1]})")
    gone = [f"the known include {f} -> {t} has gone; take it out of KNOWN" for f, t in r["gone"]]
    gone += [f"{root}: {a} and {b} no longer include each other; take them out of ACCEPTED_PAIRS"
             for a, b in ACCEPTED_PAIRS[root] if (a, b) not in r["pairs"]]
    return problems, gone


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("roots", nargs="*", default=["engine", "game"], help="engine, game or both (the default)")
    parser.add_argument("--repo", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("--check", action="store_true", help="exit 1 on an upward include or a new both-way pair")
    parser.add_argument("-v", "--verbose", action="store_true", help="list the includes behind each pair")
    args = parser.parse_args()
    for root in args.roots:
        if root not in LAYERS:
            parser.error(f"no layers for {root!r}: the roots are " + ", ".join(LAYERS))
    if args.check:
        problems = []
        for root in args.roots:
            found, gone = check(args.repo, root)
            problems += found
            for note in gone:
                print("note: " + note)
        for p in problems:
            print(p)
        if problems:
            print(f"{len(problems)} include(s) against the layering: see docs/DESIGN.md")
            return 1
        print("includes go downwards: " + ", ".join(args.roots))
        return 0
    for root in args.roots:
        report(args.repo, root, args.verbose)
    return 0


if __name__ == "__main__":
    sys.exit(main())
