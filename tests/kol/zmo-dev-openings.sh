#!/usr/bin/env bash
# detect_region and find_openings through zmo-dev tool: the labelled room of
# the take-off plan and a room with a door, calibrated and not.
# usage: zmo-dev-openings.sh ZMO_DEV KOL_DRAWINGPDF
source "$(dirname "$0")/../support/cli.sh" "$1"
z() { "$Z" --data "$D/data-root" "$@"; }
text() { sed -n '/^text:$/,/^error: /p' | sed '1d;$d'; }
t() { z tool "$1" "$2" --order "$O"; }

O=$(z order create "Сграда")
"$2" takeoff-area "$D/plan.pdf"
"$2" door "$D/door.pdf"
z input attach "$O" "$D/plan.pdf" > /dev/null
z input attach "$O" "$D/door.pdf" > /dev/null
out=$(t find_openings '{"file":"door.pdf","x":100,"y":100,"width":500,"height":400}')
check "uncalibrated" "„door.pdf“, стр. 1: 1 отвора в стените (листът не е калибриран — размерите в pt)" \
  "$(text <<<"$out" | sed -n 1p)"
check "sizes in pt" "1" "$(text <<<"$out" | sed -n 2p | grep -c ': ширина 51 pt, стена 14,2 pt · ')"
t calibrate_sheet '{"file":"plan.pdf","drawing":"План","scale":"1:50"}' > /dev/null
t calibrate_sheet '{"file":"door.pdf","drawing":"Врата","scale":"1:50"}' > /dev/null

# Every zmo-dev call is a process of its own, so each success is r1 there.
out=$(t detect_region '{"sheet":"Л2","x":340,"y":250}')
check "door leaks" "true" "$(field error <<<"$out")"
check "leak hint" "1" \
  "$(text <<<"$out" | grep -c '^Контурът не е затворен .* (линии ≥ 0,5 pt; за помещение — close_openings: true)$')"

out=$(t detect_region '{"sheet":"Л1","x":240,"y":300}')
check "room" "region_id r1 · Л1 · „plan.pdf“, стр. 1 · 4 точки, залепени страни 4 от 4 · 500 × 375 cm" \
  "$(text <<<"$out" | sed -n 1p)"
points=$(text <<<"$out" | sed -n 2p)
for corner in "100 200" "383,46 200" "383,46 412,6" "100 412,6"; do
  check "corner $corner" "1" "$(grep -c "^Точки: .*$corner" <<<"$points")"
done
check "area label" "Надпис вътре: 18,50 m² — контурът 18,75 m² (+1,4 %)" "$(text <<<"$out" | sed -n 3p)"
check "room detail" "r1 · 500 × 375 cm" "$(field detail <<<"$out")"
check "no picture" "" "$(grep '^images: ' <<<"$out")"
out=$(t detect_region '{"sheet":"Л1","x":240,"y":300,"show":true}')
check "picture" "images: 1" "$(grep '^images: ' <<<"$out")"
check "picture detail" "r1 · 500 × 375 cm" "$(field detail <<<"$out")"

out=$(t detect_region '{"sheet":"Л2","x":340,"y":250,"close_openings":true}')
check "door closed" "r1 · 500 × 375 cm" "$(field detail <<<"$out")"

out=$(t find_openings '{"sheet":"Л2"}')
check "openings" "Л2 · „door.pdf“, стр. 1: 1 отвора в стените" "$(text <<<"$out" | sed -n 1p)"
check "opening" "1" "$(text <<<"$out" | sed -n 2p | grep -c '^о1 при [0-9,]* [0-9,]*: ширина 90 cm, стена 25 cm · надписи наблизо: ')"
labels=$(text <<<"$out" | sed -n 2p | sed 's/.*надписи наблизо: //' | tr ' ' '\n' | sort | paste -sd' ')
check "labels" "„220“ „260/150“ „80“" "$labels"
check "lines" "1" "$(text <<<"$out" | sed -n 3p | grep -c '^   face_a \[\[[0-9.]*,[0-9.]*\],\[[0-9.]*,[0-9.]*\]\] · face_b \[\[.*\]\] · axis \[\[.*\]\]$')"
check "openings detail" "1 отвора" "$(field detail <<<"$out")"
out=$(t find_openings '{"sheet":"Л1"}')
check "no walls" "$(printf 'Л1 · „plan.pdf“, стр. 1: 0 отвора в стените\nНяма намерени — стените може да са тънки линии (опитай min_width 0) или участъкът да е малък.')" \
  "$(text <<<"$out")"
check "no order" "Чатът не е към поръчка." "$(z tool find_openings '{}' | text)"
finish
