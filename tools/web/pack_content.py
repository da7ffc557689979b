#!/usr/bin/python3
"""Gathers the content the browser build packs, into one folder per content root.

usage: pack_content.py OUT_FOLDER SOURCE_ASSETS NATIVE_GENERATED

OUT/assets holds the source's builtin/ and catalogue/, OUT/generated the desktop build's
generated catalogue/ (its build stamps left out). Files are copied as they are, but for the PNG
pictures, whose image data is compressed again at zlib's best level (the same pixels and
filters, about a fifth smaller than the painter's own output). Files already up to date are
left alone, and files no longer in the sources are removed. OUT/content.stamp is touched
whenever anything changed, so that the build packs the content again."""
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


def gather(pairs, out):
    """Brings `out` up to date; True when anything in it changed."""
    wanted, changed = set(), False
    for src_root, dst_root in pairs:
        for src in sorted(src_root.rglob("*")):
            if src.is_dir() or src.suffix == ".stamp":
                continue
            dst = dst_root / src.relative_to(src_root)
            wanted.add(dst)
            if dst.exists() and dst.stat().st_mtime >= src.stat().st_mtime:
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
        if path.name == "content.stamp" and path.parent == out:
            continue
        if path.is_file() and path not in wanted:
            path.unlink()
            changed = True
        elif path.is_dir() and not any(path.iterdir()):
            path.rmdir()
    return changed


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    out, assets, generated = (pathlib.Path(a).resolve() for a in sys.argv[1:])
    out.mkdir(parents=True, exist_ok=True)
    stamp = out / "content.stamp"
    if gather([(assets / "builtin", out / "assets" / "builtin"), (assets / "catalogue", out / "assets" / "catalogue"),
               (generated / "catalogue", out / "generated" / "catalogue")], out) or not stamp.exists():
        stamp.touch()


if __name__ == "__main__":
    main()
