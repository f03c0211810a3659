#!/usr/bin/python3
"""Writes the built-in steel catalogue (resources/steel/steel-catalog.json)
from the source tables in tables/ and checks it.

    make_catalog.py [--out FILE]     write the catalogue (default: the resource)
    make_catalog.py --check FILE     fail when FILE differs from what the
                                     tables give, then run the data check
    make_catalog.py --strict ...     also fail while families are incomplete

Rows whose values follow from the product standards' formulas (hollow
sections, bars, plates) are computed here from their sizes; the tables hold
only the sizes. The data check compares every row with those formulas, the
mass with A x 0.785, the row counts and the size ranges with the family
table, and reports the families that are not complete yet.
Standard library only.
"""

import argparse
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TABLES = os.path.join(HERE, "tables")
RESOURCE = os.path.normpath(os.path.join(HERE, "..", "..", "resources", "steel", "steel-catalog.json"))

VERSION = "2026.11.1"
DESCRIPTION = (
    "Каталог на стоманените материали, марки, профили и крепежни елементи за "
    "количествата по чертежи: размерите са в mm, A в cm², G в kg/m при 7850 kg/m³, "
    "AL в m²/m (за кухите профили – външната повърхност); форматът е описан в "
    "tools/steel/README.md."
)
DENSITY = 7850.0

# Size ranges that the families' rows must keep: (family, d range, l range).
FASTENER_RANGES = {
    "ISO4014": ((12, 36), (40, 200)),
    "ISO4017": ((12, 30), (12, 200)),
    "EN14399_BOLT": ((12, 36), (30, 260)),
}
NUT_SIZES = {
    "ISO4032": [12, 14, 16, 18, 20, 22, 24, 27, 30, 33, 36],
    "ISO7089": [12, 14, 16, 18, 20, 22, 24, 27, 30, 33, 36],
    "DIN976": [12, 14, 16, 18, 20, 22, 24, 27, 30, 33, 36],
    "EN14399_NUT": [12, 16, 20, 22, 24, 27, 30, 36],
    "EN14399_WASHER": [12, 16, 20, 22, 24, 27, 30, 36],
}
PLATE_RANGE = (3, 50)


