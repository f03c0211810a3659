#!/usr/bin/python3
"""Writes the built-in steel catalogue (resources/steel/steel-catalog.json)
from the source tables in tables/ and checks it.

    make_catalog.py [--out FILE]     write the catalogue (default: the resource)
    make_catalog.py --check FILE     fail when FILE differs from what the
                                     tables give, then run the data check
    make_catalog.py --strict ...     also fail while families are incomplete

Rows whose values follow from the product standards' formulas (hollow
sections, bars, plates) are computed here from their sizes; the tables hold
only the sizes. Rolled sections, angles and the ГОСТ families carry the
published A and G of their sources. Fastener masses are the published ones
where a table of the fastener's own standard holds them, and are computed from
the ISO dimensions otherwise (marked so in the row's notes). The data check
compares every row with its shape's area formula, the mass with A x 0.785, the
row counts and the size ranges with the family table, and reports the
families that are not complete yet.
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

# A tabulated area agrees with its shape's formula within this share; the
# sources round A to 3 or 4 significant figures and neglect small radii.
AREA_TOLERANCE = 0.01
# A producer publishes G rounded on its own (IPE 750 x 173: G 173 against
# 173.72 from A); such a mass is accepted within this share of A x 0.785.
PUBLISHED_MASS_TOLERANCE = 0.005
# A dealer's fastener mass agrees with the mass from the ISO dimensions
# within this share.
FASTENER_MASS_TOLERANCE = 0.08

# Slope of the inner flange faces of the taper-flange families, and where
# their standards measure the flange thickness tf: at the middle of the
# outstand ("middle"), at b/4 from the flange tip ("quarter", DIN 1025-1) or
# at b/2 from the back of the web ("half", DIN 1026-1).
TAPER = {
    "IPN": (0.14, "quarter"),
    "UPN": (0.08, "half"),        # h > 300: 5 %
    "GOST_I": (0.12, "middle"),   # ГОСТ 8239: 6-12 %
    "GOST_U_Y": (0.10, "middle"),  # ГОСТ 8240 series У: up to 10 %
}
# Families whose rows carry no aliases: their spellings differ from the name
# only in spaces, and the catalogue compares names without them.
NO_ALIASES = ("IPE", "UPE", "IPN", "UPN")

# ISO dimensions of hexagon bolts and nuts by thread size d: pitch P, width
# across flats s, head height k (ISO 4014 / ISO 4017) and nut height m
# (ISO 4032); EN 14399-4 HV bolts: s, k and the thread length b.
ISO_HEX = {
    12: (1.75, 18, 7.5, 10.8), 14: (2, 21, 8.8, 12.8), 16: (2, 24, 10, 14.8),
    18: (2.5, 27, 11.5, 15.8), 20: (2.5, 30, 12.5, 18), 22: (2.5, 34, 14, 19.4),
    24: (3, 36, 15, 21.5), 27: (3, 41, 17, 23.8), 30: (3.5, 46, 18.7, 25.6),
    33: (3.5, 50, 21, 28.7), 36: (4, 55, 22.5, 31),
}
HV_BOLT = {
    12: (22, 8, 23), 16: (27, 10, 28), 20: (32, 13, 33), 22: (36, 14, 34),
    24: (41, 15, 39), 27: (46, 17, 41), 30: (50, 19, 44), 36: (60, 23, 52),
}
# EN 14399-4 lengths above the dealer's table (which stops at l 200), for the
# sizes whose table reaches 200: the preferred lengths up to the family's 260.
HV_LONG = {27: (220, 240, 260), 30: (220, 240, 260), 36: (220, 240, 260)}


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
            "rows": int(r[7]), "full": int(r[8]) if len(r) > 8 else int(r[7]),
        })
    return out


def family_names():
    return {f["id"]: f["name"] for f in families()}


def compact(text):
    """Close to the program's compact form: upper case, no spaces, one X."""
    t = text.upper().replace(" ", "")
    for c in "×Х*":
        t = t.replace(c, "X")
    return t


# Columns of the published section tables; "t|tw" is the web thickness of
# I and U rows and the leg thickness of angles; "-" columns are not read.
SECTION_TABLES = (
    ("rolled_i_h.tsv", ("h", "b", "tw", "tf", "r", "A", "G", "AL")),
    ("rolled_ipn.tsv", ("h", "b", "tw", "tf", "r1", "r2", "A", "G", "AL")),
    ("rolled_u.tsv", ("h", "b", "tw", "tf", "r1", "r2", "A", "G", "AL")),
    ("angles.tsv", ("h", "b", "t", "r1", "r2", "A", "G", "-")),
    ("gost.tsv", ("h", "b", "t|tw", "tf", "r1", "r2", "A", "G")),
)


