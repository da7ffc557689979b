#!/usr/bin/python3
"""Gathers the content the browser build packs, into one folder per content root.

usage: pack_content.py [--jobs N] [--leave-out PATH]... OUT_FOLDER SOURCE_ASSETS NATIVE_GENERATED [WEB_ASSETS]
       pack_content.py --pictures OUT_FOLDER SOURCE_FOLDER [NAME]...

OUT/assets holds the source's builtin/ and catalogue/, OUT/generated the desktop build's
generated catalogue/ (its build stamps left out). A file under WEB_ASSETS (the browser's own
versions, such as a lighter music clip) takes the place of the file of the same path in
SOURCE_ASSETS. --leave-out names a folder of OUT (such as generated/catalogue/audio, the sound
effects the page makes itself) whose files are not packed. --pictures brings one folder of
pictures (the web app's icons), or only the files NAME of it, into OUT_FOLDER the same way.

Files are packed as the game reads them, only smaller: a PNG picture in its smallest lossless
encoding (zopflipng: a palette where the picture has 256 colours or fewer, the rows' filters
chosen, zopfli's deflate), its decoded pixels checked to be the painter's to the byte; JSON
without the spaces and line breaks between its values (the same values, keys and order); the
rest copied as it is. Files already up to date (the same source with the same content:
OUT/content.sources remembers where each came from) are left alone, and files no longer in the
sources are removed. OUT/content.stamp is touched whenever anything changed, so that the build
packs the content again. N PNG pictures are encoded at once (default 4)."""
import hashlib
import json
import pathlib
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

from PIL import Image


# How a packed file is made from its source, by kind; a change here makes every file of that kind
# packed again (the ledger remembers it with the file).
PNG_METHOD = "zopflipng-5"
JSON_METHOD = "json-compact"


def pixels(path):
    """The picture's pixels as 8-bit RGBA rows, whatever its PNG colour type."""
    with Image.open(path) as image:
        return image.size, image.convert("RGBA").tobytes()


def pack_png(src, dst):
    """Writes the picture `src` to `dst` in its smallest lossless PNG encoding and checks that it
    decodes to the very same pixels (the transparent ones' colours too, which a texture's
    filtering reads at the edges)."""
    tmp = dst.with_name(dst.name + ".new")
    tmp.unlink(missing_ok=True)
    # zopflipng keeps the original bytes when it finds nothing smaller.
    subprocess.run(["zopflipng", "-y", "--iterations=5", str(src), str(tmp)], check=True,
                   stdout=subprocess.DEVNULL)
    if not tmp.exists() or tmp.stat().st_size >= src.stat().st_size:
        shutil.copyfile(src, tmp)
    if pixels(tmp) != pixels(src):
        tmp.unlink()
        sys.exit(f"pack_content.py: the re-encoded {src} does not decode to its own pixels")
    tmp.replace(dst)


def pack_json(src, dst):
    """Writes the JSON `src` to `dst` without the white space between its values. A file that
    does not parse, or names a key twice, is copied as it is: the game reports it as it would."""
    def unique(pairs):
        if len({key for key, _ in pairs}) != len(pairs):
            raise ValueError("a key named twice")
        return dict(pairs)
    data = src.read_bytes()
    try:
        value = json.loads(data, object_pairs_hook=unique)
    except ValueError:
        dst.write_bytes(data)
        return
    dst.write_text(json.dumps(value, ensure_ascii=False, separators=(",", ":")), encoding="utf-8")


def method(src):
    return {".png": PNG_METHOD, ".json": JSON_METHOD}.get(src.suffix.lower(), "copy")


def digest(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()[:16]


def gather(pairs, out, left_out=(), jobs=4, only=None):
    """Brings `out` up to date; True when anything in it changed. `pairs` are (source root,
    destination root); a later pair's file replaces an earlier one's at the same destination.
    Nothing goes under the folders `left_out`; with `only`, files of no other name are left."""
    sources = {}
    for src_root, dst_root in pairs:
        if not src_root.is_dir():
            continue
        for src in sorted(src_root.rglob("*")):
            if src.is_dir() or src.suffix == ".stamp" or (only is not None and src.name not in only):
                continue
            dst = dst_root / src.relative_to(src_root)
            if not any(dst.is_relative_to(folder) for folder in left_out):
                sources[dst] = src
    ledger_path = out / "content.sources"
    try:
        ledger = json.loads(ledger_path.read_text())
    except (OSError, ValueError):
        ledger = {}
    fresh, changed, pictures = {}, False, []
    for dst, src in sorted(sources.items()):
        # By content, not time: the painters write their pictures anew at every build.
        key, made = str(dst.relative_to(out)), [str(src), digest(src), method(src)]
        fresh[key] = made
        if dst.exists() and ledger.get(key) == made:
            continue
        changed = True
        dst.parent.mkdir(parents=True, exist_ok=True)
        if dst.exists() or dst.is_symlink():
            dst.unlink()
        if method(src) == PNG_METHOD:
            pictures.append((src, dst))
        elif method(src) == JSON_METHOD:
            pack_json(src, dst)
        else:
            shutil.copyfile(src, dst)
    # zopflipng takes seconds a picture: several at once.
    with ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        for done in [pool.submit(pack_png, src, dst) for src, dst in pictures]:
            done.result()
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
    args, leave_out, jobs = sys.argv[1:], [], 4
    if len(args) >= 3 and args[0] == "--pictures":
        out, src = (pathlib.Path(a).resolve() for a in args[1:3])
        out.mkdir(parents=True, exist_ok=True)
        gather([(src, out)], out, only=set(args[3:]) or None)
        return
    while len(args) >= 2 and args[0] in ("--leave-out", "--jobs"):
        if args[0] == "--jobs":
            jobs = int(args[1])
        else:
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
    if gather(pairs, out, [out / folder for folder in leave_out], jobs) or not stamp.exists():
        stamp.touch()


if __name__ == "__main__":
    main()
