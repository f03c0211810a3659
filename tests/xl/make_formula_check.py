#!/usr/bin/python3
"""Writes formulas-libreoffice.tsv: the formulas of the independent check of
the workbook engine with the values another spreadsheet engine computed for
them. The formulas go into a workbook together with the data they read
(sheet "Данни", the same cells as dataCells() in tst_formulacheck.cpp), LibreOffice
Calc recalculates it headless, and its results are read back with openpyxl.
The tests only read the written file; run this script again (LibreOffice
installed) after changing the formulas:

    /usr/bin/python3 tests/xl/make_formula_check.py tests/xl/formulas-libreoffice.tsv

Each line: formula, kind of the result (n number, s text, b boolean, e error),
the result (a number as Python's repr), and for the rows where this program
computes otherwise by its own rules, the rule.
"""
import os
import shutil
import subprocess
import sys
import tempfile

import openpyxl

# The data sheet, cell by cell (row, column letter, value).
DATA = [
    (1, "A", 1), (2, "A", 2.5), (3, "A", -3), (4, "A", 6000000), (5, "A", 1234567.894), (6, "A", 0.285),
    (1, "B", "abc"), (2, "B", "Пясък"), (3, "B", "5"), (5, "B", "x y"), (6, "B", "ABC"),
    (1, "C", 10), (2, "C", 20), (3, "C", 30), (4, "C", 40), (5, "C", 50),
    (1, "D", "десет"), (2, "D", "двайсет"), (3, "D", "трийсет"), (4, "D", "четирийсет"), (5, "D", "петдесет"),
    (1, "E", "пясък"), (2, "E", "цимент"), (3, "E", "вар"), (4, "E", "пясък"),
    (1, "F", 12.5), (2, "F", 30), (3, "F", 7.25), (4, "F", 2.5),
]

FIFTEEN = "a number is rounded from its value at 15 significant digits"

# Where this program's rules differ from the other engine's, by formula.
RULES = {
    'IF("FALSE",1,2)': "a text condition is true when it is not empty",
    '"2,5"*2': "a text with a decimal comma converts to a number",
    'VALUE("2,5")': "a text with a decimal comma converts to a number",
    'TEXT(0.256,"0.0%")': "the percent sign follows a space",
    'TEXT(1234.5,"#,##0.00")': "groups of digits are separated by a no-break space",
    'TEXT(-1234,"#,##0")': "groups of digits are separated by a no-break space",
    "VLOOKUP(30,Данни!C1:D5,3,0)": "an index beyond the table's width is #REF!",
    "SQRT(-1)": "the square root of a negative number is #NUM!",
    "LN(0)": "the logarithm of 0 is #NUM!",
    "0.1+0.2=0.3": "numbers are compared exactly as they are held, without a tolerance",
    "ROUNDUP(1000000000000.005,2)": FIFTEEN,
    "ROUNDDOWN(1000000000000.005,2)": FIFTEEN,
    "ROUND(Данни!A6*100,0)": FIFTEEN,
    "MROUND(0.285,0.01)": FIFTEEN,
    "(-8)^(1/3)": "a negative base with a fractional exponent is #NUM!",
    "INT(2.9999999999999)": "INT rounds down after adding 1e-12",
    'SUM("5",TRUE,1)': "a text argument that converts is a number",
    '"x"&TRUE': "a truth value joins as TRUE or FALSE",
}

ROUNDED = [2.675, 1.005, 0.285, 8.325, 1.0049999999, 6000000, 1234567.894, 750000000, 0.015, 0.125,
           -1.005, -2.675, 1000000000000.005, 99.995, 4.35, 12.345, 1.45, 0.5, 2.5, -0.5, 1234.5,
           0.0049999, 5.015, 10.075, 2.345]

FORMULAS = []
for x in ROUNDED:
    for d in (0, 1, 2):
        FORMULAS.append("ROUND(%r,%d)" % (x, d))
    FORMULAS.append("ROUNDUP(%r,2)" % x)
    FORMULAS.append("ROUNDDOWN(%r,2)" % x)

