#!/usr/bin/env bash
# The sequence check through zmo-dev: check_sequence on the own schedule and
# on an attached MS Project file, judgements kept between runs, and the
# check's workbook as the save writes it, read by openpyxl and xmllint.
source "$(dirname "$0")/../support/cli.sh" "$1"
z() { "$Z" --data "$D/data-root" "$@"; }
text() { sed -n '2,/^error: /p' | sed '$d'; }   # the tool's text from zmo-dev's output

O=$(z order create "Проверка")
t() { z tool check_sequence "$1" --order "$O" 2>/dev/null; }
row() { # row N DESCRIPTION WORKERS DAYS START END
  printf '| %s | 1 | | | | %s | | | %s | %s | %s | %s | | | | | |\n' "$@"
}
{
  printf '# Линеен календарен график\n\n## Параметри\nСрок, кал. дни: 30\n\n## Дейности\n'
  printf '| № | Ниво | Признаци | Ресурси и механизация | Ключови специалисти | Описание | м-ка | к-во | Хора | Дни | Ден начало | Ден край | Връзки | Основание | Нвр | НКПД | Материали |\n'
  printf '|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n'
  row 1 "Вътрешни мазилки" 2 10 1 10
  row 2 "Боядисване с латекс" 2 20 5 24
  row 3 "Монтаж на ограда" 0 30 1 30
} > "$D/lkg.md"
check "no schedule" "По поръчката няма линеен график, направен в програмата — посочете прикачен график." "$(t '{}' | text)"
check "schedule" "версия 1" "$(z doc write "$O" lkg "$D/lkg.md" --expect 0 2>&1)"

out=$(t '{}')
check "head" "Проверка на графика (ptg, версия 1) — графикът на програмата (версия 1).
Източник: графикът на програмата · дейности 3 · срок 30 · открити грешки 0, внимание 2, „не е проблем“ 0" \
  "$(echo "$out" | text | head -2)"
check "kinds" "Видове работи (по наименованието): боядисване: № 2; мазилки: № 1; неразпознати: 1" \
  "$(echo "$out" | text | grep '^Видове работи')"
check "no bill" "Няма прикачена КСС — покритието по КСС не е проверено." "$(echo "$out" | text | grep '^Няма прикачена')"
check "last line" "Прегледай констатациите: за фалшивите — accept с причина; добави свои с findings. Кажи на потребителя за бутоните „Отвори проверката“ и „Запази в Excel…“." \
  "$(echo "$out" | text | tail -1)"
check "detail" "0 грешки · 2 внимание" "$(echo "$out" | field detail)"
check "ui" '{"actions":["open-ptg","save-ptg-xlsx"]}' "$(echo "$out" | field ui)"
check "checked" "1" "$(z doc read "$O" ptg 2>/dev/null | grep -cE '^Проверено: [0-9]{2}\.[0-9]{2}\.[0-9]{4} [0-9]{2}:[0-9]{2}$')"

out=$(t '{"accept":[{"no":1,"reason":"  договорено  "},{"no":7,"reason":"x"}]}')
check "bad accept" "accept 7: няма такава констатация или липсва причина." "$(echo "$out" | text | grep '^accept')"
check "accepted" "error: false" "$(echo "$out" | grep '^error: ')"
t '{}' > /dev/null
check "kept" "1" "$(z doc read "$O" ptg 2>/dev/null | grep -c '^| 1 | внимание | order | 2 | 1 | .* | не е проблем: договорено |$')"

printf '<?xml version="1.0" encoding="UTF-8"?>\n<Project xmlns="http://schemas.microsoft.com/project"><StartDate>2025-03-03T08:00:00</StartDate><Tasks><Task><UID>1</UID><ID>1</ID><Name>Вътрешни мазилки</Name><OutlineLevel>1</OutlineLevel><Start>2025-03-03T08:00:00</Start><Finish>2025-03-12T17:00:00</Finish><Duration>PT80H0M0S</Duration></Task></Tasks></Project>\n' > "$D/plan.xml"
z input attach "$O" "$D/plan.xml" > /dev/null
out=$(t '{"source":"plan.xml"}')
check "attached" "Проверка на графика (ptg, версия 3) — „plan.xml“ (MS Project XML)." "$(echo "$out" | text | head -1)"
check "attached term" "Източник: plan.xml · дейности 1 · срок — · открити грешки 0, внимание 1, „не е проблем“ 0" \
  "$(echo "$out" | text | sed -n 2p)"

# The workbook of a stored report: an open error, an accepted warning and a
# finding of the whole schedule.
O2=$(z order create "Отчет")
check "nothing to save" "Още няма проверка на графика." "$(z export "$O2" ptg xlsx "$D/out/none" 2>&1 | tail -1)"
printf '# Проверка на графика\n\n## Параметри\nИзточник: графикът на програмата\nСрок, кал. дни: 90\nДейности: 2\nПроверено: 01.04.2025 08:30\n\n## Констатации\n| № | Вид | Код | Дейност | Свързана | Констатация | Статус |\n|---|---|---|---|---|---|---|\n| 1 | грешка | link | 5 | 3 | Рано. | открита |\n| 2 | внимание | resource | 7 |  | Няма ресурс. | не е проблем: склад |\n| 3 | внимание | deadline |  |  | Краят е преди срока. | открита |\n' > "$D/ptg.md"
check "report" "версия 1" "$(z doc write "$O2" ptg "$D/ptg.md" --expect 0 2>&1)"
mkdir -p "$D/out"
check "saved" "path: $D/out/проверка.xlsx" "$(z export "$O2" ptg xlsx "$D/out/проверка" 2>/dev/null)"
check "only xlsx" "export ORDER ksa|ksc|srv|ptg xlsx|zm7 PATH" "$(z export "$O2" ptg zm7 "$D/out/x" 2>&1)"

