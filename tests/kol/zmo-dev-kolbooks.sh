#!/usr/bin/env bash
# list_drawings and view_drawing through zmo-dev tool on generated drawings.
# usage: zmo-dev-kolbooks.sh ZMO_DEV KOL_DRAWINGPDF
source "$(dirname "$0")/../support/cli.sh" "$1"
z() { "$Z" --data "$D/data-root" "$@"; }

O=$(z order create "Сграда")
check "no pdf" "Няма прикачени PDF чертежи — помоли потребителя да прикачи чертежите (PDF)." \
  "$(z tool list_drawings '{}' --order "$O" | sed -n 2p)"
"$2" set "$D/set.pdf"
z input attach "$O" "$D/set.pdf" > /dev/null
out=$(z tool list_drawings '{}' --order "$O")
check "header" "„set.pdf“ — 75 стр." "$(sed -n 2p <<<"$out")"
check "page lines" "60" "$(grep -c '^  стр\. [0-9]*: 842 × 595 pt, думи 2' <<<"$out")"
check "rest" "  … още 15 страници" "$(grep '^  …' <<<"$out")"
check "detail" "1 PDF, 60 стр." "$(field detail <<<"$out")"
check "no sheet" "Няма лист „Л9“. Листовете се създават с calibrate_sheet; преди това ползвай file и page." \
  "$(z tool view_drawing '{"sheet":"Л9"}' --order "$O" | sed -n 2p)"
check "page count" "„set.pdf“ има 75 страници." \
  "$(z tool view_drawing '{"file":"set.pdf","page":76}' --order "$O" | sed -n 2p)"
check "no order" "Чатът не е към поръчка." "$(z tool list_drawings '{}' | sed -n 2p)"
finish
