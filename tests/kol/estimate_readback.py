#!/usr/bin/python3
"""Reads an estimate workbook back: prints one JSON object with the sheet
names, every cell's value and number format (with bold, italic and font
colour), the number of merged ranges and formulas, and the parts of the
package that xmllint --noout refuses."""
import json
import os
import subprocess
import sys
import tempfile
import zipfile

import openpyxl


def main(path):
    book = openpyxl.load_workbook(path)
    out = {"sheets": book.sheetnames, "cells": {}, "merged": 0, "formulas": 0,
           "badParts": []}
    for ws in book.worksheets:
        out["merged"] += len(ws.merged_cells.ranges)
        cells = {}
        for row in ws.iter_rows():
            for c in row:
                if c.value is None:
                    continue
                if c.data_type == "f":
                    out["formulas"] += 1
                color = c.font.color.rgb if c.font and c.font.color is not None else None
                cells[c.coordinate] = {
                    "value": c.value, "format": c.number_format,
                    "bold": bool(c.font.b), "italic": bool(c.font.i),
                    "color": color if isinstance(color, str) else None,
                }
        out["cells"][ws.title] = cells
    with tempfile.TemporaryDirectory() as tmp, zipfile.ZipFile(path) as z:
        for name in z.namelist():
            if not (name.endswith(".xml") or name.endswith(".rels")):
                continue
            target = os.path.join(tmp, "part.xml")
            with open(target, "wb") as f:
                f.write(z.read(name))
            if subprocess.run(["xmllint", "--noout", target],
                              capture_output=True).returncode != 0:
                out["badParts"].append(name)
    print(json.dumps(out, ensure_ascii=False))


if __name__ == "__main__":
    main(sys.argv[1])
