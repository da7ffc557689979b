#!/usr/bin/python3
"""Cuts the game's font down to the characters its own texts use, for the browser build.

usage: font_subset.py FONT OUT.ttf FOLDER...

Every character of the text files under the folders (content JSON and templates, the C++ sources
with their built-in texts) goes in, with printable ASCII and the full-width punctuation a player
types; a name typed with other characters is drawn by the browser's own fonts."""
import pathlib
import subprocess
import sys
import tempfile

TEXT_SUFFIXES = {".json", ".txt", ".cpp", ".h", ".md", ".csv", ".tpl", ".template"}
EXTRA = "".join(chr(c) for c in range(0x20, 0x7F)) + "，。！？、：；“”‘’（）《》【】…—·￥０１２３４５６７８９"


def collect(folders):
    chars = set(EXTRA)
    for folder in folders:
        for path in pathlib.Path(folder).rglob("*"):
            if path.suffix.lower() not in TEXT_SUFFIXES or not path.is_file():
                continue
            try:
                chars.update(path.read_text(encoding="utf-8"))
            except (UnicodeDecodeError, OSError):
                continue
    return "".join(sorted(c for c in chars if c.isprintable() or c == " "))


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    font, out, folders = sys.argv[1], sys.argv[2], sys.argv[3:]
    text = collect(folders)
    with tempfile.NamedTemporaryFile("w", encoding="utf-8", suffix=".txt", delete=False) as f:
        f.write(text)
        text_file = f.name
    try:
        subprocess.run([sys.executable, "-m", "fontTools.subset", font, "--font-number=0",
                        "--text-file=" + text_file, "--output-file=" + out, "--layout-features=*",
                        "--no-hinting", "--desubroutinize", "--notdef-outline",
                        # Text is laid out across only: no vertical metrics.
                        "--drop-tables+=vhea,vmtx"], check=True)
    finally:
        pathlib.Path(text_file).unlink()
    print(f"font subset: {len(text)} characters, {pathlib.Path(out).stat().st_size} bytes -> {out}")


if __name__ == "__main__":
    main()
