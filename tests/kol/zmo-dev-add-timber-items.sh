#!/usr/bin/env bash
# add_timber_items through zmo-dev: the refused entries, a member by its
# label, a series over the field, the count with its basis and the support.
# usage: zmo-dev-add-timber-items.sh ZMO_DEV KOL_DRAWINGPDF
source "$(dirname "$0")/../support/cli.sh" "$1"
source "$(dirname "$0")/markuporder.sh" "$2"
add() { t add_timber_items "{\"items\":[$1]}"; }
plate() { printf '{"group":"roof","type":"Мауерлат 14/14","level":"покрив","sheet":"Д1","method":"member","section":"14/14","points":[[100,100],[400,100]],"snap":false%s}' "${1:+,$1}"; }
rafters() { printf '{"group":"roof","type":"Ребра 6/16","level":"покрив","sheet":"Д1","method":"series","section":"6/16","step":0.5,"points":%s,"snap":false%s}' "$1" "${2:+,$2}"; }
FIELD='[[100,100],[1000,100],[1000,400],[100,400]]'
scope="Обхватът не е описан (set_timber_scope): кои листове от комплекта са прикачени (щампата: „лист N/M“), какво се вижда, но не е мерено (липсващ план, друг материал) и допусканията."

while IFS='#' read -r name item expected; do
  check "$name" "Нищо не е записано:
- $expected" "$(add "$item" | text)"
done <<ROWS
another part's sheet#$(plate '"sheet":"А1"' | sed 's/"sheet":"Д1",//')#1 (Мауерлат 14/14): „А1“ е лист на друга част — калибрирай страницата с calibrate_sheet и part „darvo“ (листове Д1…)
structural sheet#$(plate | sed 's/"Д1"/"Л1"/')#1 (Мауерлат 14/14): „Л1“ е лист на друга част — калибрирай страницата с calibrate_sheet и part „darvo“ (листове Д1…)
no such sheet#$(plate | sed 's/"Д1"/"Д7"/')#1 (Мауерлат 14/14): няма лист „Д7“ (calibrate_sheet с part „darvo“)
latin letter#$(plate | sed 's/"Д1"/"D1"/')#1 (Мауерлат 14/14): няма лист „D1“ (calibrate_sheet с part „darvo“)
section in mm#$(plate | sed 's#"section":"14/14"#"section":"12 mm"#')#1 (Мауерлат 14/14): сечението „12 mm“ не се чете — в cm: „8/14“ (b/h), обшивка — „2,5“
no geometry#$(plate | sed 's/,"points":\[\[100,100\],\[400,100\]\]//')#1 (Мауерлат 14/14): липсва геометрия (points или region_id)
unknown region#$(rafters '[[1,1]]' '"region_id":"r3","support":[[100,100],[1000,100]]' | sed 's/"points":\[\[1,1\]\],//')#1 (Ребра 6/16): Няма област „r3“ (областите от detect_region важат до рестарт на програмата).
support on a member#$(plate '"support":[[100,100],[400,100]]')#1 (Мауерлат 14/14): support — само за series и board (полето или обшивката)
support of one point#$(rafters "$FIELD" '"support":[[100,100]]')#1 (Ребра 6/16): support — две различни точки по опората
support of equal points#$(rafters "$FIELD" '"support":[[100,100],[100,100]]')#1 (Ребра 6/16): support — две различни точки по опората
support of three points#$(rafters "$FIELD" '"support":[[100,100],[500,100],[1000,100]]')#1 (Ребра 6/16): support — две различни точки по опората
support of triples#$(rafters "$FIELD" '"support":[[100,100,0],[1000,100,0]]')#1 (Ребра 6/16): support — две точки [[x, y], [x, y]]
ROWS
check "two bad entries" $'Нищо не е записано:\n- 1 (Мауерлат 14/14): няма лист „Д7“ (calibrate_sheet с part „darvo“)\n- 3 (x): сечението „?“ не се чете — в cm: „8/14“ (b/h), обшивка — „2,5“' \
  "$(add "$(plate | sed 's/"Д1"/"Д7"/'),$(plate),$(plate | sed 's#"section":"14/14"#"section":"?"#; s/"Мауерлат 14\/14"/"x"/')" | text)"
check "nothing written" "версия 1" "$(version kold)"

out=$(add "$(plate '"label_length_cm":305')")
check "member by its label" "Записани 1:
- № 1 Мауерлат 14/14 (покрив, Д1; греда, 14×14 cm): 3,05 m · 0,06 m³ (по надписа L=305; начертано 3 m)
ВНИМАНИЕ:
- $scope" "$(text <<<"$out")"
check "member detail" "+1 · общо 1" "$(field detail <<<"$out")"

out=$(add "$(rafters "$FIELD" '"direction":"across"')")
check "series" "- № 2 Ребра 6/16 (покрив, Д1; през стъпка, 6×16 cm, през 0,5 m перпендикулярно): 19 бр. · 57 m · 0,547 m³; поле 27 m²" \
  "$(text <<<"$out" | sed -n 2p)"
# The support beside the left side turns the field to start there: the
# members run across it.
out=$(add "$(rafters "$FIELD" '"support":[[95,150],[95,350]]' | sed 's/Ребра 6/Летви 6/')")
check "turned series" "- № 3 Летви 6/16 (покрив, Д1; през стъпка, 6×16 cm, през 0,5 m перпендикулярно): 7 бр. · 63 m · 0,605 m³; поле 27 m²" "$(text <<<"$out" | sed -n 2p)"
check "turned stored" "1" "$(book kold | grep -c '^| 3 | .* | 100 400; 100 100; 1000 100; 1000 400 |')"

out=$(add "$(plate '"count":3,"count_basis":"same_place","count_note":"надпис 3x14/14"'),$(plate '"count":1,"count_basis":"same_place","count_note":"надпис"')")
check "count 3 keeps its basis" "- № 4 Мауерлат 14/14 (покрив, Д1; греда, 14×14 cm, 3 бр. на едно място (надпис 3x14/14)): 3 × 3 m · 0,059 m³ = 9 m · 0,176 m³" \
  "$(text <<<"$out" | sed -n 2p)"
check "count 1 drops them" "- № 5 Мауерлат 14/14 (покрив, Д1; греда, 14×14 cm): 3 m · 0,059 m³" "$(text <<<"$out" | sed -n 3p)"
check "count 1 stored bare" "0" "$(book kold | grep '^| 5 |' | grep -c 'надпис')"

many=$(printf "$(plate),%.0s" $(seq 501))
check "too many entries" "Твърде много записи наведнъж (най-много 500) — раздели ги на няколко извиквания." \
  "$(add "${many%,}" | text)"
check "no order" "Чатът не е към поръчка." "$(z tool add_timber_items "{\"items\":[$(plate)]}" | text)"
finish
