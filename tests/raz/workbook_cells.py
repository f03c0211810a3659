# Styles, group rows, links and the reconciliation of the mixed order.
smr, dist, mat, reg, una = (wb[n] for n in wb.sheetnames)
assert smr["A2"].value == "Разпределени разходи по СМР — Къща"
assert dist.max_column == 11 and dist["K5"].value == "Ключ / основание"
assert reg["C10"].value is None and reg["C6"].is_date
assert reg["O10"].value == "материалът е без позиции", reg["O10"].value
assert reg["E11"].value == "(фактура без редове)" and reg["H11"].value == 30 and reg["F11"].value == ""
assert reg["O11"].value == "неразпределен: офис", reg["O11"].value
assert reg["O12"].value == "БЕЗ МЯСТО" and reg["O12"].font.color.rgb.endswith("C00000")
assert reg["O12"].fill.fgColor.rgb.endswith("FCE4D6")
assert una["E7"].value == "БЕЗ МЯСТО — не е съпоставен" and una["E7"].font.color.rgb.endswith("C00000")
assert una["E7"].fill.fgColor.rgb.endswith("FCE4D6")
assert [smr.cell(r, 2).value for r in range(6, 10)] == ["Груб строеж", "Фундаменти", "Плоча", "Кофраж"], \
    [smr.cell(r, 2).value for r in range(6, 10)]
assert smr["G9"].value == 0 and smr["J9"].value == 0 and smr["K9"].value == 0
assert smr["G7"].value.startswith("='Разпределение'!H")
assert smr["B11"].value == "Материали без позиции (съпоставени, но неразпределени)"
assert wv["По СМР"]["G11"].value > 0
assert smr["B13"].value == "Всичко по фактурите (без ДДС)"
g, h = wv["По СМР"]["G13"].value, wv["По СМР"]["H13"].value
assert abs(g - h) < 0.005, (g, h)