FORMULAS += [
    # the ROUND family
    "ROUND(1234.5,-2)", "ROUND(12345.6789,-3)", "ROUND(2.5)", "ROUND(1e-20,2)", "ROUND(99999999.995,2)",
    "ROUND(Данни!A5,2)", "ROUND(Данни!A4*1.2,2)", "ROUND(Данни!A6*100,0)", "ROUND(Данни!A4/7,2)",
    "ROUND(1/3,5)", "ROUND(-1234.5678,-1)",
    "ROUNDUP(0.1+0.2,1)", "ROUNDUP(-1.21,1)", "ROUNDUP(1234,-2)", "ROUNDUP(1.0000000001,0)", "ROUNDUP(2.001,2)",
    "ROUNDDOWN(0.29,2)", "ROUNDDOWN(-2.999,1)", "ROUNDDOWN(6000000.019,2)", "ROUNDDOWN(750000000,0)",
    "TRUNC(-2.7)", "TRUNC(8.9)", "TRUNC(1234567.894,2)",
    "MROUND(10,3)", "MROUND(7.5,5)", "MROUND(1.12,0.1)", "MROUND(6000000,0.05)", "MROUND(750000000,1)",
    "MROUND(2.5,1)", "MROUND(1234567.894,0.01)", "MROUND(-7.5,-5)", "MROUND(-7.5,5)", "MROUND(0.285,0.01)",
    # arithmetic
    "1+2*3", "(1+2)*3", "2^3^2", "-2^2", "2^-1", "-5%", "50%%", "10/4", "7-10", "0.1+0.2", "1/0", "0/0",
    '"abc"+1', '"5"+1', '"2,5"*2', "Данни!A1+Данни!A2", "Данни!A4*0.2", "Данни!A5-Данни!A4",
    "Данни!A2*Данни!A3", "Данни!A4/1000", "1000000*1.1", "3*0.1", "1.1*1.1", "100*1.15",
    "6000000*1.2", "1234567.894*100", "(-8)^(1/3)", "10^400",
    # comparisons
    "1<2", "1=1", '"abc"="ABC"', '"10">5', "2>=2", "3<>3", "TRUE=1", "Данни!Z1=0", '"a"<"b"', "2.5<=2",
    "Данни!A1<Данни!A2", "0.1+0.2=0.3",
    # text
    'LEN("abc")', "LEN(12.5)", 'UPPER("пясък")', 'LOWER("ABC")', 'TRIM("  a  b ")', 'LEFT("abcdef",2)',
    'RIGHT("abc",5)', 'MID("abcdef",3,2)', 'MID("abc",5,1)', 'CONCATENATE("a","b",1)', 'CONCAT("a",Данни!B1)',
    'VALUE("12.5")', 'VALUE("2,5")', 'TEXT(1234.5,"0.00")', 'TEXT(2.675,"0.00")', 'TEXT(6000000,"0.00")',
    'TEXT(0.256,"0.0%")', 'TEXT(1234.5,"#,##0.00")', 'TEXT(-1234,"#,##0")', 'TEXT(1234567.894,"0.00")',
    'TEXT(750000000,"0")', 'TEXT(1.005,"0.00")', '"a"&1.5', '"x"&TRUE', 'Данни!B2&"-"&Данни!A2',
    'LEFT(Данни!B2,3)', 'LEN(Данни!B5)', 'UPPER(Данни!B1)',
    # aggregates
    "SUM(Данни!A1:A6)", "AVERAGE(Данни!A1:A3)", "MIN(Данни!A1:A6)", "MAX(Данни!A1:A6)", "COUNT(Данни!A1:B6)",
    'SUM("5",TRUE,1)', "COUNTA(Данни!B1:B6)", "PRODUCT(Данни!A1:A3)", "MEDIAN(1,3,2,4)", "MEDIAN(5,1,3)",
    "SUM(Данни!F1:F4)", "AVERAGE(Данни!F1:F4)", "SUM(Данни!C:C)", "MAX(Данни!C1:C5)-MIN(Данни!C1:C5)",
    "SUM(0.1,0.2,0.3)", "SUM(Данни!A4,Данни!A5)", "ROUND(SUM(Данни!A1:A6),2)", "ROUND(AVERAGE(Данни!F1:F4),2)",
    # logical
    'IF(1,"да","не")', "IF(0,1)", "IF(Данни!A1>0,Данни!A2,0)", 'IF("FALSE",1,2)', "IF(1/0,1,2)",
    'IF(Данни!A3<0,"отрицателно","положително")', "IF(Данни!A4>=6000000,ROUND(Данни!A4*1.2,2),0)",
    "AND(1,1)", "AND(1,0)", "OR(0,0)", "OR(1,0)", "AND(TRUE,FALSE())", "OR(FALSE(),TRUE())", "NOT(0)",
    "NOT(2)", "TRUE()", "FALSE()", "AND(Данни!A1:A2)", "OR(Данни!A1>5,Данни!A2>5)",
    "ISNUMBER(Данни!A1)", "ISTEXT(Данни!B1)", "ISBLANK(Данни!Z1)", "ISERROR(1/0)",
    # lookups and conditional aggregates
    "VLOOKUP(30,Данни!C1:D5,2,FALSE)", "VLOOKUP(35,Данни!C1:D5,2)", "VLOOKUP(35,Данни!C1:D5,2,FALSE)",
    "VLOOKUP(35,Данни!C1:D5,2,FALSE())", "VLOOKUP(30,Данни!C1:D5,2,FALSE())", "VLOOKUP(5,Данни!C1:D5,2)",
    "VLOOKUP(60,Данни!C1:D5,2)", 'VLOOKUP("ЦИМЕНТ",Данни!E1:F4,2,0)', "VLOOKUP(30,Данни!C1:D5,3,0)",
    'IFERROR(VLOOKUP(35,Данни!C1:D5,2,FALSE),"няма")', 'VLOOKUP(40,Данни!C1:D5,2,TRUE())',
    'HLOOKUP(20,Данни!C1:C5,1,FALSE)', 'MATCH(30,Данни!C1:C5,0)', 'MATCH(35,Данни!C1:C5)',
    'INDEX(Данни!D1:D5,4)', 'INDEX(Данни!C1:D5,2,2)',
    'SUMIF(Данни!E1:E4,"пясък",Данни!F1:F4)', 'SUMIF(Данни!F1:F4,">10")', 'COUNTIF(Данни!E1:E4,"пясък")',
    'COUNTIF(Данни!F1:F4,"<=7.25")', 'SUMIF(Данни!C1:C5,">=30",Данни!C1:C5)', 'COUNTIF(Данни!C1:C5,">20")',
    'COUNTIF(Данни!E1:E4,"вар")', 'SUMIF(Данни!E1:E4,"цимент",Данни!F1:F4)', 'AVERAGEIF(Данни!C1:C5,">20")',
    'SUMIFS(Данни!F1:F4,Данни!E1:E4,"пясък",Данни!F1:F4,">5")', 'COUNTIFS(Данни!C1:C5,">10",Данни!C1:C5,"<50")',
    'SUMPRODUCT(Данни!C1:C2,Данни!C3:C4)', 'ROUND(SUMIF(Данни!E1:E4,"пясък",Данни!F1:F4)*1.2,2)',
    "IFERROR(1/0,0)", "IFERROR(5,0)", 'IFNA(VLOOKUP(35,Данни!C1:D5,2,FALSE),"x")',
    # mathematics
    "INT(-0.5)", "INT(2.9999999999999)", "ABS(-3)", "SQRT(16)", "SQRT(-1)", "MOD(-1,3)", "MOD(1,-3)", "MOD(5,0)",
    "MOD(10.5,3)", "POWER(2,10)", "CEILING(2.5,1)", "FLOOR(2.5,1)", "CEILING(6000000.001,0.01)", "SIGN(-2)",
    "PI()", "EXP(1)", "LN(10)", "LN(0)", "LOG10(1000)", "SIN(0)", "COS(0)", "RADIANS(180)", "DEGREES(PI())",
    "DATE(2024,1,1)", "DATE(2024,14,1)", "DATE(2024,3,0)", "YEAR(45292)", "MONTH(45351)", "DAY(45351)",
]


