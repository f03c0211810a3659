#!/usr/bin/env bash
# The engineering estimate through zmo-dev: the scope with its verified
# quote, the positions over a bill priced from the client's bill of
# quantities (refused, then replaced with consent), the check with its save
# buttons, and the estimate's workbook as the save of the priced bill writes it.
source "$(dirname "$0")/../support/cli.sh" "$1"
z() { "$Z" --data "$D/data-root" "$@"; }
text() { sed -n '2,/^error: /p' | sed '$d'; }   # the tool's text from zmo-dev's output

O=$(z order create "Покрив")
printf 'Проектиране на покрива.\nРемонт на покрива.\nПодмяна на улуци.\nОбектът е в центъра.\n' > "$D/zadanie.txt"
printf 'Прогнозната стойност е 950,50 лв. без ДДС\n' > "$D/dokumentacia.txt"
printf '№;Наименование;Мярка;Количество;Ед. цена\n1;Разваляне на настилка;м2;120;8,50\n' > "$D/КСС.csv"
for f in zadanie.txt dokumentacia.txt КСС.csv; do z input attach "$O" "$D/$f" > /dev/null; done
t() { z tool "$1" "$2" --order "$O" 2>/dev/null; }
t engineering_spec '{"file":"zadanie.txt"}' > /dev/null
t classify_spec_points '{"points":[{"ids":"Т4","kind":"без работа"}]}' > /dev/null

check "no estimate yet" "Още няма инженерингова сметка — започни с engineering_spec." "$(z tool check_engineering '{}' --order "$(z order create Празна)" 2>/dev/null | text)"

# The scope.
check "bad value" "Нищо не е записано:
- Прогнозната стойност не е положително число." "$(t set_engineering_scope '{"estimated_value":"-5"}' | text)"
check "nothing written" "ing	версия 2	" "$(z doc list "$O" | grep '^ing')"
out=$(t set_engineering_scope '{"estimated_value":"950,50","estimated_quote":"Прогнозната стойност е 950,50 лв."}')
check "value" "прогнозна стойност 950,50 €" "$(echo "$out" | field detail)"
check "quoted file" "1" "$(z doc read "$O" ing 2>/dev/null | grep -c 'dokumentacia.txt')"
long=$(printf 'ж%.0s' $(seq 150))
check "long quote" "Нищо не е записано:
- Цитатът „$(printf 'ж%.0s' $(seq 120))“ го няма в прикачените файлове — копирай го дословно." \
  "$(t set_engineering_scope "{\"estimated_quote\":\"$long\"}" | text)"
t set_engineering_scope '{"limits":[{"group":"Дейност 2 > Строителство","max":"950,50","quote":"Прогнозната стойност е 950,50 лв."}]}' > /dev/null
check "limit group" "1" "$(z doc read "$O" ing 2>/dev/null | grep -c 'Дейност 2 › Строителство')"

# The bill priced from the client's bill of quantities, then the positions.
t price_kss '{"base_version":0,"estimates":[{"id":"1","estimate":8.5}]}' > /dev/null
item='{"id":"2.1","group":"СМР > Покрив","name":"Ремонт на покрива","type":"смр","unit":"м2","qty":40,"price":12.345,"price_basis":"труд и материали","qty_basis":"т. 2","basis":"Т2","note":"ремонт на съществуващото"}'
check "other bill" "По поръчката вече има остойностена КСС (КСС.csv). Питай потребителя дали да се замени; после replace_priced: true." \
  "$(t set_engineering_items "{\"items\":[$item]}" | text)"
check "on a point without work" "Нищо не е записано:
- [3.1] е „пряко“, а Т4 е „без работа“ — прекласифицирай точката или запиши позицията като тълкуване." \
  "$(t set_engineering_items '{"replace_priced":true,"items":[{"id":"3.1","group":"СМР","name":"Улуци","type":"смр","unit":"м","qty":10,"price":5,"price_basis":"монтаж","qty_basis":"т. 3","basis":"Т4"}]}' | text)"
check "unknown deletion" "Нищо не е записано:
- няма позиция 9.9" "$(t set_engineering_items '{"replace_priced":true,"delete":["9.9"]}' | text)"
out=$(t set_engineering_items "{\"replace_priced\":true,\"items\":[$item,{\"id\":\"1.1\",\"group\":\"Проектиране\",\"name\":\"Проект на покрива\",\"type\":\"проектиране\",\"unit\":\"бр.\",\"qty\":1,\"price\":300,\"price_basis\":\"всички части\",\"qty_basis\":\"т. 1\",\"basis\":\"Т1\"}]}")
check "written" "Записани 2 позиции. Точки: 4 — неразгледани 1, работа 2 (без позиция и без причина 0), без работа 1. Общо без ДДС: 794,00 € (83,5 % от прогнозната)." "$(echo "$out" | text)"
check "items detail" "2 позиции · 794,00 € без ДДС" "$(echo "$out" | field detail)"
check "rounded price" "1" "$(z doc read "$O" ksc 2>/dev/null | grep -c '| 12,35 |')"
check "only the rate stays" "0" "$(z doc read "$O" ksc 2>/dev/null | grep -c 'КСС.csv')"