def section_rows(skipped):
    """Rows of the published tables; rows without A and G go to skipped (the
    tables keep such rows as comments, so none is expected)."""
    shapes = {f["id"]: f["shape"] for f in families()}
    out = []
    for table, columns in SECTION_TABLES:
        for r in read_tsv(table):
            fam, name = r[0], r[1]
            aliases = [a for a in r[2].split("; ") if a]
            if fam.startswith("GOST_U"):
                # The "a" sizes (U16aУ) are written with a Latin a, as drawings type them.
                name = name.replace("\u0430", "a")
            row = {"family": fam, "name": name}
            if fam in NO_ALIASES:
                assert all(compact(a) == compact(name) for a in aliases), name
            elif aliases:
                row["aliases"] = aliases
            for key, cell in zip(columns, r[3:]):
                if key == "-" or not cell.strip():
                    continue
                if key == "t|tw":
                    key = "t" if shapes[fam] == "L" else "tw"
                if key == "r1" and fam == "UPE":
                    key = "r"
                row[key] = num(cell)
            if row.get("A", 0) <= 0 and row.get("G", 0) <= 0:
                skipped.append("%s %s" % (fam, name))
                continue
            out.append(row)
    return out


def profiles(skipped=None):
    names = family_names()
    out = section_rows(skipped if skipped is not None else [])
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


def iso4014_thread(d, l):
    """Thread length b of an ISO 4014 bolt."""
    return 2 * d + 6 if l <= 125 else 2 * d + 12 if l <= 200 else 2 * d + 25


def fastener_mass(family, d, l):
    """kg a piece (DIN976: kg/m) from the ISO dimensions, 7850 kg/m³: the head
    prism (√3/2)·s²·k, the plain shank π/4·d²·(l − b) and the threaded part
    π/4·d2²·b with the pitch diameter d2 = d − 0.6495·P; a nut is its prism
    (√3/2)·s²·m less the bore π/4·d2²·m."""
    p, s, k, m = ISO_HEX[d]
    d2 = d - 0.6495 * p
    if family == "DIN976":
        return DENSITY * 1e-9 * math.pi / 4 * d2 * d2 * 1000
    if family == "ISO4032":
        return DENSITY * 1e-9 * (math.sqrt(3) / 2 * s * s - math.pi / 4 * d2 * d2) * m
    if family == "EN14399_BOLT":
        s, k, b = HV_BOLT[d]
    elif family == "ISO4014":
        b = iso4014_thread(d, l)
    else:
        b = l
    b = min(b, l)
    return DENSITY * 1e-9 * (math.sqrt(3) / 2 * s * s * k + math.pi / 4 * d * d * (l - b)
                             + math.pi / 4 * d2 * d2 * b)


def computed_fastener(family, d, l, why):
    row = {"family": family, "name": "M%d×%d" % (d, l) if l else "M%d" % d, "d": d}
    if l:
        row["l"] = l
    row["mass"] = tidy(fastener_mass(family, d, l), 4)
    row["notes"] = "computed from the ISO dimensions (%s)" % why
    return row


def fasteners():
    """The published masses of fastener tables of the fastener's own standard,
    and computed rows where the table is of another standard or lacks sizes."""
    table = {}
    for r in read_tsv("fasteners.tsv"):
        fam, name, d, l, mass = r[0], r[1], int(r[2]), int(num(r[3])) if r[3] else 0, num(r[4])
        table.setdefault(fam, []).append((d, l, name, mass))
    out = []
    withheld = withheld_fasteners()
    for fam, rows in table.items():
        if fam == "ISO4032":
            # The only table is of DIN 934 nuts, which are lower.
            out += [computed_fastener(fam, d, 0, "the table is of DIN 934") for d, _, _, _ in rows]
            continue
        for d, l, name, mass in rows:
            if l and not within(mass, fastener_mass(fam, d, l), FASTENER_MASS_TOLERANCE):
                # The dealer's DIN bolt has another head (DIN 933 M22: s 32, ISO 34).
                out.append(computed_fastener(fam, d, l, "the table's DIN head differs"))
                continue
            out.append({"family": fam, "name": name, "d": d, **({"l": l} if l else {}), "mass": mass})
        if fam == "EN14399_BOLT":
            for d, l in withheld:
                out.append(computed_fastener(fam, d, l, "the table's mass is a source error"))
            for d, lengths in HV_LONG.items():
                out += [computed_fastener(fam, d, l, "not in the table") for l in lengths]
        if fam in ("ISO4014", "ISO4017"):
            # M27 and M33 are missing from the table: the lengths that both
            # neighbouring sizes of the table have.
            for d, below, above in ((27, 24, 30), (33, 30, 36)):
                if fam == "ISO4017" and d > 30:
                    continue
                near = [{l for dd, l, _, _ in rows if dd == x} for x in (below, above)]
                if not near[1]:
                    near[1] = near[0]
                for l in sorted(near[0] & near[1]):
                    out.append(computed_fastener(fam, d, l, "not in the table"))
    order = {f["id"]: i for i, f in enumerate(families())}
    out.sort(key=lambda f: (order[f["family"]], f["d"], f.get("l", 0)))
    return out


