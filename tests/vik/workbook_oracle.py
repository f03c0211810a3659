#!/usr/bin/python3
"""Reads a saved water and sewer workbook back with openpyxl and recomputes
every formula with a small evaluator of its own (+ - * / ^, comparisons,
ROUND, SUM, SUMIFS, COUNTIFS, CEILING, IF, MAX, MIN, PI and references to
cells, ranges and whole columns of any sheet, criteria with the spreadsheet's
operators, wildcards and "~" escapes). Each recomputed value must equal the
cached value the file carries, within 0.005.

    workbook_oracle.py BOOK.xlsx [--dump]
    workbook_oracle.py BOOK.xlsx --shape NAME NOTICE

--dump prints every formula with its cached and recomputed value. The exit
code is 0 when every formula agrees, 1 otherwise (the differences printed).
--shape runs the read-back checks of one fixture book of tst_workbook.cpp
(plain, designer, staged) instead, NOTICE being the expected text of A1.
"""
import math
import re
import sys
from decimal import Decimal, ROUND_HALF_UP

import openpyxl
from openpyxl.utils import column_index_from_string

TOLERANCE = 0.005

TOKEN = re.compile(r"""
    (?P<space>\s+)
  | (?P<string>"(?:[^"]|"")*")
  | (?P<sheet>'(?:[^']|'')*'!)
  | (?P<func>[A-Z][A-Z0-9.]*\()
  | (?P<range>\$?[A-Z]{1,3}\$?\d+:\$?[A-Z]{1,3}\$?\d+)
  | (?P<cell>\$?[A-Z]{1,3}\$?\d+)
  | (?P<cols>\$?[A-Z]{1,3}:\$?[A-Z]{1,3})
  | (?P<number>\d+(?:\.\d*)?(?:[eE][+-]?\d+)?|\.\d+)
  | (?P<op><=|>=|<>|[-+*/^&=<>,()])
""", re.VERBOSE)


def tokens(text):
    pos = 0
    out = []
    while pos < len(text):
        m = TOKEN.match(text, pos)
        if not m:
            raise ValueError("cannot read %r at %d" % (text, pos))
        pos = m.end()
        kind = m.lastgroup
        if kind != "space":
            out.append((kind, m.group(kind)))
    return out


def excel_round(x, digits):
    """Half away from zero, deciding on the value at 15 significant digits."""
    d = Decimal(repr(float("%.15g" % x)))
    return float(d.quantize(Decimal(1).scaleb(-int(digits)), rounding=ROUND_HALF_UP))


class Range:
    def __init__(self, sheet, c1, r1, c2, r2):
        self.sheet, self.c1, self.r1, self.c2, self.r2 = sheet, c1, r1, c2, r2

    def cells(self, book):
        r2 = self.r2 if self.r2 is not None else book.formulas[self.sheet].max_row
        return [(self.sheet, r, c) for r in range(self.r1, r2 + 1)
                for c in range(self.c1, self.c2 + 1)]


def split_cell(ref):
    m = re.match(r"\$?([A-Z]{1,3})\$?(\d+)$", ref)
    return column_index_from_string(m.group(1)), int(m.group(2))


def number(value):
    if value is None or value == "":
        return 0.0
    if isinstance(value, bool):
        return 1.0 if value else 0.0
    if isinstance(value, (int, float)):
        return float(value)
    return float(value)


def wildcard(pattern):
    out = ""
    i = 0
    while i < len(pattern):
        c = pattern[i]
        if c == "~" and i + 1 < len(pattern):
            out += re.escape(pattern[i + 1])
            i += 2
            continue
        out += ".*" if c == "*" else "." if c == "?" else re.escape(c)
        i += 1
    return re.compile(out + r"\Z", re.IGNORECASE | re.DOTALL)


def as_number(text):
    try:
        return float(text)
    except ValueError:
        return None


def matcher(criterion):
    """The test a cell value must pass for a criterion of SUMIFS/COUNTIFS."""
    if isinstance(criterion, (int, float)) and not isinstance(criterion, bool):
        want = float(criterion)
        return lambda v: isinstance(v, (int, float)) and float(v) == want
    text = str(criterion)
    op = "="
    for candidate in ("<=", ">=", "<>", "=", "<", ">"):
        if text.startswith(candidate):
            op, text = candidate, text[len(candidate):]
            break
    value = as_number(text)
    if op in ("=", "<>"):
        if text == "":
            test = lambda v: v is None or v == ""
        elif value is not None:
            test = lambda v: isinstance(v, (int, float)) and float(v) == value
        else:
            pattern = wildcard(text)
            test = lambda v: isinstance(v, str) and pattern.match(v) is not None
        return test if op == "=" else (lambda v: not test(v))
    compare = {"<": lambda a, b: a < b, ">": lambda a, b: a > b,
               "<=": lambda a, b: a <= b, ">=": lambda a, b: a >= b}[op]
    if value is not None:
        return lambda v: isinstance(v, (int, float)) and compare(float(v), value)
    folded = text.lower()
    return lambda v: isinstance(v, str) and compare(v.lower(), folded)


