#!/usr/bin/env bash
# view_vik_plan, place_vik_route and write_vik_sections through zmo-dev tool
# on a drawn plan sheet and a scanned one, the book written with doc write.
# usage: zmo-dev-vikplan.sh ZMO_DEV VIK_PLANFILES
source "$(dirname "$0")/../support/cli.sh" "$1"
z() { "$Z" --data "$D/data-root" "$@"; }
text() { sed -n '/^text:$/,/^error: /p' | sed '1d;$d'; }
t() { z tool "$1" "$2" --order "$O"; }

O=$(z order create "Площадка")
"$2" plan "$D/plan.pdf"
"$2" scan "$D/scan.pdf"
"$2" book "$D/vik.md"
z input attach "$O" "$D/plan.pdf" > /dev/null
z input attach "$O" "$D/scan.pdf" > /dev/null
check "book written" "версия 1" "$(z doc write "$O" vik "$D/vik.md" --expect 0)"

out=$(t view_vik_plan '{"sheet":"В7"}')
check "no such sheet" "Няма лист „В7“ (листовете: В1 — „Ситуация — водопровод“; В2 — „Скан“)." "$(text <<<"$out")"
check "no such sheet flag" "true" "$(field error <<<"$out")"
out=$(t view_vik_plan '{"sheet":"В1"}')
check "view" "Лист В1 „Ситуация — водопровод“ (2384 × 1684 pt): 0 участъка, 0 съоръжения в точките, 0 места на броеното. Цветовете: водопровод — #1f6fd0; битова канализация — #c2571a; дъждовна канализация — #1e9e4a; дренаж — #12908e; напорен тласкател — #7a4dd8." \
  "$(text <<<"$out" | sed -n 1p)"
check "view unseen" "Лист В1 още не е преглеждан парче по парче (mark_vik_items)." "$(text <<<"$out" | sed -n 2p)"
check "view detail" "В1 · 0 участъка" "$(field detail <<<"$out")"
check "not placed" "Трасе „Клон 4“ още не е върху лист В1 — place_vik_route." \
  "$(t view_vik_plan '{"sheet":"В1","route":"Клон 4"}' | text)"
check "scan note" "1" \
  "$(t view_vik_plan '{"sheet":"В2"}' | text | grep -c 'още не е преглеждан парче по парче (mark_vik_items). · сканиран лист (2,00 px/pt): тази картинка е 1,26 px/pt — намалена 1,6 пъти')"

out=$(t place_vik_route '{"route":"Клон 4","sheet":"В1","axis":[[200,300],[500,300]],"snap":false}')
check "placed" "Трасе „Клон 4“ (водопровод) е върху лист В1 „Ситуация — водопровод“." "$(text <<<"$out" | sed -n 1p)"
check "placed points" "$(printf -- '- A — (200; 300) по километража\n- B — (300; 300) по километража\n- C — (500; 300) по километража')" \
  "$(text <<<"$out" | sed -n 4,6p)"
check "placed detail" "В1 · 3 точки · 2 предупреждения" "$(field detail <<<"$out")"
check "range" "from_km и to_km са километражът на две точки от профила на „Клон 4“ (първо по-малкият): A — 0; B — 30; C — 90. Ако трасето сменя листа между две точки — добави точка на границата в профила (write_vik_route) и тогава го посочи." \
  "$(t place_vik_route '{"route":"Клон 4","sheet":"В1","from_km":30.5,"axis":[[200,300],[500,300]]}' | text)"
check "outside" "Точка (2390; 300) е извън листа (2384 × 1684 pt) — координатите са в pt от линийките на view_drawing." \
  "$(t place_vik_route '{"route":"Клон 4","sheet":"В1","axis":[[200,300],[2390,300]]}' | text)"
check "view placed" "В1 · 2 участъка" "$(t view_vik_plan '{"sheet":"В1","route":"Клон 4"}' | field detail)"

out=$(t write_vik_sections '{"sections":[{"net":"bitova","name":"ДШ 2 → РШ 7","file":"plan.pdf","pipe":"PVC Ø160","how":"label","length_m":4.5,"count":2}]}')
check "sections" "Участъците без профил са 1, общо 9 m." "$(text <<<"$out" | sed -n 1p)"
check "sections detail" "1 участъка · 9 m" "$(field detail <<<"$out")"
check "sections delete" "Няма участък без профил № 9." "$(t write_vik_sections '{"delete":[9]}' | text)"
check "sections version" "версия 3" "$(z doc read "$O" vik 2>&1 >/dev/null)"
finish
