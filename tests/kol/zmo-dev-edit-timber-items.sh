#!/usr/bin/env bash
# edit_timber_items through zmo-dev: the refused changes, the openings, a
# move to another sheet, the count's basis and a book that holds a check
# error.
# usage: zmo-dev-edit-timber-items.sh ZMO_DEV KOL_DRAWINGPDF
source "$(dirname "$0")/../support/cli.sh" "$1"
source "$(dirname "$0")/markuporder.sh" "$2"
edit() { t edit_timber_items "{\"changes\":[$1]}"; }
row() { book kold | grep "^| $1 |"; }

t add_timber_items '{"items":[{"group":"roof","type":"Мауерлат 14/14","level":"покрив","sheet":"Д1","method":"member","section":"14/14","points":[[100,100],[400,100]],"snap":false,"count":2,"count_basis":"same_place","count_note":"надпис 2x14/14"},{"group":"roofing","type":"Дъсчена обшивка 2,5 см","level":"покрив","sheet":"Д1","method":"board","section":"2,5","points":[[100,100],[1000,100],[1000,400],[100,400]],"holes":[[[200,200],[300,200],[300,300],[200,300]]],"snap":false}]}' > /dev/null
check "added" "версия 2" "$(version kold)"

while IFS='#' read -r name change expected; do
  check "$name" "Нищо не е записано:
- $expected" "$(edit "$change" | text | head -n 2)"
done <<'ROWS'
no such number#{"no":9,"set":{"level":"таван"}}#Няма маркировка № 9.
another part's sheet#{"no":1,"set":{"sheet":"а1"}}#№ 1: „а1“ е лист на друга част — калибрирай страницата с calibrate_sheet и part „darvo“ (листове Д1…)
section#{"no":1,"set":{"section":"широко"}}#№ 1: сечението „широко“ не се чете — в cm: „8/14“ (b/h), обшивка — „2,5“
support on a member#{"no":1,"set":{"support":[[100,100],[400,100]]}}#№ 1: support — само за series и board (полето или обшивката)
good and bad#{"no":1,"set":{"level":"таван"}},{"no":9,"set":{}}#Няма маркировка № 9.
ROWS
check "nothing written" "версия 2" "$(version kold)"

out=$(edit '{"no":2,"set":{"holes":[]}}')
check "openings removed" "- № 2 Дъсчена обшивка 2,5 см (покрив, Д1; обшивка, δ 2,5 cm): 27 m² · 0,675 m³" "$(text <<<"$out" | sed -n 2p | sed 's/ (.*m) *$//')"
check "none stored" "1" "$(row 2 | grep -c '100 100; 1000 100; 1000 400; 100 400 |  |$')"
out=$(edit '{"no":1,"set":{"sheet":"д2"}}')
check "moved to Д2" "- № 1 Мауерлат 14/14 (покрив, Д2; греда, 14×14 cm, 2 бр. на едно място (надпис 2x14/14)): 2 × 6 m · 0,118 m³ = 12 m · 0,235 m³" "$(text <<<"$out" | sed -n 2p)"
check "same coordinates" "1" "$(row 1 | grep -c '| Д2 | .* | 100 100; 400 100 |')"
out=$(edit '{"no":1,"set":{"count":1}}')
check "count 1 drops the basis" "- № 1 Мауерлат 14/14 (покрив, Д2; греда, 14×14 cm): 6 m · 0,118 m³" "$(text <<<"$out" | sed -n 2p)"
check "and the note" "0" "$(row 1 | grep -c 'надпис')"
out=$(edit '{"no":1,"set":{"element":"ос А"}},{"no":1,"set":{"sheet":"Д1"}}')
check "one number twice" $'Променени 2:\n- № 1 Мауерлат 14/14 (ос А, покрив, Д1; греда, 14×14 cm): 3 m · 0,059 m³\n- № 1 Мауерлат 14/14 (ос А, покрив, Д1; греда, 14×14 cm): 3 m · 0,059 m³' \
  "$(text <<<"$out" | head -n 3)"
v=$(version kold)
check "empty set" "Променени 1:" "$(edit '{"no":1,"set":{}}' | text | head -n 1)"
check "empty set writes no version" "$v" "$(version kold)"

# A count of 2 without its basis, laid by hand: every edit is refused and
# lists the error until a change mends it.
book kold | sed 's/^\(| 1 | покрив | Мауерлат 14\/14 | ос А | Д1 | греда | 14×14 |  |  |  | \)1 |/\12 |/' > "$D/bad.md"
lay darveni.md "$D/bad.md"
out=$(edit '{"no":2,"set":{"level":"таван"}}')
check "stored error refuses" "Нищо не е записано:" "$(text <<<"$out" | head -n 1)"
check "stored error listed" "1" "$(text <<<"$out" | grep -c '^- № 1 .*„Бр.“ 2 без основание')"
check "mended" "false" "$(edit '{"no":1,"set":{"count":2,"count_basis":"not_drawn","count_note":"ферми"}}' | field error)"
check "no order" "Чатът не е към поръчка." "$(z tool edit_timber_items '{"changes":[{"no":1,"set":{}}]}' | text)"
finish
