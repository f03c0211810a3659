#!/usr/bin/python3
"""Writes the earlier estimates of the price-reading tests into the folder
given, made by the libraries that other programs use (openpyxl, xlwt)."""
import datetime
import os
import sys

import openpyxl
import xlwt

MODIFIED = datetime.datetime(2023, 4, 12, 9, 30, 0)


def sheet_rows(sheet, rows, start=1):
    for r, row in enumerate(rows, start=start):
        for c, value in enumerate(row, start=1):
            if value is not None and value != "":
                sheet.cell(row=r, column=c, value=value)


def new_book(first_title):
    book = openpyxl.Workbook()
    book.active.title = first_title
    book.properties.modified = MODIFIED
    book.properties.created = MODIFIED
    return book


def offer(path):
    """Leva and euro columns: the euro one is read; totals, VAT and a
    percentage give no line."""
    book = new_book("КСС")
    sheet_rows(book["КСС"], [
        ["Оферта за СМР"],
        [],
        ["№", "Наименование", "Мярка", "Количество", "Ед. цена, лв", "Ед. цена, €", "Стойност, €"],
        ["", "Земни работи"],
        ["1", "Изкоп с багер", "м3", 120, 9.78, 5, 600],
        ["2", "Обратен насип", "м3", 80, 7.82, 4, 320],
        ["", "Общо", "", "", "", "", 920],
        ["", "ДДС", "", "", "", "", 184],
        ["3", "Транспортни разходи", "%", 1, 5, 2.56, 2.56],
    ])
    book.save(path)


def repair(path):
    """No date in the name: the date comes from the document properties."""
    book = new_book("С ДДС")
    sheet_rows(book["С ДДС"], [
        ["Наименование", "Мярка", "Количество", "Ед. цена с ДДС, лв."],
        ["Шпакловка по стени", "м2", 40, 14.4],
        ["Латекс бял", "кг", 25, 3.6],
    ])
    sheet_rows(book.create_sheet("Две цени"), [
        ["Наименование", "Мярка", "Количество", "Ед. цена", "Ед. цена с ДДС"],
        ["Полагане на теракот", "м2", 30, 10, 12],
    ])
    # "Ед. цена" merged over its parts: labour, materials and the whole.
    split = book.create_sheet("Разбивка")
    sheet_rows(split, [
        ["№", "Наименование", "Мярка", "Количество", "Ед. цена", "", "", "Стойност"],
        ["", "", "", "", "труд", "материали", "общо"],
        ["1", "Мазилка вътрешна", "м2", 50, "4,00", "6,50"],
        ["2", "Шпакловка гипсова", "м2", 20, 2, 3, 5.5],
    ])
    split.merge_cells("E1:G1")
    sheet_rows(book.create_sheet("Стойност"), [
        ["Наименование", "Мярка", "Количество", "Стойност, лв"],
        ["Демонтаж на плочки", "м2", 4, 50],
    ])
    # A price list without any header.
    headerless = book.create_sheet("Ценоразпис")
    sheet_rows(headerless, [
        ["Тухла керамична 25/12/6,5", "бр", 0.42, 1000],
        ["Цимент портланд 25 кг", "бр", 9.8, 40],
        ["Пясък речен промит", "м3", 38, 6],
        ["Вар хидратна 20 кг", "бр", 7.5, 12],
        ["Арматура B500B ф12", "кг", 1.9, 800],
        ["Дървен материал иглолистен", "м3", 420, 2],
    ])
    book.save(path)


def labour(path):
    """A labour sheet: its lines are labelled "труд"."""
    book = new_book("Труд")
    sheet_rows(book["Труд"], [
        ["№", "Наименование", "Мярка", "Количество", "Ед. цена, €"],
        ["1", "Зидар", "ч.ч.", 8, 14],
        ["2", "Общ работник", "", 8, 11],
        ["3", "Монтаж на гипсокартон", "м2", 20, 12],
    ])
    book.save(path)


def analyses(path):
    """A bill and its unit-price analyses in one workbook."""
    book = new_book("КСС")
    sheet_rows(book["КСС"], [
        ["№", "Наименование", "Мярка", "Количество", "Ед. цена, €"],
        ["1", "Бетон C20/25 за фундаменти", "м3", 10, 250],
    ])
    sheet_rows(book.create_sheet("Анализи"), [
        ["Анализи на единичните цени"],
        ["№", "Описание", "Мярка", "РН", "К", "Ед. цена", "Стойност"],
        ["1", "Бетон C20/25 за фундаменти", "м3"],
        ["", "Труд"],
        ["", "Бетонджия", "ч.ч.", 1.5, "", 12, 18],
        ["", "Материали"],
        ["", "Бетон C20/25", "м3", 1.02, "", 150, 153],
        ["", "Гвоздеи", "кг", 0.1, "", 3.2, 0.32],
        ["", "Механизация"],
        ["", "Автобетонпомпа", "маш.ч", 0.1, "", 200, 20],
        ["", "Допълнителни разходи върху труда", "", "", "", "", 18],
        ["", "Печалба", "", "", "", "", 20],
        ["", "Единична цена", "", "", "", "", 245.5],
        ["2. Кофраж на фундаменти", "", "", "", "", "", "за м2"],
        ["", "Труд"],
        ["", "Кофражист", "ч.ч.", 0.8, 1.25, 13, 13],
        ["", "Материали"],
        ["", "Гвоздеи", "кг", 0.2, "", 3.2, 0.64],
        ["", "Дъска", "м3", 0.01, "", 400, 4],
        ["", "Допълнителни разходи върху труда", "", "", "", "", 13],
        ["", "Печалба", "", "", "", "", 3],
        ["", "Общо", "", "", "", "", 24.8],
    ])
    book.save(path)


def legacy_bill(path):
    """A bill saved as Excel 97 with a labour group."""
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("КСС")
    rows = [
        ["Количествено-стойностна сметка, цени в лв."],
        ["№", "Наименование", "Мярка", "Количество", "Ед. цена"],
        ["", "Бетонови работи"],
        ["1", "Полагане на бетон", "м3", 12, 30],
        ["2", "Автокран", "маш.-час", 6, 90],
        ["", "Труд"],
        ["3", "Кофриране", "м2", 40, 9],
        [4, "Общ работник", "", 16, 10],
        ["5", "Бригадир", "човекочас", 8, 16],
    ]
    for r, row in enumerate(rows):
        for c, value in enumerate(row):
            if value != "":
                sheet.write(r, c, value)
    book.save(path)


def csv_offer(path):
    with open(path, "w", encoding="utf-8") as f:
        f.write("Наименование;Мярка;Количество;Ед. цена\n")
        f.write("Хидроизолация 10мм;м2;20;18,50\n")


def main():
    out = sys.argv[1]
    os.makedirs(os.path.join(out, "Обект"), exist_ok=True)
    offer(os.path.join(out, "Оферта 2024-03.xlsx"))
    repair(os.path.join(out, "Ремонт.xlsx"))
    labour(os.path.join(out, "Труд 2024.xlsx"))
    analyses(os.path.join(out, "Анализи.xlsx"))
    legacy_bill(os.path.join(out, "Обект", "КСС 17.05.23.xls"))
    csv_offer(os.path.join(out, "Оферта 2051.csv"))


if __name__ == "__main__":
    main()
