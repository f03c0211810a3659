#!/usr/bin/python3
"""Writes a synthetic water and sewer document text of about 2 MB in the form
the program writes: scope, page inventory, sheets, trenches, routes with
their points and places, sections without profile, counted items with their
places, viewed sheets and the designer's bill. Deterministic.

Usage: maketext.py OUT [SIZE_BYTES]
"""
import sys


def num(x, d):
    s = f"{x:.{d}f}"
    if "." in s:
        s = s.rstrip("0").rstrip(".")
    return s.replace(".", ",")


def fixed(x, d):
    return f"{x:.{d}f}".replace(".", ",")


def row(cells):
    return "| " + " | ".join(cells) + " |"


def head(titles):
    return row(titles) + "\n|" + "---|" * len(titles)


POINT_COLUMNS = ["Точка", "Съоръжение", "По дълбочина", "Общо, m", "Частично, m",
                 "Кота терен", "Кота дъно тръба", "Кота изкоп", "Дълбочина, m",
                 "Тръба до следващата", "Наклон", "Траншея", "Общ изкоп", "Бележка",
                 "Място, pt"]


def route(lines, r, sheet):
    name = f"Клон {r + 1}"
    net = "битова канализация" if r % 2 else "водопровод"
    lines += [f"## Трасе: {name}", "", f"Мрежа: {net}",
              f"Лист: vik.pdf, стр. {3 + r % 20}", f"Траншея: Т{1 + r % 2}",
              f"Ситуация: {sheet}", f"Ос, pt: 0 {40 * r}; 4000 {40 * r}", "",
              head(POINT_COLUMNS)]
    points = 40
    for k in range(points):
        station = 10.0 * k
        terrain = 100 + (k % 7) * 0.13
        invert = 98.5 - k * 0.02
        manhole = k % 4 == 0
        last = k == points - 1
        pipe = "" if last else ("PVC DN200" if r % 2 else "PE100 Ø110 SDR17")
        lines.append(row([
            f"{'РШ' if r % 2 else 'Т'} {r + 1}.{k + 1}",
            "РШ" if manhole else "",
            "да" if manhole else "",
            fixed(station, 2),
            num(10, 2) if k else "",
            fixed(terrain, 2),
            fixed(invert, 2),
            fixed(invert - 0.1, 2),
            "",
            pipe,
            "" if last else num(0.002, 4),
            "",
            "",
            "по профила" if k % 10 == 3 else "",
            f"{num(10 * station, 2)} {40 * r}",
        ]))
    lines += ["", "Участъци — смята програмата:", ""]


