# Register formulas of a leva plan.
assert reg["J6"].value == "=ROUND(H6*1.95583,2)", reg["J6"].value
assert reg["J7"].value == "=H7", reg["J7"].value
assert reg["J8"].value == "=-ROUND(H8*1.95583,2)", reg["J8"].value
assert reg["J10"].value == "=ROUND(H10*0.9*1.95583,2)", reg["J10"].value
assert reg["A3"].value.startswith("Стойностите — без ДДС, в лв;")
