#!/usr/bin/python3
# Writes the Word files of the library tests into the folder given:
# two proposals of well over 5 000 letters with Heading 1/2 sections and a
# picture, and a short letter.
import base64
import io
import sys
from pathlib import Path

from docx import Document
from docx.shared import Cm

PNG = base64.b64decode(
    'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==')

SENTENCE = ('Изпълнителят организира работите на обекта последователно и осигурява '
            'необходимите материали, механизация и квалифициран персонал за всеки етап. ')


def proposal(path, chapters):
    doc = Document()
    doc.add_paragraph('Техническо предложение')
    for title, sections in chapters:
        doc.add_heading(title, level=1)
        for heading, text, repeat in sections:
            doc.add_heading(heading, level=2)
            for _ in range(repeat):
                doc.add_paragraph(text + SENTENCE * 3)
        doc.add_picture(io.BytesIO(PNG), width=Cm(2))
        doc.add_paragraph('Фигура 1. Схема на площадката')
    doc.save(path)


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    proposal(out / 'a-училище.docx', [
        ('Организация на изпълнението', [
            ('Мерки за опазване на околната среда', 'Отпадъците се извозват, околната среда се пази. ', 8),
            ('Рискове при изпълнението', 'Всеки риск има вероятност и въздействие. ', 8),
        ]),
        ('Технология на изпълнение', [
            ('Бетонови работи', 'Кофражът и бетонът се полагат по проект. ', 8),
        ]),
        ('Контрол на качеството', [
            ('Входящ контрол', 'Входящ контрол на материалите и контрол на качеството. ', 6),
        ]),
    ])
    proposal(out / 'b-улица.docx', [
        ('Пътни работи', [
            ('Полагане на асфалт', 'Асфалтът се полага върху пътна основа с бордюр. ', 10),
            ('Тротоари', 'Тротоарът се настила с плочи. ', 8),
        ]),
        ('Безопасност', [
            ('ЗБУТ', 'Инструктаж по ЗБУТ и лични предпазни средства. ', 6),
        ]),
        ('Срокове', [
            ('Линеен график', 'Линейният график следва етапите. ', 6),
        ]),
    ])
    letter = Document()
    letter.add_paragraph('Уважаеми господа, изпращаме ви офертата си.')
    letter.save(out / 'c-писмо.docx')


main()
