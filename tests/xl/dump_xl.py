#!/usr/bin/python3
"""Prints a workbook file as JSON, read by openpyxl: per sheet its cells
(formula or value, cached value, bold, size, font colour, fill), merged
ranges, column widths and the frozen pane; and every worksheet part's raw
XML under "parts", for what openpyxl reads differently (shared formulas)."""
import json
import sys
import warnings
import zipfile

import openpyxl

warnings.simplefilter("ignore")


def colour(c):
    if c is None or c.type != "rgb" or not isinstance(c.rgb, str):
        return ""
    return c.rgb[-6:] if c.rgb not in ("00000000",) else ""


def main():
    path = sys.argv[1]
    formulas = openpyxl.load_workbook(path)
    values = openpyxl.load_workbook(path, data_only=True)
    out = {"sheets": [], "parts": {}}
    for ws in formulas.worksheets:
        cached = values[ws.title]
        cells = {}
        for row in ws.iter_rows():
            for c in row:
                fill = c.fill.fgColor if c.fill is not None and c.fill.fill_type == "solid" else None
                if c.value is None and fill is None:
                    continue
                v = cached[c.coordinate].value
                cells[c.coordinate] = {
                    "value": c.value if isinstance(c.value, (int, float, str, bool)) or c.value is None
                    else str(c.value),
                    "cached": v if isinstance(v, (int, float, str, bool)) or v is None else str(v),
                    "bold": bool(c.font.b), "size": c.font.sz, "color": colour(c.font.color),
                    "fill": colour(fill),
                }
        widths = {k: d.width for k, d in ws.column_dimensions.items() if d.customWidth}
        out["sheets"].append({"name": ws.title, "cells": cells,
                              "merges": sorted(str(m) for m in ws.merged_cells.ranges),
                              "widths": widths, "freeze": ws.freeze_panes or ""})
    with zipfile.ZipFile(path) as z:
        for n in z.namelist():
            if n.startswith("xl/worksheets/sheet"):
                out["parts"][n] = z.read(n).decode("utf-8")
    print(json.dumps(out, ensure_ascii=False))


if __name__ == "__main__":
    main()
