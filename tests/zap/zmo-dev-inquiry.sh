#!/usr/bin/env bash
# write_inquiry through zmo-dev on an order with a bill of two parts and a
# contract: the refusals, the report, replacing, the refusal once a drawing is
# attached, and the inquiry saved as its Word letter (with the notice, read by
# python-docx) and as its offer form.
source "$(dirname "$0")/../support/cli.sh" "$1"
z() { "$Z" --data "$D/data-root" "$@"; }
text() { sed -n '/^text:$/,/^error:/p' | sed '1d;$d'; }

O=$(z order create "Училище")
printf '№;Наименование;Мярка;Количество\nКСС № 2;Покрив;;\n1;Битумна мембрана;м2;540\n2;Грунд;кг;120\n3;Обшивка на борда;м;64\nКСС № 3;Фасада;;\n1;Топлоизолация;м2;800\n2;Мазилка;м2;800\n' > "$D/КСС.csv"
/usr/bin/python3 -c '
import sys, docx
d = docx.Document()
d.add_paragraph("Чл. 12. Подизпълнителят поддържа чистотата на строителната площадка всеки ден.")
d.save(sys.argv[1])' "$D/dogovor.docx"
z input attach "$O" "$D/КСС.csv" > /dev/null
z input attach "$O" "$D/dogovor.docx" > /dev/null

# The inquiry: a 60-character scope, the roof's positions, one obligation.
V() {
  printf '{"ime":"%s","predmet":"Хидроизолация на покрив","obhvat":"Хидроизолация на плоския покрив с мембрана, без обшивките.","pozicii":%s,"zadalzhenia":[{"tekst":"%s","osnovanie":"Договор, чл. 12","fayl":"dogovor.docx","citat":"%s"}]}' \
    "${1:-pokriv}" "${2:-[\"2.1-2.3\"]}" "${3:-Подизпълнителят поддържа площадката чиста всеки ден.}" \
    "${4:-поддържа чистотата на строителната площадка}"
}
run() { z tool write_inquiry "$1" --order "$O" 2>&1 | text; }

check "name" "Името е с малки латински букви, цифри и тирета, до 40 знака: stb-konstrukcia." "$(run "$(V -pokriv)")"
check "every position" "Запитването не е записано:
- „Всички“: запитването е за една част от обекта — посочи позициите или групите ѝ" "$(run "$(V pokriv '["Всички"]')")"
check "all five rows" "Запитването не е записано:
- избрани са всички позиции на КСС — запитването е за една част от обекта, не за целия" \
  "$(run "$(V pokriv '["Покрив","Фасада"]')")"
check "no such position" "Запитването не е записано:
- „9.9“: няма такава позиция или група в КСС — номерата са от kss_positions" "$(run "$(V pokriv '["9.9"]')")"
check "quote" "Запитването не е записано:
- З-01: цитатът не е в „dogovor.docx“ — препиши откъса дословно от файла (read_input)" \
  "$(run "$(V pokriv '["2.1-2.3"]' 'Почиства.' 'поддържа реда в склада всеки ден')")"
check "field line" "Запитването не е записано:
- З-01: ред в текста започва като поле или заглавие — преформулирай го" \
  "$(run "$(V pokriv '["2.1-2.3"]' 'Почиства.\nЦитат: x')")"
check "advance" "Запитването не е записано:
- З-01: търговско условие (плащане, аванс, неустойка, удръжка, гаранция за изпълнение, цена) — в запитването не се пише" \
  "$(run "$(V pokriv '["2.1-2.3"]' 'аванс 30 %')")"
check "nothing written" "" "$(z doc list "$O" | cut -f1 | grep zapitvane)"

out=$(z tool write_inquiry "$(V)" --order "$O" 2>&1)
check "written" "Запитването „Хидроизолация на покрив“ е записано: 3 позиции (КСС.csv), 1 задължения, 0 технически изисквания, 0 фигури, 0 чертежа в списъка." \
  "$(printf '%s\n' "$out" | text | head -1)"
check "detail" "3 позиции · 1 задължения · 0 фигури" "$(printf '%s\n' "$out" | field detail)"
check "actions" '{"actions":["open-zapitvane:pokriv","save-zapitvane-docx:pokriv","save-zapitvane-xlsx:pokriv"]}' \
  "$(printf '%s\n' "$out" | field ui)"
check "replaced" "Запитването „Хидроизолация на покрив“ е заменено: 3 позиции (КСС.csv), 1 задължения, 0 технически изисквания, 0 фигури, 0 чертежа в списъка." \
  "$(run "$(V)" | head -1)"

mkdir -p "$D/out"
check "docx" "path: $D/out/pokriv.docx
note: 0 фигури" "$(z export "$O" zapitvane/pokriv docx "$D/out/pokriv" 2>&1)"
check "python-docx" "ВНИМАНИЕ: Съдържанието е генерирано с изкуствен интелект (ZM Office) и следва да бъде прегледано от специалист.
Предмет и обхват на запитването|Количества|Задължения на подизпълнителя|Подаване на офертата" \
  "$(/usr/bin/python3 -c '
import sys, docx
d = docx.Document(sys.argv[1])
print(d.paragraphs[0].text)
print("|".join(p.text for p in d.paragraphs if p.style.name == "Heading 1"))' "$D/out/pokriv.docx" 2>&1)"
check "xlsx" "path: $D/out/pokriv.xlsx" "$(z export "$O" zapitvane/pokriv xlsx "$D/out/pokriv.xlsx" 2>&1)"
check "no such inquiry" "Няма такова запитване." "$(z export "$O" zapitvane/nyama docx "$D/out/nyama" 2>&1)"
check "format" "„zapitvane/pokriv“ се записва като docx (запитването) или xlsx (бланката за оферта) — дай format." \
  "$(z export "$O" zapitvane/pokriv pdf "$D/out/x" 2>&1 | head -1)"
check "nothing else saved" "pokriv.docx pokriv.xlsx" "$(ls "$D/out" | tr '\n' ' ' | sed 's/ $//')"

# A drawing attached: an inquiry without figures is refused.
z pdf sample text "$D/plan.pdf" > /dev/null 2>&1
z input attach "$O" "$D/plan.pdf" > /dev/null
check "figures asked for" "Запитването не е записано:
- липсват детайлите и схемите (figuri) — те са най-важната част на запитването: намери чертежите на тази част (list_drawings, view_drawing), изрежи детайлите и особените места с маркировки (write_montage) или начертай схема (write_drawing) и ги посочи тук" \
  "$(run "$(V other)")"
finish
