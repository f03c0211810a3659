#!/usr/bin/env bash
# drawing_text, drawing_lines, measure_drawing and calibrate_sheet through
# zmo-dev tool on a generated plan and a scanned sheet.
# usage: zmo-dev-drawtools.sh ZMO_DEV KOL_DRAWINGPDF
source "$(dirname "$0")/../support/cli.sh" "$1"
z() { "$Z" --data "$D/data-root" "$@"; }
text() { sed -n '/^text:$/,/^error: /p' | sed '1d;$d'; }
t() { z tool "$1" "$2" --order "$O"; }

O=$(z order create "Сграда")
"$2" takeoff "$D/plan.pdf"
"$2" scan "$D/scan.pdf"
z input attach "$O" "$D/plan.pdf" > /dev/null
z input attach "$O" "$D/scan.pdf" > /dev/null

out=$(t drawing_text '{"file":"plan.pdf","query":"re:К\\d"}')
check "marks header" "„plan.pdf“, стр. 1: 3 думи" "$(text <<<"$out" | sed -n 1p)"
check "marks" "„К1“ „к12“ „ПК3“" "$(text <<<"$out" | sed -n '2,$p' | cut -d' ' -f1 | paste -sd' ')"
check "mark line" "1" "$(text <<<"$out" | grep -c '^„К1“ x 150 y [0-9,]* ([0-9,]* × [0-9,]*)$')"
check "plain upper prefix" "„plan.pdf“, стр. 1: 0 думи" \
  "$(t drawing_text '{"file":"plan.pdf","query":"RE:К\\d"}' | text)"
out=$(t drawing_text '{"file":"plan.pdf","query":"re:("}')
check "bad pattern" "1" "$(text <<<"$out" | grep -c '^Регулярният израз е невалиден: missing closing parenthesis')"
check "bad pattern flag" "true" "$(field error <<<"$out")"
check "scan" "$(printf '„scan.pdf“, стр. 1: 0 думи\n\nСтраницата няма текстов слой — чети от картинката (view_drawing).')" \
  "$(t drawing_text '{"file":"scan.pdf"}' | text)"

out=$(t calibrate_sheet '{"file":"plan.pdf","drawing":"План","scale":"1:50"}')
check "calibrate" "$(printf 'Лист Л1 — „План“ (plan.pdf, стр. 1): 0,01763889 m/pt (1 pt = 1,764 cm), по мащаба 1:50 (без проверка по кота).\nПРОВЕРИ калибрацията по дълга кота (calibrate_sheet с check или measure_drawing).')" \
  "$(text <<<"$out")"
check "calibrate detail" "Л1 · 1:50" "$(field detail <<<"$out")"

region='"sheet":"Л1","x":90,"y":190,"width":300,"height":20'
out=$(t drawing_lines "{$region}")
check "lines header" "Л1 · „plan.pdf“, стр. 1, участък x 90…390, y 190…210: 10 линии" "$(text <<<"$out" | sed -n 1p)"
check "first line" "100 200 → 383,46 200 · L 283,46 pt (500 cm) · w 0,7" "$(text <<<"$out" | sed -n 2p)"
check "axis" "1" "$(text <<<"$out" | grep -c ' · w 0,25 · прекъсната$')"
out=$(t drawing_lines "{$region,\"min_width\":0.5}")
check "min width" "4 линии" "$(field detail <<<"$out")"
check "min width keeps 0.5" "1" "$(text <<<"$out" | grep -c ' · w 0,5$')"

out=$(t measure_drawing '{"sheet":"Л1","points":[[0,0],[100,0]]}')
check "measure" "Л1 · „plan.pdf“, стр. 1: отсечки 1,764 m; общо 1,764 m (100 pt)" "$(text <<<"$out")"
check "measure detail" "1,764 m" "$(field detail <<<"$out")"
check "measure square" "1" \
  "$(t measure_drawing '{"sheet":"Л1","points":[[0,0],[100,0],[100,100],[0,100]],"closed":true}' | text | grep -c '; площ 3,1113 m²$')"
check "measure equal points" "Нужни са поне 2 точки [[x, y], …]." \
  "$(t measure_drawing '{"sheet":"Л1","points":[[5,5],[5,5]]}' | text)"

out=$(t calibrate_sheet '{"file":"plan.pdf","drawing":"План","points":[[0,0],[600,0]],"meters":6}')
check "by points" "Л1 · 0,01 m/pt" "$(field detail <<<"$out")"
check "check within" "по мащаба 1:50; кота 6 m → 6,05 m (+0,84 %)." \
  "$(t calibrate_sheet '{"file":"plan.pdf","drawing":"План","scale":"1:50","check":{"points":[[0,0],[343,0]],"meters":6}}' | text | sed 's/.*), //')"
out=$(t calibrate_sheet '{"file":"plan.pdf","drawing":"План","scale":"1:50","check":{"points":[[0,0],[345,0]],"meters":6}}' | text)
check "check off" "ВНИМАНИЕ: котата се разминава с над 1 % — мащабът е грешен или котата е в други единици. Калибрирай по котата (points + meters)." \
  "$(sed -n 2p <<<"$out")"
check "too close" "Точките са твърде близо (4 pt) — вземи дълга кота." \
  "$(t calibrate_sheet '{"file":"plan.pdf","drawing":"План","points":[[0,0],[4,0]],"meters":1}' | text)"
check "architecture" "А1 · 1:100" \
  "$(t calibrate_sheet '{"file":"plan.pdf","drawing":"Разпределение","scale":"1:100","part":"arhitektura"}' | field detail)"
check "separate" "Л2 · 1:10" \
  "$(t calibrate_sheet '{"file":"plan.pdf","drawing":"Детайл","scale":"1:10","separate":true}' | field detail)"
check "no order" "Чатът не е към поръчка." "$(z tool measure_drawing '{"points":[[0,0],[1,1]]}' | text)"
finish