class Book:
    def __init__(self, path):
        self.formulas = openpyxl.load_workbook(path)
        self.cached = openpyxl.load_workbook(path, data_only=True)
        self.memo = {}

    def value(self, sheet, row, col):
        key = (sheet, row, col)
        if key in self.memo:
            return self.memo[key]
        raw = self.formulas[sheet].cell(row, col).value
        if isinstance(raw, str) and raw.startswith("=") \
                and self.cached[sheet].cell(row, col).value != raw:
            self.memo[key] = None  # a cycle reads as empty
            result = Formula(self, sheet, raw[1:]).run()
        else:
            result = raw
        self.memo[key] = result
        return result

    def formula_cells(self):
        """Formula cells; openpyxl reads a text that begins with "=" as a
        formula too, but such a text carries itself as its cached value."""
        for ws in self.formulas.worksheets:
            cached = self.cached[ws.title]
            for row in ws.iter_rows():
                for cell in row:
                    if isinstance(cell.value, str) and cell.value.startswith("=") \
                            and cached.cell(cell.row, cell.column).value != cell.value:
                        yield ws.title, cell.row, cell.column, cell.value


class Formula:
    def __init__(self, book, sheet, text):
        self.book, self.sheet, self.toks, self.at = book, sheet, tokens(text), 0

    def run(self):
        value = self.compare()
        if self.at != len(self.toks):
            raise ValueError("left over: %r" % (self.toks[self.at:],))
        return self.scalar(value)

    def peek(self):
        return self.toks[self.at] if self.at < len(self.toks) else (None, None)

    def take(self, text=None):
        tok = self.peek()
        if text is not None and tok[1] != text:
            raise ValueError("expected %r, got %r" % (text, tok))
        self.at += 1
        return tok

    def scalar(self, value):
        if isinstance(value, Range):
            cells = value.cells(self.book)
            if len(cells) != 1:
                raise ValueError("a range where a value belongs")
            return self.book.value(*cells[0])
        return value

    def compare(self):
        left = self.concat()
        while self.peek()[1] in ("=", "<>", "<", ">", "<=", ">="):
            op = self.take()[1]
            a, b = self.scalar(left), self.scalar(self.concat())
            if isinstance(a, str) or isinstance(b, str):
                a, b = str(a).lower(), str(b).lower()
            else:
                a, b = number(a), number(b)
            left = {"=": a == b, "<>": a != b, "<": a < b, ">": a > b,
                    "<=": a <= b, ">=": a >= b}[op]
        return left

    def concat(self):
        left = self.additive()
        while self.peek()[1] == "&":
            self.take()
            left = str(self.scalar(left)) + str(self.scalar(self.additive()))
        return left

    def additive(self):
        left = self.term()
        while self.peek()[1] in ("+", "-"):
            op = self.take()[1]
            a, b = number(self.scalar(left)), number(self.scalar(self.term()))
            left = a + b if op == "+" else a - b
        return left

    def term(self):
        left = self.power()
        while self.peek()[1] in ("*", "/"):
            op = self.take()[1]
            a, b = number(self.scalar(left)), number(self.scalar(self.power()))
            left = a * b if op == "*" else a / b
        return left

    def power(self):
        left = self.unary()
        while self.peek()[1] == "^":
            self.take()
            left = number(self.scalar(left)) ** number(self.scalar(self.unary()))
        return left

    def unary(self):
        if self.peek()[1] in ("-", "+"):
            op = self.take()[1]
            value = number(self.scalar(self.unary()))
            return -value if op == "-" else value
        return self.primary()

    def primary(self):
        kind, text = self.take()
        if kind == "number":
            return float(text)
        if kind == "string":
            return text[1:-1].replace('""', '"')
        if text == "(":
            value = self.compare()
            self.take(")")
            return value
        sheet = self.sheet
        if kind == "sheet":
            sheet = text[1:-2].replace("''", "'")
            kind, text = self.take()
        if kind == "cell":
            c, r = split_cell(text)
            return Range(sheet, c, r, c, r)
        if kind == "range":
            a, b = text.split(":")
            c1, r1 = split_cell(a)
            c2, r2 = split_cell(b)
            return Range(sheet, c1, r1, c2, r2)
        if kind == "cols":
            a, b = text.replace("$", "").split(":")
            return Range(sheet, column_index_from_string(a), 1, column_index_from_string(b), None)
        if kind == "func":
            return self.call(text[:-1])
        raise ValueError("unexpected %r" % text)

    def arguments(self):
        args = []
        if self.peek()[1] == ")":
            self.take()
            return args
        while True:
            args.append(self.compare())
            if self.take()[1] == ")":
                return args

    def values(self, arg):
        if isinstance(arg, Range):
            return [self.book.value(*cell) for cell in arg.cells(self.book)]
        return [arg]

    def column(self, arg):
        return [self.book.value(*cell) for cell in arg.cells(self.book)]

    def ifs(self, pairs):
        tests = [(self.column(pairs[i]), matcher(self.scalar(pairs[i + 1])))
                 for i in range(0, len(pairs), 2)]
        rows = min(len(values) for values, _ in tests)
        return [i for i in range(rows) if all(test(values[i]) for values, test in tests)]

    def call(self, name):
        args = self.arguments()
        if name == "SUM":
            return sum(number(v) for a in args for v in self.values(a)
                       if isinstance(v, (int, float)) and not isinstance(v, bool))
        if name == "ROUND":
            return excel_round(number(self.scalar(args[0])), number(self.scalar(args[1])))
        if name == "SUMIFS":
            total = self.column(args[0])
            return sum(number(total[i]) for i in self.ifs(args[1:])
                       if isinstance(total[i], (int, float)))
        if name == "COUNTIFS":
            return float(len(self.ifs(args)))
        if name == "CEILING":
            x, step = number(self.scalar(args[0])), number(self.scalar(args[1]))
            return 0.0 if step == 0 else math.ceil(x / step) * step
        if name == "IF":
            cond = self.scalar(args[0])
            chosen = args[1] if (number(cond) != 0 if not isinstance(cond, str) else cond) else \
                (args[2] if len(args) > 2 else False)
            return self.scalar(chosen)
        if name in ("MAX", "MIN"):
            values = [number(v) for a in args for v in self.values(a)
                      if isinstance(v, (int, float)) and not isinstance(v, bool)]
            return (max if name == "MAX" else min)(values) if values else 0.0
        if name == "PI":
            return math.pi
        raise ValueError("unknown function %s" % name)


