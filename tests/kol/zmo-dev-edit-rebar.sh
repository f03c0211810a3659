#!/usr/bin/env bash
# edit_rebar through zmo-dev: all or nothing over the changes, a change that
# changes nothing, and sheets matched as the book writes them.
# usage: zmo-dev-edit-rebar.sh ZMO_DEV KOL_DRAWINGPDF
source "$(dirname "$0")/../support/cli.sh" "$1"
source "$(dirname "$0")/structuralorder.sh" "$2"
edit() { t edit_rebar "{\"changes\":[$1]}"; }

notes=$(for i in 1 2 3 4 5; do printf '{"sheet":"Л1","x":%s,"y":10,"text":"%sN12x300","original":"%sN12 L=300"},' "$((10 * i))" "$i" "$i"; done | sed 's/,$//')
t add_rebar "{\"items\":[$notes]}" > /dev/null
v=$(version)
while IFS='#' read -r name change expected; do
  check "$name" "Нищо не е записано:
- $expected" "$(edit "$change" | text)"
done <<'ROWS'
no such note#{"no":1,"set":{"level":"+0,00"}},{"no":7,"set":{"level":"+0,00"}}#Няма армировка № 7.
bad text#{"no":1,"set":{"text":"3N12","level":"+2,80"}}#№ 1: „3N12“ не е във вида на Zamrik.
missing sheet#{"no":2,"set":{"sheet":"Л9"}}#Армировка № 2 („2N12 L=300“): няма лист „Л9“.
ROWS
check "nothing written" "$v" "$(version)"
check "level kept" "0" "$(book | grep -c '+2,80')"

out=$(edit '{"no":1,"set":{}}')
check "empty set" $'Променени:\n- № 1: „1N12 L=300“ → 1N12x300 · 1 прът · 3 m · 2,66 kg' "$(text <<<"$out")"
check "no new version" "$v" "$(version)"
out=$(edit '{"no":3,"set":{"element":"Колона К1","elements":3,"sheet":"л1","text":"3N12x250"}},{"no":3,"set":{"original":""}}')
check "two changes" $'Променени:\n- № 3 (Колона К1 × 3): „3N12 L=300“ → 3x3N12x250 · 9 пръти · 22,5 m · 19,98 kg\n- № 3 (Колона К1 × 3): 3x3N12x250 · 9 пръти · 22,5 m · 19,98 kg' \
  "$(text <<<"$out")"
check "two changes detail" "2 променени" "$(field detail <<<"$out")"
check "sheet as the book writes it" "1" "$(book | grep -c '^| 3 | Л1 | ')"
check "no order" "Чатът не е към поръчка." "$(z tool edit_rebar '{"changes":[{"no":1,"set":{}}]}' | text)"
finish
