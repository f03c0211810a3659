#!/usr/bin/env bash
# add_rebar through zmo-dev: note lines, elements folded into the record,
# sheets made for pages the book lacks, numbering, and refused call-outs.
# usage: zmo-dev-add-rebar.sh ZMO_DEV KOL_DRAWINGPDF
source "$(dirname "$0")/../support/cli.sh" "$1"
source "$(dirname "$0")/structuralorder.sh" "$2"
add() { t add_rebar "{\"items\":[$1]}"; }

out=$(add '{"sheet":"Л1","x":120,"y":80,"original":"3N12 L=300","text":"3N12x300"}')
check "note" $'Записан 1 надпис:\n- № 1: „3N12 L=300“ → 3N12x300 · 3 пръти · 9 m · 7,99 kg' "$(text <<<"$out")"
check "note detail" "+1 · общо 1" "$(field detail <<<"$out")"
out=$(add '{"sheet":" л1 ","x":120,"y":90,"original":"3N12 L=300","text":"3N12x300","element":"Греда Г2","elements":3}')
check "elements" "- № 2 (Греда Г2 × 3): „3N12 L=300“ → 3x3N12x300 · 9 пръти · 27 m · 23,98 kg" "$(text <<<"$out" | sed -n 2p)"
check "record without elements" "1" "$(book | grep -c '^| 2 | Л1 | .* | 3N12x300 | 3x3N12x300 |')"
out=$(add '{"sheet":"Л1","x":1,"y":2,"original":"2n14x245","text":" 2n14X245 "}')
check "same as original" "- № 3: 2n14x245 · 2 пръти · 4,9 m · 5,92 kg" "$(text <<<"$out" | sed -n 2p)"

# Two notes on a page the book lacks share one new, uncalibrated sheet.
cp "$D/plan.pdf" "$D/armirovka.pdf"
z input attach "$O" "$D/armirovka.pdf" > /dev/null
out=$(add '{"file":"armirovka.pdf","x":10,"y":10,"text":"4N16x500"},{"file":"armirovka.pdf","page":1,"x":20,"y":20,"text":"2ф8x100"}')
check "two on a new sheet" "+2 · общо 5" "$(field detail <<<"$out")"
check "new sheet" "1" "$(book | grep -c '^| Л2 | armirovka.pdf | 1 | armirovka |  |  | без калибрация — само армировка |$')"
check "both on it" "2" "$(book | grep -c '^| [45] | Л2 |')"

v=$(version)
while IFS='#' read -r name item expected; do
  check "$name" "Нищо не е записано:
- $expected" "$(add "$item" | text)"
done <<'ROWS'
short call-out#{"sheet":"Л1","x":1,"y":1,"text":"3N12"}#1: „3N12“ не е във вида на Zamrik — [множител x][брой] N|ф диаметър x дължина в cm (напр. „2N14x245“).
too many groups#{"sheet":"Л1","x":1,"y":1,"text":"200000x3N12x300"}#1: „200000x3N12x300“ не е във вида на Zamrik — [множител x][брой] N|ф диаметър x дължина в cm (напр. „2N14x245“).
empty text#{"sheet":"Л1","x":1,"y":1,"text":"  "}#1: „“ не е във вида на Zamrik — [множител x][брой] N|ф диаметър x дължина в cm (напр. „2N14x245“).
sheet#{"sheet":"Л9","x":1,"y":1,"text":"3N12x300"}#1: Няма лист „Л9“.
no page#{"x":1,"y":1,"text":"3N12x300"}#1: Посочи sheet (Л1…) или file и page.
no file#{"file":"x.pdf","x":1,"y":1,"text":"3N12x300"}#1: Няма прикачен файл „x.pdf“ (list_drawings показва чертежите).
page beyond#{"file":"plan.pdf","page":3,"x":1,"y":1,"text":"3N12x300"}#1: „plan.pdf“ има 1 страница.
absurd length#{"sheet":"Л1","x":1,"y":1,"text":"100000x100000N12x99999999"}#1: text: дължина 99999999 cm — прът е до 10000000 cm.
absurd diameter#{"sheet":"Л1","x":1,"y":1,"text":"2N99999x300"}#1: text: диаметър 99999 mm — прът е до 100 mm.
bars beyond 32 bits#{"sheet":"Л1","x":1,"y":1,"text":"100000x100000N12x300"}#1: text и elements: 10000000000 пръти на позиция — най-много 100 000.
elements beyond 32 bits#{"sheet":"Л1","x":1,"y":1,"text":"3N12x300","elements":2147483648}#1: elements трябва да е цяло число от 1 до 100 000.
elements times groups#{"sheet":"Л1","x":1,"y":1,"text":"50000x2N12x300","elements":3}#1: text и elements: 300000 пръти на позиция — най-много 100 000.
ROWS
check "one bad of two" $'Нищо не е записано:\n- 2: „N12“ не е във вида на Zamrik — [множител x][брой] N|ф диаметър x дължина в cm (напр. „2N14x245“).' \
  "$(add '{"sheet":"Л1","x":1,"y":1,"text":"3N12x300"},{"sheet":"Л1","x":1,"y":1,"text":"N12"}' | text)"
check "nothing written" "$v" "$(version)"

# Numbers go on from the highest: gaps are not filled.
t delete_rebar '{"nos":[3,4]}' > /dev/null
check "after a gap" "- № 6: 3N12x300 · 3 пръти · 9 m · 7,99 kg" \
  "$(add '{"sheet":"Л1","x":1,"y":1,"text":"3N12x300"}' | text | sed -n 2p)"
check "no order" "Чатът не е към поръчка." "$(z tool add_rebar '{"items":[{"sheet":"Л1","x":1,"y":1,"text":"3N12x300"}]}' | text)"
finish
