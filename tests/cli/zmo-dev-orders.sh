#!/usr/bin/env bash
# Orders and documents through zmo-dev, as a user of the command sees them.
source "$(dirname "$0")/../support/cli.sh" "$1"
z() { "$Z" --data "$D/data-root" "$@"; }

id=$(z order create "  Ново  училище ")
[[ "$id" =~ ^o[0-9a-f]{16}$ ]] && echo "ok: id" || { echo "FAIL: id $id"; fails=$((fails+1)); }
O="$D/data-root/orders/$id"
for p in "поръчка.json" "входящи/.текст" "документи/params.md" "история"; do
  [ -e "$O/$p" ] && echo "ok: $p" || { echo "FAIL: missing $p"; fails=$((fails+1)); }
done
[ ! -e "$O/история/params.log" ] && echo "ok: no log" || { echo "FAIL: params.log"; fails=$((fails+1)); }
check "name kept" '"name": "Ново  училище",' "$(grep '"name"' "$O/поръчка.json" | sed 's/^ *//')"

check "empty name" "Въведете име на поръчката." "$(z order create '   ' 2>&1)"
check "rename empty" "Празно име." "$(z order rename "$id" ' ' 2>&1)"
check "rename" "Ново училище" "$(z order rename "$id" '  Ново  училище ' 2>&1)"

z doc read "$id" params > "$D/p.md" 2>/dev/null
echo "Обект: Ремонт: покрив" >> "$D/p.md"
check "outdated" "Документът „Параметри на поръчката“ е променен междувременно (текуща версия 1, прочетена 0). Прочетете го отново и повторете промяната." "$(z doc write "$id" params "$D/p.md" --expect 0 2>&1)"
check "write" "версия 2" "$(z doc write "$id" params "$D/p.md" --expect 1 2>&1)"
check "same text" "версия 2" "$(z doc write "$id" params "$D/p.md" --expect 2 2>&1)"
check "log lines" "1" "$(wc -l < "$O/история/params.log")"
check "v1 kept" "Наименование: Ново  училище" "$(sed -n 3p "$O/история/params/v1.md")"
check "undo" "версия 3" "$(z doc undo "$id" params 2>&1)"
check "undo summary" "1" "$(grep -c 'отменена последната промяна (върната версия 1)' "$O/история/params.log")"
check "approve stale" "Документът е променен междувременно (текуща версия 3, показана 1) — одобрението не е записано." "$(z doc approve "$id" params --shown 1 2>&1)"
check "approve" "одобрена версия 3" "$(z doc approve "$id" params --shown 3 2>&1)"
check "bad id" "Недопустим идентификатор на документ „akt/../../x“." "$(z doc write "$id" 'akt/../../x' "$D/p.md" --expect 0 2>&1)"
check "no stale" "" "$(z doc stale "$id" 2>&1)"
check "nothing of a change left" "" "$(find "$O" -name '.поръчка.lock' -o -name '.журнал.json' -o -name '.*.tmp-*')"
check "list" "$id	Ново училище" "$(z order list 2>&1)"

oid2=$(z order create "Второ")
check "fresh undo" "Няма предишна версия." "$(z doc undo "$oid2" params 2>&1)"

# zmo-dev help: one line per command, each saying what it does, without a
# data folder; a missing folder still prints the short usage and fails.
help=$("$Z" help); status=$?
check "help status" "0" "$status"
check "help: every command described" "" "$(printf '%s\n' "$help" | sed 1d | grep -v ' — ' || true)"
check "help: read" "  read FILE [--numbered] — prints a file as the agent reads it" "$(printf '%s\n' "$help" | grep '^  read ')"
"$Z" order list > /dev/null 2>&1; check "no data folder" "2" "$?"

finish