check "openpyxl" "ok" "$(/usr/bin/python3 - "$D/out/проверка.xlsx" <<'PY'
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.active
bad = []
def expect(name, actual, wanted):
    if actual != wanted:
        bad.append(f"{name}: {actual!r} != {wanted!r}")
expect("sheets", wb.sheetnames, ["Проверка на графика"])
expect("A1", ws["A1"].font.color.rgb, "FFC00000")
expect("A2", ws["A2"].value, "ПРОВЕРКА НА ТЕХНОЛОГИЧНАТА ПОСЛЕДОВАТЕЛНОСТ НА ГРАФИКА")
expect("A3", ws["A3"].value, "Източник: графикът на програмата · срок 90 кал. дни · дейности 2 · проверено 01.04.2025 08:30")
expect("header", [c.value for c in ws[5]], ["№", "Вид", "Код", "Дейност №", "Свързана №", "Констатация", "Статус"])
expect("pane", ws.freeze_panes, "A6")
expect("open error", (ws["B6"].value, ws["B6"].font.color.rgb, ws["B6"].font.b), ("грешка", "FFC00000", True))
expect("open error text", ws["F6"].font.color, None)
expect("accepted row", {c.font.color.rgb for c in ws[7]}, {"FF7F7F7F"})
expect("accepted status", ws["G7"].value, "не е проблем: склад")
expect("open warning", ws["B8"].font.color.rgb, "FFB45309")
expect("no activity", (ws["D8"].value, ws["E8"].value), (None, None))
expect("bordered", {ws[c].border.left.style for c in ("D8", "E8")}, {"thin"})
expect("widths", [ws.column_dimensions[c].width for c in "ABCDEFG"], [5, 10, 12, 9, 9, 90, 34])
print("ok" if not bad else "\n".join(bad))
PY
)"
mkdir -p "$D/parts" && (cd "$D/parts" && unzip -q "$D/out/проверка.xlsx")
bad=0
for p in $(unzip -Z1 "$D/out/проверка.xlsx"); do xmllint --noout "$D/parts/$p" || bad=$((bad+1)); done
check "well-formed parts" "0" "$bad"
finish

# The program's own schedule of a school renovation, built by lkg_build from
# its bill and grouped by stages only: foundations, columns and the slab each
# with formwork, rebar and concrete in the order of the site, so no order
# error; then the columns' rebar moved after their concrete starts, which is
# the one error.
O3=$(z order create "Училище")
printf '%s\n' '№;Наименование;Мярка;Количество;Ед. цена' '1;Демонтаж на стара дограма;бр;24;' \
  '2;Изкоп за фундаменти;м3;85;' '3;Подложен бетон C12/15;м3;6;' '4;Кофраж за фундаменти;м2;60;' \
  '5;Армировка B500B за фундаменти;кг;1800;' '6;Бетон C25/30 за фундаменти;м3;32;' \
  '7;Хидроизолация на фундаменти;м2;70;' '8;Обратен насип с уплътняване;м3;40;' '9;Кофраж на колони;м2;45;' \
  '10;Армировка на колони;кг;900;' '11;Бетон C25/30 за колони;м3;8;' '12;Кофраж за стоманобетонна плоча;м2;180;' \
  '13;Армировка на плоча;кг;2600;' '14;Бетон C25/30 за плоча;м3;30;' '15;Тухлена зидария 25 см;м3;55;' \
  '16;Сградни ВиК инсталации;м;120;' '17;Електрически инсталации;м;400;' '18;Вътрешна варова мазилка;м2;900;' \
  '19;Гипсова шпакловка;м2;900;' '20;Циментова замазка 5 см;м2;300;' '21;Боядисване с латекс;м2;900;' \
  '22;Облицовка с фаянсови плочки;м2;80;' '23;Настилка от гранитогрес;м2;220;' \
  '24;Доставка и монтаж на PVC дограма;м2;60;' '25;Монтаж на осветителни тела;бр;40;' \
  '26;Монтаж на санитарен фаянс;бр;12;' > "$D/училище.csv"
z input attach "$O3" "$D/училище.csv" > /dev/null
z tool lkg_build '{"base_version":0,"srok":120,"start_date":"02.03.2026"}' --order "$O3" > /dev/null 2>&1
out=$(z tool check_sequence '{}' --order "$O3" 2>/dev/null)
check "own schedule clean" "0" "$(echo "$out" | text | grep -c '^[0-9]*\. \[грешка')"
check "own schedule kinds" "шпакловка: № 36" "$(echo "$out" | text | grep -o 'шпакловка: № [0-9]*')"
z doc read "$O3" lkg 2>/dev/null | sed -e '/^| 27 | .* Армировка на колони /s/| 42 | 45 | 26 |/| 47 | 50 | 26 |/' \
  -e '/^| 28 | .* Бетон C25\/30 за колони /s/| 46 | 49 | 27 |/| 46 | 49 | 26 |/' > "$D/училище-lkg.md"
check "broken" "версия 2" "$(z doc write "$O3" lkg "$D/училище-lkg.md" --expect 1 2>&1)"
out=$(z tool check_sequence '{}' --order "$O3" 2>/dev/null)
check "the one error" "1. [грешка · order] № 28 „Бетон C25/30 за колони“ (бетониране) започва на ден 46 — преди № 27 „Армировка на колони“ (армировка, ден 47): бетонира се след армировката." \
  "$(echo "$out" | text | grep '^[0-9]*\. \[грешка')"
