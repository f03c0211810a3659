# Register formulas of a euro plan.
assert reg["J6"].value == "=H6", reg["J6"].value
assert reg["J7"].value == "=ROUND(H7/1.95583,2)", reg["J7"].value
assert reg["J8"].value == "=-H8" and reg["N8"].value == "=-G8*M8", (reg["J8"].value, reg["N8"].value)
assert reg["J9"].value == "=-ROUND(H9/1.95583,2)", reg["J9"].value
assert reg["J10"].value == "=ROUND(H10*0.9,2)", reg["J10"].value
