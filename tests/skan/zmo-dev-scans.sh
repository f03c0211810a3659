#!/usr/bin/env bash
# scans_to_pdf through zmo-dev on a folder attached with "folder attach": the
# page list, the report, the contact sheet's size and the buttons; writing
# the same name again replaces the document.
source "$(dirname "$0")/../support/cli.sh" "$1"
zd() { "$Z" --data "$D/root" "$@"; }
z() { zd tool "$@" --order "$O"; }
text() { sed -n '/^text:$/,/^error: /p' | sed '1d;$d'; } # the tool's text, all lines
card() { sed -n '/^lines:$/,/^[a-z]/p' | sed -n 's/^  //p'; } # the step card's lines

O=$(zd order create Тест)
mkdir -p "$D/Сканове/обект" "$D/Сканове/един"
# One 300 × 400 scan at 300 dpi, copied under fourteen names.
zd pdf sample text "$D/s.pdf" >/dev/null
pdftoppm -jpeg -r 300 -W 300 -H 400 -singlefile "$D/s.pdf" "$D/скан"
for i in $(seq 1 14); do cp "$D/скан.jpg" "$D/Сканове/обект/скан $i.jpg"; done
cp "$D/скан.jpg" "$D/Сканове/един/лист.jpg"
check "attach" "Сканове" "$(zd folder attach "$O" "$D/Сканове" | cut -f2)"
check "attach to no order" "Няма такава поръчка.|1" \
  "$({ zd folder attach nope "$D/Сканове" 2>&1; echo $?; } | grep -v XDG_RUNTIME | paste -sd'|')"

out=$(z scans_to_pdf '{"name":"obekt","title":"T","folder":"Сканове/обект"}')
check "error flag" "false" "$(field error <<<"$out")"
lines=$(card <<<"$out")
check "card lines" "14" "$(wc -l <<<"$lines")"
check "first and last card line" "стр. 1 — скан 1.jpg|стр. 2 — скан 2.jpg|стр. 14 — скан 14.jpg" \
  "$(sed -n '1p;2p;14p' <<<"$lines" | paste -sd'|')"
t=$(text <<<"$out")
kb=$(( $(stat -c%s "$D/скан.jpg") * 14 / 1024 ))
check "report" "Описът „T“ е записан: 14 страници, лист по снимката, снимките са общо $kb KB (14 влизат без прекодиране)." \
  "$(sed -n 1p <<<"$t")"
check "range" "От „скан 1.jpg“ до „скан 14.jpg“." "$(sed -n 2p <<<"$t")"
check "picture sentence" "Картинката показва първите 12 страници." "$(sed -n 3p <<<"$t" | cut -d. -f1)."
check "contact sheet" "image 1: 1490 x 1198" "$(grep '^image 1: ' <<<"$out")"
check "actions" '{"actions":["open-skan:obekt","save-skan-pdf:obekt"]}' "$(field ui <<<"$out")"
check "stored" "| 14 | Сканове/обект/скан 14.jpg | 0 |" \
  "$(zd doc read "$O" skanpdf/obekt 2>/dev/null | grep '^| 14 ')"

out=$(z scans_to_pdf '{"name":"obekt","title":"T","folder":"Сканове/обект"}')
check "replaced" "заменен" "$(text <<<"$out" | head -1 | sed 's/^Описът „T“ е \([^:]*\):.*/\1/')"

out=$(z scans_to_pdf '{"name":"edin","title":"Един","folder":"Сканове/един","rotate":[{"page":1,"rotate":90}]}')
check "one page" "1 страница" "$(text <<<"$out" | head -1 | sed 's/^[^:]*: \([^,]*\),.*/\1/')"
check "one page card" "стр. 1 — лист.jpg (завъртяна на 90°)" "$(card <<<"$out")"
check "one page sheet" "image 1: 380 x 406" "$(grep '^image 1: ' <<<"$out")"
check "all pages shown" "Картинката показва страниците." "$(text <<<"$out" | sed -n 3p | cut -d. -f1)."

out=$(z scans_to_pdf '{"name":"Proekt","title":"T","folder":"Сканове/обект"}'); rc=$?
check "refused" "name — малки латински букви, цифри и тире, до 40 знака (напр. proekt-traykovo). true 1" \
  "$(text <<<"$out") $(field error <<<"$out") $rc"
finish