def withheld_fasteners():
    """EN 14399 sizes whose table mass was withheld as a source error."""
    out = []
    with open(os.path.join(TABLES, "fasteners.tsv"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("# withheld (source error): EN14399_BOLT M"):
                size = line.split("EN14399_BOLT M", 1)[1].split(":", 1)[0]
                d, l = size.split("×")
                out.append((int(d), int(l)))
    return out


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


def fillet(r, angle):
    """Area that a fillet of radius r adds in (or a rounding takes from) a
    corner whose faces meet at the given inner angle."""
    return r * r * (1 / math.tan(angle / 2) - (math.pi - angle) / 2)


def flanged_area(fam, shape, p):
    """A of an I or U section, cm²: the web over the full height, the flange
    outstands at their mean thickness, the root fillets r (r1) added and the
    toe roundings r2 taken off. With parallel flanges this is
    2·b·tf + (h − 2·tf)·tw + (4 − π)·r² for I and the two-fillet form
    2·b·tf + (h − 2·tf)·tw + (2 − π/2)·r² for U."""
    h, b, tw, tf = p.get("h", 0), p.get("b", 0), p.get("tw", 0), p.get("tf", 0)
    r1, r2 = p.get("r", p.get("r1", 0)), p.get("r2", 0)
    outstands = 4 if shape == "I" else 2
    width = (b - tw) / 2 if shape == "I" else b - tw
    slope, measured = TAPER.get(fam, (0.0, "middle"))
    if fam == "UPN" and h > 300:
        slope = 0.05
    # The mean thickness of an outstand is its thickness at its middle.
    if measured == "quarter":
        tf -= slope * tw / 4
    elif measured == "half":
        tf -= slope * tw / 2
    alpha = math.atan(slope)
    corners = outstands * (fillet(r1, math.pi / 2 + alpha) - fillet(r2, math.pi / 2 - alpha))
    return (h * tw + outstands * width * tf + corners) / 100


def angle_area(p):
    """A of an angle, cm²: t(h + b − t) (t(2b − t) for equal legs) with the
    root fillet r1 added and the two toe roundings r2 taken off, as the angle
    standards (EN 10056-1, ГОСТ 8509, ГОСТ 8510) give it."""
    h, t = p["h"], p["t"]
    b = p.get("b", h)
    r1, r2 = p.get("r1", 0), p.get("r2", 0)
    return (t * (h + b - t) + (1 - math.pi / 4) * (r1 * r1 - 2 * r2 * r2)) / 100


def mass_agrees(g, a):
    """G = A × 0.785 within the rounding of both as written, or within the
    tolerance of a producer's own published mass."""
    if abs(g - a * 0.785) <= half_last_decimal(g) + 0.785 * half_last_decimal(a) + 1e-9:
        return True
    return within(g, a * 0.785, PUBLISHED_MASS_TOLERANCE)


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
        if have != f["rows"]:
            problems.append("%s has %d rows, not its %d" % (fid, have, f["rows"]))
        if have < f["full"]:
            incomplete.append("%s %d/%d" % (fid, have, f["full"]))
    seen = set()
    for p in cat["profiles"]:
        fam, name = p["family"], p["name"]
        key = (fam, compact(name))
        if key in seen:
            problems.append("%s %s: twice" % (fam, name))
        seen.add(key)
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
            fa, fal = flanged_area(fam, shape, p), None
        elif shape == "L":
            fa, fal = angle_area(p), None
        else:
            fa, fal = None, None
        if fa is not None:
            got = a if a > 0 else g / 0.785
            if not within(got, fa, AREA_TOLERANCE):
                problems.append("%s: A %.4f, the formula gives %.4f" % (name, got, fa))
        if fal is not None and "AL" in p and not within(p["AL"], fal, 0.01):
            problems.append("%s: AL %.5f, the formula gives %.5f" % (name, p["AL"], fal))
        if a > 0 and g > 0 and not mass_agrees(g, a):
            problems.append("%s: G %.4f is not A x 0.785 = %.4f" % (name, g, a * 0.785))
    seen = set()
    for f in cat["fasteners"]:
        fam = f["family"]
        key = (fam, compact(f["name"]))
        if key in seen or f["mass"] <= 0:
            problems.append("%s %s: twice or without mass" % (fam, f["name"]))
        seen.add(key)
        if fam in FASTENER_RANGES:
            (d0, d1), (l0, l1) = FASTENER_RANGES[fam]
            if not (d0 <= f["d"] <= d1 and l0 <= f.get("l", 0) <= l1):
                problems.append("%s %s: size outside M%d–M%d, l %d–%d" % (fam, f["name"], d0, d1, l0, l1))
        elif fam in NUT_SIZES and f["d"] not in NUT_SIZES[fam]:
            problems.append("%s %s: no size of the family" % (fam, f["name"]))
        if fam in FASTENER_RANGES or fam == "DIN976":
            want = fastener_mass(fam, f["d"], f.get("l", 0))
            if not within(f["mass"], want, FASTENER_MASS_TOLERANCE):
                problems.append("%s %s: mass %g, the ISO dimensions give %.4f" % (fam, f["name"], f["mass"], want))
    return problems, incomplete


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=RESOURCE)
    ap.add_argument("--check")
    ap.add_argument("--strict", action="store_true")
    args = ap.parse_args()
    skipped = []
    profiles(skipped)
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
    problems += ["%s: no A and no G" % name for name in skipped]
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