def read_tsv(name):
    rows = []
    with open(os.path.join(TABLES, name), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            rows.append(line.split("\t"))
    return rows


def num(text):
    v = float(text)
    return int(v) if v.is_integer() else v


def tidy(v, decimals):
    """A rounded number, written as an integer when it is one."""
    r = round(v, decimals)
    return int(r) if float(r).is_integer() else r


def fmt(v):
    s = "%.3f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s == "-0" else s


# The section formulas, the same as the program's own.
def rect_hollow(h, b, t, hot):
    if hot:
        ro, ri = 1.5 * t, t
    elif t <= 6:
        ro, ri = 2 * t, t
    elif t <= 10:
        ro, ri = 2.5 * t, 1.5 * t
    else:
        ro, ri = 3 * t, 2 * t
    a = (2 * t * (b + h - 2 * t) - (4 - math.pi) * (ro * ro - ri * ri)) / 100
    al = (2 * (h + b) - 8 * ro + 2 * math.pi * ro) / 1000
    return a, al


def circ_hollow(d, t):
    return math.pi * t * (d - t) / 100, math.pi * d / 1000


def bar_area(family, dims):
    if family == "FL":
        return dims["b"] * dims["t"] / 100
    if family == "SQ":
        return dims["a"] ** 2 / 100
    return math.pi * dims["d"] ** 2 / 4 / 100


def families():
    out = []
    for r in read_tsv("families.tsv"):
        out.append({
            "id": r[0], "name": r[1], "title": r[2], "group": r[3], "shape": r[4],
            "standard": r[5], "prefixes": [p for p in r[6].split("; ") if p],
            "rows": int(r[7]),
        })
    return out


def family_names():
    return {f["id"]: f["name"] for f in families()}


def profiles():
    names = family_names()
    out = []
    for name, t in read_tsv("plates.tsv"):
        out.append({"family": "PL", "name": name, "t": num(t)})
    for fam, h, b, t in read_tsv("hollow.tsv"):
        hot = fam.endswith("_H")
        h, t = num(h), num(t)
        if fam.startswith("CHS"):
            a, al = circ_hollow(h, t)
            row = {"family": fam, "name": "%s %sx%s" % (names[fam], fmt(h), fmt(t)), "D": h, "t": t}
        else:
            b = num(b)
            a, al = rect_hollow(h, b, t, hot)
            row = {"family": fam, "name": "%s %sx%sx%s" % (names[fam], fmt(h), fmt(b), fmt(t)),
                   "h": h, "b": b, "t": t}
        row.update({"A": tidy(a, 4), "G": tidy(a * DENSITY / 10000, 4), "AL": tidy(al, 5)})
        out.append(row)
    for fam, size in read_tsv("bars.tsv"):
        parts = [num(p) for p in size.split("x")]
        if fam == "FL":
            dims = {"b": parts[0], "t": parts[1]}
        elif fam == "SQ":
            dims = {"a": parts[0]}
        else:
            dims = {"d": parts[0]}
        row = {"family": fam, "name": "%s %s" % (names[fam], size)}
        row.update(dims)
        row["G"] = tidy(bar_area(fam, dims) * DENSITY / 10000, 4)
        out.append(row)
    # Keep the families' order, and the tables' order within a family.
    order = {f["id"]: i for i, f in enumerate(families())}
    out.sort(key=lambda r: order[r["family"]])
    return out


def fasteners():
    # Fastener masses come from the standards' tables, none of which is in yet.
    return []


def catalogue():
    return {
        "schema": "zm-steel-catalog",
        "schemaVersion": 1,
        "version": VERSION,
        "description": DESCRIPTION,
        "units": {"dimensions": "mm", "A": "cm2", "G": "kg/m", "AL": "m2/m",
                  "density": "kg/m3", "mass": "kg"},
        "referenceDensity": 7850,
        "materials": [{"id": r[0], "name": r[1], "density": num(r[2])}
                      for r in read_tsv("materials.tsv")],
        "grades": [{"name": r[0], "material": r[1], "standard": r[2]} for r in read_tsv("grades.tsv")],
        "families": [{k: v for k, v in f.items() if k != "rows"} for f in families()],
        "profiles": profiles(),
        "fasteners": fasteners(),
    }


def render(cat):
    """The top level indented, one row of each array a line."""
    def one(v):
        return json.dumps(v, ensure_ascii=False, separators=(", ", ": "))
    lines = ["{"]
    keys = list(cat)
    for i, k in enumerate(keys):
        v = cat[k]
        end = "," if i + 1 < len(keys) else ""
        if isinstance(v, list):
            if not v:
                lines.append('  "%s": []%s' % (k, end))
                continue
            lines.append('  "%s": [' % k)
            for j, row in enumerate(v):
                lines.append("    " + one(row) + ("," if j + 1 < len(v) else ""))
            lines.append("  ]" + end)
        else:
            lines.append('  "%s": %s%s' % (k, one(v), end))
    lines.append("}")
    return "\n".join(lines) + "\n"


def half_last_decimal(v):
    """Half a unit of the last decimal a value is written with."""
    for d in range(6):
        scaled = v * 10 ** d
        if abs(scaled - round(scaled)) < 1e-6:
            return 0.5 * 10 ** -d
    return 0.5e-6


def within(a, b, rel):
    return abs(a - b) <= rel * max(abs(b), 1e-12)


def data_check(cat):
    """(problems, incomplete): inconsistencies, and families not complete."""
    problems = []
    fams = {f["id"]: f for f in families()}
    counts = {}
    for p in cat["profiles"] + cat["fasteners"]:
        counts[p["family"]] = counts.get(p["family"], 0) + 1
    for key, want in (("schema", "zm-steel-catalog"), ("schemaVersion", 1), ("version", VERSION)):
        if cat.get(key) != want:
            problems.append("%s is %r, not %r" % (key, cat.get(key), want))
    if len(cat["materials"]) != 4 or len(cat["grades"]) != 14 or len(cat["families"]) != 40:
        problems.append("materials, grades and families must be 4, 14 and 40")
    incomplete = []
    for fid, f in fams.items():
        have = counts.get(fid, 0)
        if have > f["rows"]:
            problems.append("%s has %d rows, more than its %d" % (fid, have, f["rows"]))
        elif have < f["rows"]:
            incomplete.append("%s %d/%d" % (fid, have, f["rows"]))
    for p in cat["profiles"]:
        fam, name = p["family"], p["name"]
        shape = fams[fam]["shape"]
        a = p.get("A", 0)
        g = p.get("G", 0)
        if shape == "PLATE":
            if not PLATE_RANGE[0] <= p["t"] <= PLATE_RANGE[1]:
                problems.append("%s: thickness outside %s" % (name, PLATE_RANGE))
            continue
        if shape in ("RHS", "SHS"):
            fa, fal = rect_hollow(p["h"], p["b"], p["t"], fam.endswith("_H"))
        elif shape == "CHS":
            fa, fal = circ_hollow(p["D"], p["t"])
        elif shape in ("FLAT", "SQUARE", "ROUND"):
            fa, fal = bar_area(fam, p), None
        elif shape in ("I", "U"):
            tf, r = p.get("tf", 0), p.get("r", p.get("r1", 0))
            fa = (2 * p.get("b", 0) * tf + (p.get("h", 0) - 2 * tf) * p.get("tw", 0) + (4 - math.pi) * r * r) / 100
            fal = None
        else:
            fa, fal = None, None
        if fa is not None:
            got = a if a > 0 else g / 0.785
            if not within(got, fa, 0.01):
                problems.append("%s: A %.4f, the formula gives %.4f" % (name, got, fa))
        if fal is not None and "AL" in p and not within(p["AL"], fal, 0.01):
            problems.append("%s: AL %.5f, the formula gives %.5f" % (name, p["AL"], fal))
        if a > 0 and abs(g - a * 0.785) > half_last_decimal(g) + 0.785 * half_last_decimal(a) + 1e-9:
            problems.append("%s: G %.4f is not A x 0.785 = %.4f" % (name, g, a * 0.785))
    for f in cat["fasteners"]:
        fam = f["family"]
        if fam in FASTENER_RANGES:
            (d0, d1), (l0, l1) = FASTENER_RANGES[fam]
            if not (d0 <= f["d"] <= d1 and l0 <= f.get("l", 0) <= l1):
                problems.append("%s %s: size outside M%d–M%d, l %d–%d" % (fam, f["name"], d0, d1, l0, l1))
        elif fam in NUT_SIZES and f["d"] not in NUT_SIZES[fam]:
            problems.append("%s %s: no size of the family" % (fam, f["name"]))
    return problems, incomplete


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=RESOURCE)
    ap.add_argument("--check")
    ap.add_argument("--strict", action="store_true")
    args = ap.parse_args()
    cat = catalogue()
    text = render(cat)
    if args.check:
        with open(args.check, encoding="utf-8") as f:
            if f.read() != text:
                print("%s is not what the tables give: run tools/steel/make_catalog.py" % args.check)
                return 1
    else:
        with open(args.out, "w", encoding="utf-8") as f:
            f.write(text)
    problems, incomplete = data_check(cat)
    for p in problems:
        print("error: " + p)
    print("%d families, %d profiles, %d fasteners" % (len(cat["families"]), len(cat["profiles"]),
                                                       len(cat["fasteners"])))
    if incomplete:
        print("incomplete families (rows present/expected): " + ", ".join(incomplete))
    if problems or (args.strict and incomplete):
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
