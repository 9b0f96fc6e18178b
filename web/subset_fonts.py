"""Cuts the game's fonts down to the glyphs its words and numbers use: printable ASCII (numbers,
names in the developer panel) and every other character that appears in the content's texts or
in the game's, renderer's and app's string literals. Writes the cut fonts and glyphs.txt."""
import argparse
import os
import re

from fontTools import subset


def characters_in(folders):
    found = set()
    literal = re.compile(r'"(?:[^"\\\n]|\\.)*"')
    for folder in folders:
        for dirpath, _, names in os.walk(folder):
            for name in names:
                if not name.endswith((".json", ".cpp", ".h")):
                    continue
                with open(os.path.join(dirpath, name), encoding="utf-8", errors="replace") as f:
                    text = f.read()
                # Content: every character of the file (its texts are JSON strings); code:
                # only what its string literals hold.
                pieces = [text] if name.endswith(".json") else literal.findall(text)
                for piece in pieces:
                    found.update(c for c in piece if ord(c) > 0x7E and c != "\ufffd")
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--fonts", nargs="+", required=True)
    parser.add_argument("--text", nargs="+", required=True)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    glyphs = {chr(c) for c in range(0x20, 0x7F)} | characters_in(args.text)
    codes = sorted(ord(c) for c in glyphs)
    with open(os.path.join(args.out, "glyphs.txt"), "w", encoding="utf-8") as f:
        f.write("".join(chr(c) for c in codes) + "\n")
    options = subset.Options()
    options.hinting = False  # the UI rasterises without hints
    options.layout_features = []  # no shaping: the UI draws glyph by glyph
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6]  # the licence-bearing names stay
    options.notdef_outline = True
    options.drop_tables += ["FFTM"]  # a font-forge timestamp
    for path in args.fonts:
        font = subset.load_font(path, options)
        subsetter = subset.Subsetter(options)
        subsetter.populate(unicodes=codes)
        subsetter.subset(font)
        subset.save_font(font, os.path.join(args.out, os.path.basename(path)), options)


main()
