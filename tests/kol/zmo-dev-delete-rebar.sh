#!/usr/bin/env bash
# delete_rebar through zmo-dev: all or nothing, what remains and the number
# the next note gets.
# usage: zmo-dev-delete-rebar.sh ZMO_DEV KOL_DRAWINGPDF
source "$(dirname "$0")/../support/cli.sh" "$1"
source "$(dirname "$0")/structuralorder.sh" "$2"

t add_rebar '{"items":[{"sheet":"Л1","x":1,"y":1,"text":"1N12x300"},{"sheet":"Л1","x":2,"y":1,"text":"2N12x300"},{"sheet":"Л1","x":3,"y":1,"text":"3N12x300"},{"sheet":"Л1","x":4,"y":1,"text":"4N12x300"}]}' > /dev/null
v=$(version)
check "twice" $'Нищо не е махнато:\n- Няма армировка № 2.' "$(t delete_rebar '{"nos":[2,2]}' | text)"
check "nothing removed" "$v" "$(version)"
out=$(t delete_rebar '{"nos":[4]}')
check "one" "Махнати: № 4. Остават 3 надписа." "$(text <<<"$out")"
check "detail" "−1" "$(field detail <<<"$out")"
check "number again" "- № 4: 5N12x300 · 5 пръти · 15 m · 13,32 kg" \
  "$(t add_rebar '{"items":[{"sheet":"Л1","x":1,"y":1,"text":"5N12x300"}]}' | text | sed -n 2p)"
check "the rest" "Махнати: № 1, № 3. Остават 2 надписа." "$(t delete_rebar '{"nos":[1,3]}' | text)"

# A hand edit puts note № 2 on a missing sheet: the store refuses the book,
# so nothing is removed, and no note can be added until it is mended.
file="$D/data-root/orders/$O/документи/количества/konstrukcii.md"
sed -i 's/^| 2 | Л1 |/| 2 | Л7 |/' "$file"
out=$(t delete_rebar '{"nos":[4]}')
first=$(text <<<"$out" | head -n 1)
check "error book refused" "Документът „Количества — част Конструктивна“ не е записан: " "${first:0:59}"
check "note kept" "1" "$(grep -c '^| 4 | Л1 |' "$file")"
check "no addition" $'Нищо не е записано:\n- Армировка № 2 („2N12x300“): няма лист „Л7“.' \
  "$(t add_rebar '{"items":[{"sheet":"Л1","x":1,"y":1,"text":"6N12x300"}]}' | text)"
check "no order" "Чатът не е към поръчка." "$(z tool delete_rebar '{"nos":[1]}' | text)"
finish
