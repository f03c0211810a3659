#!/usr/bin/env bash
# delete_elements through zmo-dev: all or nothing, and the store's refusal of
# a book that holds an error.
# usage: zmo-dev-delete-elements.sh ZMO_DEV KOL_DRAWINGPDF
source "$(dirname "$0")/../support/cli.sh" "$1"
source "$(dirname "$0")/structuralorder.sh" "$2"
del() { t delete_elements "{\"elements\":[$1]}"; }
col() { printf '{"kind":"column","level":"+0,00","id":"%s"}' "$1"; }

entries=$(for i in 1 2 3 4 5; do el column "+0,00" "К$i" 2.8 "$(square $((600 + 20 * i)) 300)"; echo ,; done | paste -sd '' | sed 's/,$//')
t add_elements "{\"elements\":[$entries]}" > /dev/null
v=$(version)
check "twice" $'Нищо не е махнато:\n- Няма колона К1 на ниво „+0,00“.' "$(del "$(col К1),$(col К1)" | text)"
check "unknown" $'Нищо не е махнато:\n- Няма колона К9 на ниво „+0,00“.' "$(del "$(col К9)" | text)"
check "nothing removed" "$v" "$(version)"
out=$(del "$(col К1),$(col К2)")
check "two of five" "Махнати: Колона К1, Колона К2. Остават 3 елемента." "$(text <<<"$out")"
check "detail" "−2" "$(field detail <<<"$out")"

# A hand edit leaves an element without height: the store refuses to write
# the book, so nothing is removed.
file="$D/data-root/orders/$O/документи/количества/konstrukcii.md"
sed -i 's/^| К5 | Л1 | 2,8 |/| К5 | Л1 | 0 |/' "$file"
out=$(del "$(col К3)")
first=$(text <<<"$out" | head -n 1)
check "error book refused" "Документът „Количества — част Конструктивна“ не е записан: " "${first:0:59}"
check "error named" "1" "$(text <<<"$out" | grep -c 'Колона К5 (+0,00): височината трябва да е над 0.')"
check "still there" "1" "$(grep -c '^| К3 |' "$file")"
check "no order" "Чатът не е към поръчка." "$(z tool delete_elements "{\"elements\":[$(col К1)]}" | text)"
finish
