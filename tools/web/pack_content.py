#!/usr/bin/python3
"""Gathers the content the browser build packs, into one folder per content root.

usage: pack_content.py [--leave-out PATH]... OUT_FOLDER SOURCE_ASSETS NATIVE_GENERATED [WEB_ASSETS]

OUT/assets holds the source's builtin/ and catalogue/, OUT/generated the desktop build's
generated catalogue/ (its build stamps left out). A file under WEB_ASSETS (the browser's own
versions, such as a lighter music clip) takes the place of the file of the same path in
SOURCE_ASSETS. --leave-out names a folder of OUT (such as generated/catalogue/audio, the sound
effects the page makes itself) whose files are not packed. Files are copied as they are, but for the PNG
pictures, whose image data is compressed again at zlib's best level (the same pixels and
filters, about a fifth smaller than the painter's own output). Files already up to date (the same source,
not changed since: OUT/content.sources remembers where each came from) are left alone, and
files no longer in the sources are removed. OUT/content.stamp is touched
whenever anything changed, so that the build packs the content again."""
import json
import os
import pathlib
import shutil
import struct
import sys
import zlib


def redeflate(src, dst):
    data = src.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        shutil.copyfile(src, dst)
        return
    out, pos, idat, wrote_idat = [data[:8]], 8, [], False
    chunks = []
    while pos < len(data):
        (n,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        pos += 12 + n
        chunks.append((kind, body))
        if kind == b"IDAT":
            idat.append(body)
    packed = zlib.compress(zlib.decompress(b"".join(idat)), 9)
    for kind, body in chunks:
        if kind == b"IDAT":
            if wrote_idat:
                continue
            body, wrote_idat = packed, True
        out.append(struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body)))
    dst.write_bytes(b"".join(out))


def gather(pairs, out, left_out=()):
    """Brings `out` up to date; True when anything in it changed. `pairs` are (source root,
    destination root); a later pair's file replaces an earlier one's at the same destination.
    Nothing goes under the folders `left_out`."""
    sources = {}
    for src_root, dst_root in pairs:
        if not src_root.is_dir():
            continue
        for src in sorted(src_root.rglob("*")):
            if src.is_dir() or src.suffix == ".stamp":
                continue
            dst = dst_root / src.relative_to(src_root)
            if not any(dst.is_relative_to(folder) for folder in left_out):
                sources[dst] = src
    ledger_path = out / "content.sources"
    try:
        ledger = json.loads(ledger_path.read_text())
    except (OSError, ValueError):
        ledger = {}
    fresh, changed = {}, False
    for dst, src in sorted(sources.items()):
        key, made = str(dst.relative_to(out)), [str(src), src.stat().st_mtime_ns]
        fresh[key] = made
        if dst.exists() and ledger.get(key) == made:
            continue
        changed = True
        dst.parent.mkdir(parents=True, exist_ok=True)
        if dst.exists() or dst.is_symlink():
            dst.unlink()
        if src.suffix.lower() == ".png":
            redeflate(src, dst)
        else:
            shutil.copyfile(src, dst)
    for path in sorted(out.rglob("*"), reverse=True):
        if path.parent == out and path.name in ("content.stamp", "content.sources"):
            continue
        if path.is_file() and path not in sources:
            path.unlink()
            changed = True
        elif path.is_dir() and not any(path.iterdir()):
            path.rmdir()
    if fresh != ledger:
        ledger_path.write_text(json.dumps(fresh, indent=0, sort_keys=True))
    return changed


def main():
    args, leave_out = sys.argv[1:], []
    while len(args) >= 2 and args[0] == "--leave-out":
        leave_out.append(args[1])
        args = args[2:]
    if len(args) not in (3, 4):
        sys.exit(__doc__)
    out, assets, generated = (pathlib.Path(a).resolve() for a in args[:3])
    pairs = [(assets / "builtin", out / "assets" / "builtin"), (assets / "catalogue", out / "assets" / "catalogue"),
             (generated / "catalogue", out / "generated" / "catalogue")]
    if len(args) == 4:
        web = pathlib.Path(args[3]).resolve()
        pairs += [(web / "builtin", out / "assets" / "builtin"), (web / "catalogue", out / "assets" / "catalogue")]
    out.mkdir(parents=True, exist_ok=True)
    stamp = out / "content.stamp"
    if gather(pairs, out, [out / folder for folder in leave_out]) or not stamp.exists():
        stamp.touch()


if __name__ == "__main__":
    main()
