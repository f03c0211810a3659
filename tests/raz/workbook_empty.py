# The empty distribution: five sheets, their frames and the "0" sums.
assert wb.sheetnames == ["По СМР", "Разпределение", "Материали", "Регистър", "Неразпределени"], wb.sheetnames
smr, dist, mat, reg, una = (wb[n] for n in wb.sheetnames)
assert smr["A2"].value == "Разпределени разходи по СМР", smr["A2"].value
assert smr["A3"].value.endswith("подробно — „Разпределение“."), smr["A3"].value
assert reg["A3"].value.startswith("Стойностите — без ДДС, в €;"), reg["A3"].value
for ws, title, last in ((dist, "Разпределение на материалите по позициите на КСС", "Ключ / основание"),
                        (mat, "Материалите — фактурирано срещу заложено", "Източник"),
                        (reg, "Редовете на фактурите и мястото им", "Място"),
                        (una, "Неразпределени редове", "Причина")):
    assert ws["A2"].value == title, ws["A2"].value
    assert ws.cell(5, ws.max_column).value == last, (ws.title, ws.max_column)
    assert ws.freeze_panes == "A6", ws.freeze_panes
assert dist.max_column == 9 and dist["I5"].value == "Ключ / основание"
assert dist.cell(6, 1).value is None and dist.cell(6, 2).value is None
assert smr.max_column == 9 and smr["I5"].value == "Дял от стойността"
assert mat.max_column == 16
for ws, ref in ((reg, "J6"), (mat, "G6"), (mat, "K6"), (mat, "M6"), (una, "D6"), (smr, "F6"), (smr, "G6")):
    assert ws[ref].value == "=0", (ws.title, ref, ws[ref].value)
    assert wv[ws.title][ref].value == 0, (ws.title, ref)
assert smr["B6"].value == "Общо по позициите на КСС"
assert smr["G7"].value.startswith("=SUMIFS(")
assert smr["G8"].value == "='Неразпределени'!D6", smr["G8"].value
assert smr["G9"].value == "=SUM(G6:G8)", smr["G9"].value
assert smr["H9"].value == "='Регистър'!J6", smr["H9"].value