# The check: Т3 still not reviewed is an error; reviewed, none.
out=$(t check_engineering '{}')
check "check with errors" "error: false" "$(echo "$out" | grep '^error: ')"
check "one action" '"actions":["open-ksc"]' "$(echo "$out" | field ui | grep -o '"actions":\[[^]]*\]')"
t classify_spec_points '{"points":[{"ids":"Т3","kind":"работа","note":"в ремонта на покрива"}]}' > /dev/null
t set_engineering_scope '{"tests":"в единичните цени","limits":[]}' > /dev/null
out=$(t check_engineering '{}')
check "no errors" "1" "$(echo "$out" | text | grep -c '^Без грешки. ')"
check "three actions" '"actions":["open-ksc","save-ing-xlsx","save-ksc-zm7"]' "$(echo "$out" | field ui | grep -o '"actions":\[[^]]*\]')"
check "vat tile" "1" "$(echo "$out" | field ui | grep -c 'Крайна сума с ДДС (20%)')"

# The save of the marked priced bill writes the estimate's workbook.
t set_engineering_items '{"items":[{"id":"2.2","group":"СМР › Покрив","name":"Подмяна на улуци","type":"смр","unit":"м","qty":12,"price":8,"price_basis":"монтаж","qty_basis":"оглед","basis":"Т3","nature":"тълкуване","note":"обичайно с ремонта"}]}' > /dev/null
mkdir -p "$D/out"
check "export" "path: $D/out/ing.xlsx" "$(z export "$O" ksc xlsx "$D/out/ing" 2>/dev/null | head -1)"
mkdir -p "$D/parts" && (cd "$D/parts" && unzip -q "$D/out/ing.xlsx")
bad=0
for part in $(cd "$D/parts" && find . -name '*.xml' -o -name '*.rels'); do
  xmllint --noout "$D/parts/$part" 2>/dev/null || { echo "not well-formed: $part"; bad=1; }
done
check "xmllint" "0" "$bad"
check "openpyxl" "ok" "$(/usr/bin/python3 - "$D/out/ing.xlsx" <<'PY'
import sys, openpyxl
f = openpyxl.load_workbook(sys.argv[1])
v = openpyxl.load_workbook(sys.argv[1], data_only=True)
bad = []
def expect(name, actual, wanted):
    if actual != wanted:
        bad.append(f"{name}: {actual!r} != {wanted!r}")
expect("sheets", f.sheetnames, ["Проектосметка", "Допускания", "Покритие на заданието"])
ws, wv = f["Проектосметка"], v["Проектосметка"]
expect("notice", ws["A1"].value.startswith("ВНИМАНИЕ"), True)
expect("title", ws["A2"].value, "ПРОЕКТОСМЕТКА — ИНЖЕНЕРИНГ")
expect("object", ws["A3"].value, "Покрив")
expect("pane", ws.freeze_panes, "B6")
for ref, formula, cached in [("F6", "=SUBTOTAL(9,F7:F7)", 300), ("F7", "=ROUND(D7*E7,2)", 300),
                             ("F8", "=SUBTOTAL(9,F9:F11)", 590), ("F9", "=SUBTOTAL(9,F10:F11)", 590),
                             ("F13", "=SUBTOTAL(9,F6:F11)", 890), ("F14", "=ROUND(F13*E14,2)", 178),
                             ("F15", "=F13+F14", 1068), ("F18", "=F13/F17", 890 / 950.5),
                             ("F19", "=F17-F13", 60.5)]:
    expect(ref, ws[ref].value, formula)
    expect(ref + " cached", round(wv[ref].value, 6), round(cached, 6))
expect("B9", ws["B9"].value, "   Покрив")
expect("B13", ws["B13"].value, "Общо без ДДС")
expect("E14", (ws["E14"].value, ws["E14"].number_format), (0.2, "0%"))
expect("input colour", ws["D10"].font.color.rgb, "FF0000FF")
expect("interpretation", ws["G11"].fill.fgColor.rgb, "FFFFF2CC")
expect("interpretation text", ws["G11"].value.startswith("тълкуване"), True)
expect("direct", ws["G10"].fill.fill_type, None)
expect("coverage header", [c.value for c in f["Покритие на заданието"][2]],
       ["Т", "Точка", "Текст на заданието", "Вид", "Позиции", "Причина / бележка"])
print("; ".join(bad) if bad else "ok")
PY
)"
finish
