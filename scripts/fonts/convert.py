#!/usr/bin/python3
"""Builds the program's font files from the unpacked npm packages.

Usage: convert.py PACKAGES_DIR JETBRAINS_DIR OUT_DIR

PACKAGES_DIR holds the unpacked packages as onest/, source-serif-pro/,
michroma/ and material-symbols/ (each with its package/ folder). The text
faces are merged from their latin and cyrillic subsets per weight; the icon
font is cut down to the names in icon-names.txt and fixed as two static
instances (outlined and filled), since Qt 6.4 cannot set variable axes.
"""
import os
import shutil
import sys

from fontTools import subset
from fontTools.merge import Merger
from fontTools.ttLib import TTFont
from fontTools.varLib import instancer

HERE = os.path.dirname(os.path.abspath(__file__))
ICON_FAMILY = "Material Symbols Rounded"
ICON_WGHT = 350  # the icon control's default stroke

TEXT_FACES = [
    # (package, file stem in the package, output file, family, style, weight, italic)
    ("onest", "onest-{s}-400-normal", "Onest-Regular.ttf", "Onest", "Regular", 400, False),
    ("onest", "onest-{s}-500-normal", "Onest-Medium.ttf", "Onest", "Medium", 500, False),
    ("onest", "onest-{s}-600-normal", "Onest-SemiBold.ttf", "Onest", "SemiBold", 600, False),
    ("onest", "onest-{s}-700-normal", "Onest-Bold.ttf", "Onest", "Bold", 700, False),
    ("source-serif-pro", "source-serif-pro-{s}-400-normal", "SourceSerifPro-Regular.otf",
     "Source Serif Pro", "Regular", 400, False),
    ("source-serif-pro", "source-serif-pro-{s}-400-italic", "SourceSerifPro-RegularIt.otf",
     "Source Serif Pro", "Italic", 400, True),
    ("source-serif-pro", "source-serif-pro-{s}-600-normal", "SourceSerifPro-Semibold.otf",
     "Source Serif Pro", "Semibold", 600, False),
    ("source-serif-pro", "source-serif-pro-{s}-700-normal", "SourceSerifPro-Bold.otf",
     "Source Serif Pro", "Bold", 700, False),
]
SUBSETS = ["latin", "cyrillic"]

LICENCES = [
    ("onest/package/LICENSE", "Onest-OFL.txt"),
    ("source-serif-pro/package/LICENSE", "SourceSerifPro-OFL.txt"),
    ("michroma/package/LICENSE", "Michroma-OFL.txt"),
    ("material-symbols/package/LICENSE", "Apache-2.0.txt"),
]


def set_names(font, family, style, weight, italic):
    """One family name for every weight: the typographic names carry the
    real style, the legacy ones the nearest of Regular/Bold/Italic."""
    ribbi = ("Bold " if weight >= 700 else "") + ("Italic" if italic else "")
    ribbi = ribbi.strip() or "Regular"
    legacy_family = family if weight in (400, 700) else \
        f"{family} {style.replace('Italic', '').strip()}"
    full = family if style == "Regular" else f"{family} {style}"
    ps = (family + "-" + style).replace(" ", "")
    table = font["name"]
    for rec in list(table.names):
        if rec.nameID in (1, 2, 3, 4, 6, 16, 17):
            table.removeNames(nameID=rec.nameID)
    for nid, text in ((1, legacy_family), (2, ribbi), (3, ps), (4, full), (6, ps),
                      (16, family), (17, style)):
        table.setName(text, nid, 3, 1, 0x409)
        table.setName(text, nid, 1, 0, 0)
    font["OS/2"].usWeightClass = weight


def merge_subsets(files):
    merger = Merger()
    font = merger.merge(files)
    font.flavor = None
    return font


