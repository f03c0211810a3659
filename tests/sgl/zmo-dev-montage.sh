#!/usr/bin/env bash
# The montage tools through zmo-dev and the real executor: a refused name, a
# montage written, listed, looked at close up and removed.
source "$(dirname "$0")/../support/cli.sh" "$1"
z() { "$Z" --data "$D/root" "$@" 2>/dev/null; }
text() { sed -n '2p'; }

O=$(z order create Склад)
z pdf sample text "$D/план.pdf" >/dev/null
z input attach "$O" "$D/план.pdf" >/dev/null
clip='{"title":"C","file":"план","x":50,"y":50,"width":200,"height":100,"marks":[{"kind":"frame","points":[[60,60],[120,90]],"label":"А","fill":true},{"kind":"point","points":[[100,80]],"label":"Б"}]}'

check "bad name" "name — малки латински букви, цифри и тире, до 40 знака (напр. zaustvane-klon-2)." \
  "$(z tool write_montage "{\"name\":\"Zaustvane_1\",\"title\":\"T\",\"sheets\":[{\"title\":\"Л\",\"clips\":[$clip]}]}" --order "$O" | text)"
out=$(z tool write_montage "{\"name\":\" t-1 \",\"title\":\"T\",\"sheets\":[{\"title\":\"Л\",\"clips\":[$clip]}]}" --order "$O")
check "written" "Сглобката „T“ е записана: 1 лист (A4 легнал), 1 изрезка, 2 маркировки." "$(text <<<"$out")"
check "written detail" "1 лист · 1 изрезка · 2 маркировки" "$(field detail <<<"$out")"
check "actions" '{"actions":["open-sglobka:t-1","save-sglobka-pdf:t-1"]}' "$(field ui <<<"$out")"
check "one picture" "1" "$(field images <<<"$out")"
out=$(z tool view_montage '{}' --order "$O")
check "list" "Сглобките на поръчката:" "$(text <<<"$out")"
check "list line" "- t-1 — „T“: 1 лист, 1 изрезка" "$(sed -n '3p' <<<"$out")"
check "close up" "Сглобка „T“, лист 1, изрезка 1 „C“ — отблизо." \
  "$(z tool view_montage '{"name":"t-1","clip":1}' --order "$O" | text)"
check "delete" "Сглобката „T“ е махната." "$(z tool delete_montage '{"name":"t-1"}' --order "$O" | text)"
check "none left" "Още няма сглобки — write_montage." "$(z tool view_montage '{}' --order "$O" | text)"
finish
