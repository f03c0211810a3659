#!/usr/bin/python3
"""Writes the office files of the format tests into the folder given, made
by the libraries that other programs use (openpyxl, python-docx)."""
import datetime
import os
import sys

import docx
import openpyxl
from openpyxl.styles import PatternFill


def workbook(path):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Смета"
    sheet["A3"] = "Изкоп"
    sheet["A3"].fill = PatternFill(fill_type="solid", fgColor="FFFFFF00")
    sheet["C3"] = datetime.date(2025, 3, 14)
    sheet["D3"] = 2.5
    sheet["E3"] = True
    book.save(path)


def document(path):
    d = docx.Document()
    d.add_paragraph("Обхват", style="Heading 2")
    d.add_paragraph("Първа", style="List Number")
    d.add_paragraph("Втора", style="List Number")
    d.add_paragraph("Точка", style="List Bullet")
    d.save(path)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    workbook(os.path.join(out, "smeta.xlsx"))
    document(os.path.join(out, "spisak.docx"))


if __name__ == "__main__":
    main()