def build_text_faces(pkgs, out):
    for pkg, stem, name, family, style, weight, italic in TEXT_FACES:
        files = [os.path.join(pkgs, pkg, "package", "files", stem.format(s=s) + ".woff2")
                 for s in SUBSETS]
        font = merge_subsets(files)
        set_names(font, family, style, weight, italic)
        font.save(os.path.join(out, name))
    michroma = TTFont(os.path.join(pkgs, "michroma", "package", "files",
                                   "michroma-latin-400-normal.woff2"))
    michroma.flavor = None
    set_names(michroma, "Michroma", "Regular", 400, False)
    michroma.save(os.path.join(out, "Michroma-Regular.ttf"))


def ligature_names(font):
    """Icon name -> glyph, read from the font's ligatures."""
    char_of = {g: chr(c) for c, g in font.getBestCmap().items() if c < 128}
    names = {}
    for lookup in font["GSUB"].table.LookupList.Lookup:
        for sub in lookup.SubTable:
            if sub.LookupType == 7:
                sub = sub.ExtSubTable
            if getattr(sub, "LookupType", None) != 4:
                continue
            for first, ligs in sub.ligatures.items():
                for lig in ligs:
                    parts = [first] + list(lig.Component)
                    if all(p in char_of for p in parts):
                        names["".join(char_of[p] for p in parts)] = lig.LigGlyph
    return names


def is_private_use(cp):
    return 0xE000 <= cp <= 0xF8FF or cp >= 0xF0000


def icon_codepoints(font, wanted):
    """Name -> one private-use code point; names sharing a glyph share it."""
    by_name = ligature_names(font)
    points = {}
    for cp, glyph in font.getBestCmap().items():
        if is_private_use(cp):
            points[glyph] = min(cp, points.get(glyph, cp))
    result, missing = [], []
    for name in wanted:
        glyph = by_name.get(name)
        if glyph is None or glyph not in points:
            missing.append(name)
        else:
            result.append((name, points[glyph]))
    if missing:
        sys.exit("icon font lacks: " + ", ".join(missing))
    return result


def build_icons(pkgs, out):
    src = os.path.join(pkgs, "material-symbols", "package", "material-symbols-rounded.woff2")
    with open(os.path.join(HERE, "icon-names.txt"), encoding="utf-8") as f:
        wanted = [line.strip() for line in f if line.strip()]
    font = TTFont(src)
    table = icon_codepoints(font, wanted)
    with open(os.path.join(out, "MaterialSymbolsRounded.codepoints"), "w", encoding="utf-8") as f:
        for name, cp in table:
            f.write(f"{name} {cp:x}\n")
    options = subset.Options()
    options.layout_features = []
    options.name_IDs = ["*"]
    options.notdef_outline = True
    sub = subset.Subsetter(options)
    sub.populate(unicodes=sorted({cp for _, cp in table}))
    sub.subset(font)
    font.flavor = None
    for fill, file_name, family in ((0, "MaterialSymbolsRounded.ttf", ICON_FAMILY),
                                    (1, "MaterialSymbolsRounded-Filled.ttf", ICON_FAMILY + " Filled")):
        static = instancer.instantiateVariableFont(
            font, {"FILL": fill, "wght": ICON_WGHT, "GRAD": 0, "opsz": 24})
        for tag in ("STAT",):
            if tag in static:
                del static[tag]
        set_names(static, family, "Regular", 400, False)
        static.save(os.path.join(out, file_name))


def copy_licences(pkgs, jetbrains, out):
    for src, name in LICENCES:
        shutil.copyfile(os.path.join(pkgs, src), os.path.join(out, name))
    shutil.copyfile("/usr/share/doc/fonts-jetbrains-mono/copyright",
                    os.path.join(out, "JetBrainsMono-copyright.txt"))
    for style in ("Regular", "Medium"):
        shutil.copyfile(os.path.join(jetbrains, f"JetBrainsMono-{style}.ttf"),
                        os.path.join(out, f"JetBrainsMono-{style}.ttf"))


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    pkgs, jetbrains, out = sys.argv[1:]
    os.makedirs(out, exist_ok=True)
    build_text_faces(pkgs, out)
    build_icons(pkgs, out)
    copy_licences(pkgs, jetbrains, out)


if __name__ == "__main__":
    main()
