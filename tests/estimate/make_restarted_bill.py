#!/usr/bin/python3
"""Writes into the folder given a bill of quantities whose three sections are
numbered from 1 each (КСС.xlsx, with the client's title and
section totals), an offer that repeats the numbering (оферта.xlsx), and the
unit prices of every position as the tests give them (цени.tsv: key, price)."""
import datetime
import os
import sys

import openpyxl

MODIFIED = datetime.datetime(2024, 3, 4, 8, 0, 0)

SECTIONS = [
    ("I", "Земни работи", [
        ("Изкоп с багер", "м3", 420), ("Ръчен изкоп", "м3", 35), ("Обратен насип", "м3", 180),
        ("Уплътняване на основата", "м2", 260), ("Извозване на земни маси", "м3", 240),
        ("Подложен бетон C12/15", "м3", 18), ("Дренаж", "м", 64), ("Отводняване на изкопа", "ч", 40),
        ("Укрепване на изкопа", "м2", 90), ("Насип от трошен камък", "м3", 55),
    ]),
    ("II", "Бетонни работи", [
        ("Кофраж на фундаменти", "м2", 140), ("Армировка B500B", "кг", 5200), ("Бетон C25/30 за фундаменти", "м3", 96),
        ("Кофраж на колони", "м2", 75), ("Бетон C25/30 за колони", "м3", 14), ("Кофраж на плоча", "м2", 310),
        ("Бетон C25/30 за плоча", "м3", 62), ("Хидроизолация", "м2", 280), ("Извозване на земни маси", "м3", 30),
        ("Грижи за бетона", "м2", 310), ("Анкерни болтове", "бр", 48),
    ]),
    ("III", "Довършителни работи", [
        ("Вътрешна мазилка", "м2", 820), ("Шпакловка", "м2", 820), ("Латексова боя", "м2", 820),
        ("Теракот", "м2", 140), ("Фаянс", "м2", 96), ("Циментова замазка", "м2", 310),
        ("Топлоизолация EPS 10 см", "м2", 460), ("Дограма PVC", "м2", 54), ("Первази", "м", 210),
        ("Почистване на обекта", "м2", 310),
    ]),
]


def price(section, number):
    """A unit price of its own for every position, in cents to two decimals."""
    return round(3.17 * (10 * section + 1) + 1.13 * number, 2)


def new_book(title):
    book = openpyxl.Workbook()
    book.active.title = title
    book.properties.modified = MODIFIED
    book.properties.created = MODIFIED
    return book


def bill(path):
    book = new_book("КСС")
    s = book["КСС"]
    s.append(["Количествена сметка за склад"])
    s.append([])
    s.append(["№", "Наименование на СМР", "Мярка", "Количество", "Ед. цена", "Стойност"])
    for roman, title, works in SECTIONS:
        s.append(["", "%s. %s" % (roman, title)])
        for n, (name, unit, qty) in enumerate(works, start=1):
            s.append([n, name, unit, qty, None, None])
        s.append(["", "Общо за раздел %s" % roman])
    s.append(["", "Общо"])
    s.column_dimensions["B"].width = 46
    book.save(path)


def offer(path):
    book = new_book("Оферта")
    s = book["Оферта"]
    s.append(["№", "Наименование", "Мярка", "Количество", "Ед. цена", "Стойност"])
    for k, (roman, title, works) in enumerate(SECTIONS, start=1):
        s.append(["", "%s. %s" % (roman, title)])
        for n, (name, unit, qty) in enumerate(works, start=1):
            p = round(price(k, n) * 1.1, 2)
            s.append([n, name, unit, qty, p, round(p * qty, 2)])
    book.save(path)


def prices(path):
    with open(path, "w", encoding="utf-8") as f:
        for k, (roman, _title, works) in enumerate(SECTIONS, start=1):
            for n, (_name, _unit, qty) in enumerate(works, start=1):
                f.write("%s.%d\t%.2f\t%s\n" % (roman, n, price(k, n), qty))


if __name__ == "__main__":
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    bill(os.path.join(out, "КСС.xlsx"))
    offer(os.path.join(out, "оферта.xlsx"))
    prices(os.path.join(out, "цени.tsv"))