def shape_plain(wb, wv, notice):
    assert wb.sheetnames == ["КС", "Земни работи", "Тръби", "Шахти", "Съоръжения и арматура",
                             "Места на броеното", "Профили", "Траншеи"], wb.sheetnames
    for ws in wb.worksheets:
        assert ws["A1"].value == notice, (ws.title, ws["A1"].value)
        assert ws["A1"].font.b and ws["A1"].font.color.rgb.endswith("C00000")
    ks = wb["КС"]
    assert ks["A2"].value == "КОЛИЧЕСТВЕНА СМЕТКА — външни ВиК мрежи" and ks["A2"].font.sz == 13
    assert ks.max_column == 5, ks.max_column
    assert ks["A5"].value == "№" and ks.freeze_panes == "A6", ks.freeze_panes
    ew = wb["Земни работи"]
    assert ew["A2"].value == "Трасе" and ew.freeze_panes == "A3" and ew.max_column == 22
    assert ew["J3"].value == "=(H3+I3)/2" and ew["J4"].value == "=(H4+I4)/2", ew["J4"].value
    sh = wb["Шахти"]
    assert sh["A3"].value == "1" and sh["H3"].value == "=CEILING(E3-F3-0.000000001,0.5)", sh["H3"].value
    assert wv["Шахти"]["H3"].value == 2.0 and wv["Шахти"]["G3"].value == 1.5
    assert sh["H8"].value == 0 and sh["E8"].value is None and sh["G8"].value is None
    tr = wb["Траншеи"]
    assert tr["C4"].value == "по допускане" and tr["F3"].value == "20" and tr["F4"].value == "—"
    assert tr["D4"].value == "D+0,6" and tr["H4"].value == "изкопа" and tr["I4"].value == "неплътно"
    pr = wb["Профили"]
    assert pr["M9"].value == "общ изкоп" and pr["O10"].value == "2,31; 2,35" and pr["F11"].value is None and pr.max_column == 15
    texts = [ks.cell(r, 2).value for r in range(6, ks.max_row + 1)]
    assert "Обхват и допускания" in texts and "Бележки от проверката" in texts, texts
    how = [t for t in texts if t and t.startswith("Как е сметнато")][0]
    assert "лист „Профили“" in how and "Места на броеното" in how and "По етапи" not in how
    assert "Само в сметката на проектанта" not in texts