def main():
    out = sys.argv[1]
    target = int(sys.argv[2]) if len(sys.argv) > 2 else 2 * 1024 * 1024
    lines = ["# Количества — външни ВиК мрежи", "",
             "## Обхват", "", head(["Вид", "Описание"]),
             row(["Комплект", "листове В-1 до В-4"]),
             row(["Допускане", "земна основа без подпочвени води"]), "",
             "## Страници", "", head(["Файл", "Стр.", "Вид", "Заглавие", "Трасета", "Бележка"]),
             row(["vik.pdf", "1–2", "ситуация", "Ситуация", "", ""]),
             "@PROFILES@",
             row(["vik.pdf", "23", "детайл", "Детайли", "", ""]), "",
             "## Листове", "",
             head(["Лист", "Файл", "Стр.", "Чертеж", "Мащаб", "m/pt", "Калибрация", "Завъртане"]),
             row(["В1", "vik.pdf", "1", "Ситуация", "1:500", "0,1", "по мащаба", ""]),
             row(["В2", "vik.pdf", "2", "Ситуация", "1:500", "0,1", "по мащаба", ""]), "",
             "## Траншеи", "",
             head(["Траншея", "Описание", "Лист", "Ширина B, m", "Подложка, cm",
                   "Пясък над тръбата, cm", "Обратна засипка", "Засипка от", "Укрепване",
                   "Укрепва се над, m", "Приспадане отгоре, m", "Ръчен изкоп, %", "Бележка"]),
             row(["Т1", "водопровод", "vik.pdf, стр. 23", "0,8", "10", "30", "земни маси",
                  "изкопа", "няма", "", "", "10", ""]),
             row(["Т2", "канализация", "vik.pdf, стр. 23", "160=0,9; 200=1; 300=1,2", "15", "30",
                  "трошен камък", "доставка", "плътно", "2", "0,45", "5", ""]), ""]
    body_size = sum(len(line.encode()) + 1 for line in lines)
    tail = []
    # Items, their places, viewed sheets and the designer's bill: a fixed part.
    tail += ["## Съоръжения и арматура", "",
             head(["№", "Мрежа", "Група", "Наименование", "Мярка", "К-во", "Дълбочина, m",
                   "Лист", "Основание", "Бележка", "Ситуация", "Места, pt"])]
    places = []
    for i in range(300):
        no = i + 1
        if i % 3 == 0:
            tail.append(row([str(no), "водопровод", "Арматура", f"Спирателен кран Ø{100 + i % 5 * 10}",
                             "бр.", "2", "1,2", "vik.pdf", "по ситуацията", "", "В1",
                             f"{i * 3} {i * 2}; {i * 3 + 1} {i * 2 + 1}"]))
        elif i % 3 == 1:
            tail.append(row([str(no), "битова канализация", "Шахти", f"Капак {no}", "бр.",
                             "= 1 × РШ", "", "", "по един на шахта", "", "", ""]))
        else:
            tail.append(row([str(no), "водопровод", "Фасонни части", f"Тройник {no}", "бр.", "2",
                             "", "vik.pdf, стр. 2", "броено", "", "", ""]))
            places.append(row([str(no), "В2", "", f"{i} 10; {i} 20", "Т 1; Т 2"]))
    tail += ["", "## Места на броеното", "", head(["№", "Лист", "Етап", "Места, pt", "Означения"])]
    tail += places
    tail += ["", "## Прегледано", "", head(["Лист", "Размер, pt", "Парчета, pt"]),
             row(["В1", "1684 × 1190,5", "0 0 842 1190,5; 842 0 842 1190,5"]),
             row(["В2", "842 × 595", "не се брои"]), "",
             "## Сметка на проектанта", "",
             head(["Ключ", "Наименование", "Мярка", "По проектанта", "Бележка"]),
             row(["тръба: Водопровод: PE100 Ø110 SDR17", "", "", "5000", ""]), ""]
    tail_size = sum(len(line.encode()) + 1 for line in tail)

    r = 0
    stubs = []
    while body_size + tail_size < target:
        block = []
        route(block, r, "В1" if r % 2 == 0 else "В2")
        body_size += sum(len(line.encode()) + 1 for line in block)
        lines += block
        stubs.append(row([str(r + 1), "битова канализация", f"РШ {r} – СК {r}", "vik.pdf, стр. 2",
                          "PVC DN160", "6,5", "1", "мерено", "1,6", "Т2", "", "", "В1",
                          f"{r} 500; {r + 65} 500"]))
        body_size += len(stubs[-1].encode()) + 1
        r += 1
    lines += ["## Участъци без профил", "",
              head(["№", "Мрежа", "Участък", "Лист", "Тръба", "L, m", "Бр.", "Начин",
                    "Дълбочина, m", "Траншея", "Общ изкоп", "Бележка", "Ситуация", "Линия, pt"])]
    lines += stubs + [""]
    lines += tail
    # The profile pages with the routes drawn on each.
    profiles = [row(["vik.pdf", str(3 + page), "надлъжен профил", "Профили",
                     "; ".join(f"Клон {k + 1}" for k in range(r) if k % 20 == page), ""])
                for page in range(20)]
    at = lines.index("@PROFILES@")
    lines[at:at + 1] = profiles
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines).strip() + "\n")


if __name__ == "__main__":
    main()