def recalculated(path, workdir):
    """The workbook as LibreOffice saves it after computing every formula."""
    out = os.path.join(workdir, "out")
    os.makedirs(out, exist_ok=True)
    profile = "file://" + os.path.join(workdir, "profile")
    subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless", "--calc", "--convert-to",
                    "xlsx:Calc MS Excel 2007 XML", "--outdir", out, path],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=900)
    return os.path.join(out, os.path.splitext(os.path.basename(path))[0] + ".xlsx")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_formula_check.py OUT.tsv")
    if not shutil.which("soffice"):
        sys.exit("LibreOffice Calc (soffice) is needed to compute the expected values")
    assert len(set(FORMULAS)) == len(FORMULAS), "a formula twice"
    with tempfile.TemporaryDirectory() as tmp:
        wb = openpyxl.Workbook()
        data = wb.active
        data.title = "Данни"
        for row, col, value in DATA:
            data["%s%d" % (col, row)] = value
        sheet = wb.create_sheet("Формули")
        for i, f in enumerate(FORMULAS, start=1):
            # The file format names the newer functions with a prefix.
            held = f.replace("CONCAT(", "_xlfn.CONCAT(").replace("IFNA(", "_xlfn.IFNA(")
            sheet.cell(row=i, column=1, value="=" + held)
        src = os.path.join(tmp, "check.xlsx")
        wb.save(src)
        # An .ods first: LibreOffice computes formulas that carry no result
        # when it loads them, and writes every result into its own format.
        ods_dir = os.path.join(tmp, "ods")
        profile = "file://" + os.path.join(tmp, "profile")
        subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to", "ods",
                        "--outdir", ods_dir, src], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=900)
        back = recalculated(os.path.join(ods_dir, "check.ods"), tmp)
        values = openpyxl.load_workbook(back, data_only=True)["Формули"]
        lines = []
        for i, f in enumerate(FORMULAS, start=1):
            c = values.cell(row=i, column=1)
            v = c.value
            if c.data_type == "e":
                kind, text = "e", str(v)
            elif isinstance(v, bool):
                kind, text = "b", "TRUE" if v else "FALSE"
            elif isinstance(v, (int, float)):
                kind, text = "n", repr(float(v))
            elif v is None:
                kind, text = "s", ""
            else:
                kind, text = "s", str(v)
            assert "\t" not in text and "\n" not in text
            lines.append("\t".join([f, kind, text, RULES.get(f, "")]))
    with open(sys.argv[1], "w", encoding="utf-8") as out:
        out.write("# formula\tkind\tvalue computed by LibreOffice Calc\twhere this program's rule differs\n")
        out.write("\n".join(lines) + "\n")
    print("%d formulas" % len(FORMULAS))


if __name__ == "__main__":
    main()