def shape_designer(wb, wv, notice):
    ks = wb["КС"]
    assert ks.max_column == 8 and ks["H5"].value == "%", ks.max_column
    assert ks["A2"].value == "КОЛИЧЕСТВЕНА СМЕТКА — външни ВиК мрежи"
    r = [r for r in range(6, ks.max_row + 1) if ks.cell(r, 2).value == "Доставка и монтаж на тръби PE100 Ø110 SDR17"][0]
    assert wv["КС"].cell(r, 4).value == 107 and ks.cell(r, 6).value == 100
    assert ks.cell(r, 7).value == "=D%d-F%d" % (r, r)
    assert ks.cell(r, 8).value == "=IF(F%d=0,0,(D%d-F%d)/F%d*100)" % (r, r, r, r)
    assert abs(wv["КС"].cell(r, 8).value - 7.0) < 1e-9
    h = ks.cell(r, 8)
    assert h.font.b and h.font.color.rgb.endswith("C00000") and h.number_format == "0.0"
    assert ks.cell(r, 5).value.endswith(" · спрямо проектанта: по спецификацията"), ks.cell(r, 5).value
    texts = [ks.cell(r, 2).value for r in range(6, ks.max_row + 1)]
    only = texts.index("Само в сметката на проектанта")
    assert texts[only + 1] == "Пожарен хидрант", texts[only + 1]


def shape_staged(wb, wv, notice):
    ks = wb["КС"]
    assert ks.max_column == 5
    assert wb["Земни работи"]["W2"].value == "Етап" and wb["Тръби"]["I2"].value == "Етап"
    assert wb["Шахти"]["I2"].value == "Етап" and wb["Места на броеното"]["D3"].value == "Етап 2"
    assert wb["Места на броеното"]["D4"].value == "без етап", wb["Места на броеното"]["D4"].value
    sums = 0
    for r in range(6, ks.max_row + 1):
        f = ks.cell(r, 4).value
        if isinstance(f, str) and f.startswith("=SUM(D"):
            first, last = (int(x[1:]) for x in f[5:-1].split(":"))
            assert first == r + 1 and all(str(ks.cell(s, 2).value).startswith("— ") for s in range(first, last + 1))
            assert ks.cell(last + 1, 2).value is None or not str(ks.cell(last + 1, 2).value).startswith("— ")
            for s in range(first, last + 1):
                share = ks.cell(s, 4).value
                assert not isinstance(share, str) or "Етап" in share or "без етап" in share, share
            sums += 1
    assert sums >= 10, sums
    items = wb["Съоръжения и арматура"]
    assert items["G3"].value.startswith("='КС'!D"), items["G3"].value
    how = [c.value for c in ks["B"] if c.value and str(c.value).startswith("Как е сметнато")][0]
    assert how.endswith(" По етапи: всеки етап се закръгля отделно, а редът е сборът им.")


def main():
    path = sys.argv[1]
    if sys.argv[2:3] == ["--shape"]:
        formulas = openpyxl.load_workbook(path)
        cached = openpyxl.load_workbook(path, data_only=True)
        globals()["shape_" + sys.argv[3]](formulas, cached, sys.argv[4])
        print("shape %s: ok" % sys.argv[3])
        return 0
    dump = "--dump" in sys.argv[2:]
    book = Book(path)
    bad = 0
    count = 0
    for sheet, row, col, text in book.formula_cells():
        count += 1
        cell = book.formulas[sheet].cell(row, col).coordinate
        cached = book.cached[sheet].cell(row, col).value
        try:
            value = number(book.value(sheet, row, col))
            ok = isinstance(cached, (int, float)) and abs(value - cached) <= TOLERANCE
        except (ValueError, ZeroDivisionError, TypeError) as e:
            value, ok = "error: %s" % e, False
        if dump or not ok:
            print("%s %s!%s %s cached %r recomputed %r"
                  % ("ok " if ok else "BAD", sheet, cell, text, cached, value))
        bad += 0 if ok else 1
    print("%d formulas, %d differ" % (count, bad))
    return 1 if bad or count == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
